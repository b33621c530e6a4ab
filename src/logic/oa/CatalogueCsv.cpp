#include "logic/oa/CatalogueCsv.h"

#include "logic/oa/PaperKinds.h"
#include "store/TextCodec.h"

#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <optional>

namespace {
const QByteArray kUtf8Mark("\xEF\xBB\xBF");
const QString kNumberColumn = QStringLiteral("題號");
const QString kFileNumColumn = QStringLiteral("FileNum");
const QString kTitleColumn = QStringLiteral("題目標題");

using Failure = CatalogueCsv::Failure;

// A decoded line of the file and its number, counted from 1.
struct Line {
    int number = 0;
    QString text;
};

// One CSV row: its fields and the line it starts on.
struct Row {
    int line = 0;
    QStringList fields;
};

// The line decoded as UTF-8, or nullopt when it is not valid UTF-8.
std::optional<QString> utf8Line(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The line decoded as Big5 (CP950), or nullopt when a byte of it is not.
std::optional<QString> cp950Line(const QByteArray& bytes) {
    QString text = TextCodec::cp950().decode(bytes);
    for (const QChar c : std::as_const(text)) {
        // The codec keeps undecodable bytes as private-use characters U+F700..U+F7FF.
        if (c.unicode() >= 0xF700 && c.unicode() <= 0xF7FF)
            return std::nullopt;
    }
    return text;
}

using LineDecoder = std::optional<QString> (*)(const QByteArray&);

// Decodes every line; the index of the first line that does not decode, or -1 when all do.
qsizetype decodeAll(const QList<QByteArray>& raw, LineDecoder decode, QList<Line>& lines) {
    lines.clear();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const std::optional<QString> text = decode(raw.at(i));
        if (!text)
            return i;
        lines.append({static_cast<int>(i + 1), *text});
    }
    return -1;
}

// CP950 has no byte 0x0A inside a character, nor has UTF-8, so the file splits into lines before
// it is decoded, and a byte that is not text is reported on its own line. A file that is neither
// is taken for the encoding that reads further into it: its first bad line is where the bytes
// that do not belong are.
std::optional<Failure> decodeLines(const QByteArray& bytes, QList<Line>& lines) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return Failure{0, QStringLiteral("檔案是 UTF-16 編碼；請另存為 UTF-8 或 Big5（CP950）"
                                         "編碼的 CSV 檔")};
    const bool marked = bytes.startsWith(kUtf8Mark);
    const QByteArray body = marked ? bytes.mid(kUtf8Mark.size()) : bytes;
    QList<QByteArray> raw = body.split('\n');
    for (QByteArray& line : raw) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    const qsizetype badUtf8 = decodeAll(raw, utf8Line, lines);
    if (badUtf8 < 0)
        return std::nullopt;
    if (marked)
        return Failure{static_cast<int>(badUtf8 + 1),
                       QStringLiteral("檔案標示為 UTF-8，但這一行不是有效的 UTF-8 文字")};
    QList<Line> big5;
    const qsizetype badCp950 = decodeAll(raw, cp950Line, big5);
    if (badCp950 < 0) {
        lines = std::move(big5);
        return std::nullopt;
    }
    return Failure{static_cast<int>(std::max(badUtf8, badCp950) + 1),
                   QStringLiteral("這一行的文字既不是 UTF-8 也不是 Big5（CP950）編碼")};
}

