/*
 * Builds the workbook in a private temporary folder through libxlsxwriter and copies it to the
 * export file only in commit(). The constructor sets up the sheet, the formats and the caption
 * row, and records where ID and StuName sit. add() writes one row through writeCell(), which picks
 * a date, number or text cell and grows that column's running width. commit() applies the capped
 * widths, closes the book and streams it into ExportFile. Every library error passes through
 * check() to fail(), which throws ExportFailure naming the export path.
 */
#include "logic/export/WorkbookWriter.h"

#include "logic/export/ExportFailure.h"
#include "logic/export/ExportValues.h"
#include "logic/export/PersonalData.h"

#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>

namespace {
// 1 << 20 is 1,048,576 bytes, the size of each read when the finished book is copied.
constexpr qint64 kCopyChunk = 1 << 20;
// Column widths in characters of the default font: room for a margin, and a cap so that one long
// list of wrong characters cannot make a column wider than the screen.
constexpr int kMargin = 2;
constexpr int kWidestColumn = 60;

// Characters of the CJK and full-width ranges take two columns, every other one. Characters
// beyond the first plane (surrogate pairs) are the rarer CJK ideographs.
bool isWide(char16_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6);
}

// Example: "ab座號" counts 1 + 1 + 2 + 2 = 6. A high surrogate counts 2 and skips its partner, so a
// pair is not counted twice.
int displayWidth(const QString& text) {
    int width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c)) {
            width += 2;
            ++i;
            continue;
        }
        width += isWide(c) ? 2 : 1;
    }
    return width;
}

// These are the field names writeCell sees for the three student cells. They line up by index with
// studentCaptions().
const QStringList& studentFields() {
    static const QStringList fields{QStringLiteral("ClassName"), QStringLiteral("ClassNum"),
                                    QStringLiteral("Birthday")};
    return fields;
}
} // namespace

const QStringList& WorkbookWriter::studentCaptions() {
    static const QStringList captions{QStringLiteral("系級簡稱"), QStringLiteral("座號"),
                                      QStringLiteral("出生日期")};
    return captions;
}

WorkbookWriter::WorkbookWriter(const QString& path, ExportFile::Existing existing,
                               const QList<ExportTable::Column>& columns, bool withStudentCells)
    : m_file(path, existing), m_columns(columns), m_withStudentCells(withStudentCells) {
    // m_work is default-constructed before this body runs, so its folder already exists or has
    // failed here.
    if (!m_work.isValid())
        fail(QStringLiteral("無法建立暫存資料夾：") + m_work.errorString());
    m_workPath = QFile::encodeName(m_work.path());
    // tmpdir points into m_workPath, which is a member, so its bytes outlive this constructor.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_workPath.data();
    // The book is written to book.xlsx inside the temporary folder, not to the export path.
    // commit() copies it across afterwards.
    m_book = workbook_new_opt(
        QFile::encodeName(m_work.filePath(QStringLiteral("book.xlsx"))).constData(), &options);
    if (!m_book)
        fail(QStringLiteral("無法建立活頁簿"));
    m_sheet = workbook_add_worksheet(m_book, nullptr);
    m_bold = workbook_add_format(m_book);
    m_date = workbook_add_format(m_book);
    m_dateTime = workbook_add_format(m_book);
    if (!m_sheet || !m_bold || !m_date || !m_dateTime)
        fail(QStringLiteral("無法建立工作表"));
    format_set_bold(m_bold);
    format_set_num_format(m_date, "yyyy/mm/dd");
    format_set_num_format(m_dateTime, "yyyy/mm/dd hh:mm:ss");
    // Freezes everything above row 1, so the caption row stays in view while scrolling.
    worksheet_freeze_panes(m_sheet, 1, 0);

    QStringList captions;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const ExportTable::Column& column = m_columns.at(i);
        captions << column.caption;
        // The comparison ignores letter case. If a field appears twice, the later column wins. A
        // column that is absent stays -1, and add() then passes an empty string for it.
        if (column.field.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
            m_idColumn = static_cast<int>(i);
        else if (column.field.compare(QLatin1String("StuName"), Qt::CaseInsensitive) == 0)
            m_nameColumn = static_cast<int>(i);
    }
    if (m_withStudentCells)
        captions << studentCaptions();
    for (qsizetype i = 0; i < captions.size(); ++i) {
        check(worksheet_write_string(m_sheet, 0, static_cast<lxw_col_t>(i),
                                     captions.at(i).toUtf8().constData(), m_bold));
        // Bold text is a little wider.
        m_widths << displayWidth(captions.at(i)) + 1;
    }
}