// Splits the lines into CSV rows; a quoted field may go on over a line break.
std::optional<Failure> splitRows(const QList<Line>& lines, QList<Row>& rows) {
    int index = 0;
    while (index < lines.size()) {
        Row row{lines.at(index).number, {}};
        QString field;
        bool quoted = false;     // inside a quoted field
        bool afterQuote = false; // a quoted field has ended; only a comma or the end may follow
        bool fieldStarted = false;
        QString text = lines.at(index).text;
        qsizetype pos = 0;
        while (true) {
            if (pos == text.size()) {
                if (quoted) {
                    if (++index == lines.size())
                        return Failure{row.line, QStringLiteral("引號沒有結束")};
                    field += QLatin1Char('\n');
                    text = lines.at(index).text;
                    pos = 0;
                    continue;
                }
                row.fields << field;
                break;
            }
            const QChar c = text.at(pos++);
            if (quoted) {
                if (c != QLatin1Char('"')) {
                    field += c;
                } else if (pos < text.size() && text.at(pos) == QLatin1Char('"')) {
                    field += c;
                    ++pos;
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else if (c == QLatin1Char(',')) {
                row.fields << field;
                field.clear();
                afterQuote = false;
                fieldStarted = false;
            } else if (afterQuote) {
                return Failure{row.line, QStringLiteral("引號括住的欄位後面必須是逗號或行尾")};
            } else if (c == QLatin1Char('"')) {
                if (fieldStarted && !field.trimmed().isEmpty())
                    return Failure{row.line, QStringLiteral("含有引號的欄位必須整欄以引號括住，"
                                                            "欄內的引號寫成兩個引號")};
                field.clear();
                quoted = true;
            } else {
                field += c;
                fieldStarted = true;
            }
        }
        rows.append(row);
        ++index;
    }
    return std::nullopt;
}

bool isBlank(const Row& row) {
    for (const QString& field : row.fields) {
        if (!field.trimmed().isEmpty())
            return false;
    }
    return true;
}

bool hasControl(const QString& text) {
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

// The question a data row holds, or why it cannot be one.
std::optional<QString> checkQuestion(const QuestionCatalogue::Question& question) {
    if (question.number.isEmpty())
        return QStringLiteral("題號是空的");
    if (!PaperKind::ofQuestion(question.number))
        return QStringLiteral("題號「%1」必須以 Access、Excel、PowerPoint 或 Word 開頭，"
                              "組題時依此分類")
            .arg(question.number);
    if (question.fileNum.isEmpty())
        return QStringLiteral("FileNum 是空的");
    for (const QString& text : {question.number, question.fileNum, question.title}) {
        if (hasControl(text))
            return QStringLiteral("欄位中不得有換行或控制字元");
    }
    return std::nullopt;
}

// The text with the paper lists' separators in their full-width forms; true when it changed.
bool replaceSeparators(QString& text) {
    const QString before = text;
    text.replace(QLatin1Char(','), QChar(0xFF0C)).replace(QLatin1Char('|'), QChar(0xFF5C));
    return text != before;
}

QString quoted(const QString& field) {
    static const QString special = QStringLiteral(",\"\r\n");
    bool needsQuotes = field != field.trimmed();
    for (const QChar c : field)
        needsQuotes = needsQuotes || special.contains(c);
    if (!needsQuotes)
        return field;
    QString text = field;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}
} // namespace

CatalogueCsv::Parsed CatalogueCsv::parse(const QByteArray& bytes) {
    Parsed parsed;
    QList<Line> lines;
    if ((parsed.failure = decodeLines(bytes, lines)))
        return parsed;
    QList<Row> rows;
    if ((parsed.failure = splitRows(lines, rows)))
        return parsed;

    qsizetype first = 0;
    while (first < rows.size() && isBlank(rows.at(first)))
        ++first;
    if (first == rows.size()) {
        parsed.failure = Failure{0, QStringLiteral("檔案是空的")};
        return parsed;
    }
    const Row& header = rows.at(first);
    std::array<qsizetype, 3> columns{-1, -1, -1};
    const std::array<QString, 3> names{kNumberColumn, kFileNumColumn, kTitleColumn};
    for (qsizetype i = 0; i < header.fields.size(); ++i) {
        for (size_t c = 0; c < names.size(); ++c) {
            if (columns[c] < 0 &&
                header.fields.at(i).trimmed().compare(names[c], Qt::CaseInsensitive) == 0)
                columns[c] = i;
        }
    }
    for (const qsizetype column : columns) {
        if (column < 0) {
            parsed.failure = Failure{header.line, QStringLiteral("第一列必須是欄位名稱，"
                                                                 "且有「題號」、「FileNum」與"
                                                                 "「題目標題」三欄")};
            return parsed;
        }
    }

    QHash<QString, int> seen; // question number (folded) -> its line
    for (qsizetype r = first + 1; r < rows.size(); ++r) {
        const Row& row = rows.at(r);
        if (isBlank(row))
            continue;
        const auto fail = [&](const QString& reason) {
            parsed.questions.clear();
            parsed.separatorsReplaced = 0;
            parsed.failure = Failure{row.line, reason};
            return parsed;
        };
        if (row.fields.size() != header.fields.size())
            return fail(QStringLiteral("應有 %1 個欄位，這一列有 %2 個")
                            .arg(header.fields.size())
                            .arg(row.fields.size()));
        QuestionCatalogue::Question question{row.fields.at(columns[0]).trimmed(),
                                             row.fields.at(columns[1]).trimmed(),
                                             row.fields.at(columns[2]).trimmed()};
        if (const std::optional<QString> fault = checkQuestion(question))
            return fail(*fault);
        const bool fileNumChanged = replaceSeparators(question.fileNum);
        if (replaceSeparators(question.title) || fileNumChanged)
            ++parsed.separatorsReplaced;
        const QString key = QuestionCatalogue::numberKey(question.number);
        if (seen.contains(key))
            return fail(QStringLiteral("題號「%1」與第 %2 行重複")
                            .arg(question.number)
                            .arg(seen.value(key)));
        seen.insert(key, row.line);
        parsed.questions.append(question);
    }
    if (parsed.questions.isEmpty())
        parsed.failure = Failure{0, QStringLiteral("檔案中沒有任何題目，只有欄位名稱")};
    return parsed;
}

QByteArray CatalogueCsv::write(const QList<QuestionCatalogue::Question>& questions) {
    QString text = kNumberColumn + QLatin1Char(',') + kFileNumColumn + QLatin1Char(',') +
                   kTitleColumn + QStringLiteral("\r\n");
    for (const QuestionCatalogue::Question& question : questions)
        text += quoted(question.number) + QLatin1Char(',') + quoted(question.fileNum) +
                QLatin1Char(',') + quoted(question.title) + QStringLiteral("\r\n");
    return kUtf8Mark + text.toUtf8();
}