// m_book is still non-null here only when commit() never reached workbook_close, for example after
// a throw. It is freed without being written.
WorkbookWriter::~WorkbookWriter() {
    if (m_book)
        lxw_workbook_free(m_book);
}

void WorkbookWriter::add(const QVariantList& values) {
    // Cells line up with m_columns by index. A row shorter than the columns gives a default
    // QVariant for the missing values.
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        writeCell(static_cast<int>(i), m_columns.at(i).field, values.value(i));
    if (m_withStudentCells) {
        // The student lookup uses the export text of ID and name. A column index of -1 gives an
        // empty string.
        const auto text = [&values, this](int column) {
            return column < 0
                       ? QString()
                       : ExportValues::text(m_columns.at(column).field, values.value(column));
        };
        const PersonalData student =
            PersonalData::GetPersonalData(text(m_idColumn), text(m_nameColumn));
        const QStringList cells{student.className, student.classNum, student.birthday};
        // Student cells follow the grid columns. With 5 grid columns they land in columns 5, 6 and
        // 7, matching the captions the constructor appended.
        for (qsizetype i = 0; i < cells.size(); ++i)
            writeCell(static_cast<int>(m_columns.size() + i), studentFields().at(i), cells.at(i));
    }
    // m_row starts at 1 because row 0 holds the captions.
    ++m_row;
}

void WorkbookWriter::writeCell(int column, const QString& field, const QVariant& value) {
    const auto col = static_cast<lxw_col_t>(column);
    QString shown;
    // A value is tried as a date, then as a number, then as text. The first kind that ExportValues
    // accepts decides the cell type.
    if (const std::optional<ExportValues::Date> date = ExportValues::date(field, value)) {
        const QTime time = date->time.value_or(QTime(0, 0));
        lxw_datetime cell{date->date.year(), date->date.month(), date->date.day(),
                          time.hour(),       time.minute(),      double(time.second())};
        check(
            worksheet_write_datetime(m_sheet, m_row, col, &cell, date->time ? m_dateTime : m_date));
        // A date's width comes from a template of the same length: 10 characters, or 19 with a
        // time.
        shown = date->time ? QStringLiteral("0000/00/00 00:00:00") : QStringLiteral("0000/00/00");
    } else if (const std::optional<double> number = ExportValues::number(field, value)) {
        check(worksheet_write_number(m_sheet, m_row, col, *number, nullptr));
        shown = ExportValues::shortest(*number);
    } else {
        shown = ExportValues::text(field, value);
        // Empty text writes nothing and leaves the column's width as it was.
        if (shown.isEmpty())
            return;
        check(worksheet_write_string(m_sheet, m_row, col, shown.toUtf8().constData(), nullptr));
    }
    // m_widths has one entry per caption, and widths only ever grow.
    m_widths[column] = std::max(m_widths.at(column), displayWidth(shown));
}

void WorkbookWriter::commit() {
    // Example: a widest text of 7 gives 7 + 2 = 9. A widest text of 70 gives 72, which the cap
    // cuts to 60.
    for (qsizetype i = 0; i < m_widths.size(); ++i) {
        const auto col = static_cast<lxw_col_t>(i);
        check(worksheet_set_column(m_sheet, col, col,
                                   std::min(m_widths.at(i) + kMargin, kWidestColumn), nullptr));
    }
    // m_book is cleared before check() runs. workbook_close has already freed the book, so even
    // when close reports an error and check() throws, the destructor does not free it a second
    // time.
    const lxw_error closed = workbook_close(m_book);
    m_book = nullptr;
    check(closed);

    QFile book(m_work.filePath(QStringLiteral("book.xlsx")));
    if (!book.open(QIODevice::ReadOnly))
        fail(book.errorString());
    // The copy goes in chunks so memory stays bounded. An empty read before the end counts as a
    // read error.
    while (!book.atEnd()) {
        const QByteArray chunk = book.read(kCopyChunk);
        if (chunk.isEmpty() && !book.atEnd())
            fail(book.errorString());
        m_file.write(chunk);
    }
    // Any failure above throws before this line, so the export file is committed only after the
    // full copy.
    m_file.commit();
}

void WorkbookWriter::check(int error) const {
    if (error != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(static_cast<lxw_error>(error))));
}

// This always throws, and it names the export path rather than the temporary book.
void WorkbookWriter::fail(const QString& reason) const {
    throw ExportFailure{m_file.path(), reason};
}
