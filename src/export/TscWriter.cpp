/*
 * Writes a TSC score file. The constructor maps the seven required fields to their positions in
 * the caller's column list and throws ExportFailure when one is missing. Each add() writes one
 * comma-separated CP950 line of a row's values in required-field order, and commit() finishes the
 * file. For English, the three error figures are written as 0.
 */
#include "TscWriter.h"

#include "ExportFailure.h"
#include "ExportValues.h"
#include "shell/TypingSubjects.h"
#include "store/TextCodec.h"

#include <algorithm>

namespace {
// Positions in requiredFields() of the error figures that English lines carry as 0.
constexpr qsizetype kErrorFields[] = {2, 4, 6};

// Compares without regard to case and takes the first match; returns -1 when the field is absent.
int indexOf(const QStringList& fields, const QString& field) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace

const QStringList& TscWriter::requiredFields() {
    static const QStringList fields{QStringLiteral("TestNum"), QStringLiteral("Score1"),
                                    QStringLiteral("Err1"),    QStringLiteral("Score2"),
                                    QStringLiteral("Err2"),    QStringLiteral("Score"),
                                    QStringLiteral("Err")};
    return fields;
}

// Any subject that TypingSubjects knows after trimming and uppercasing counts, so " eng " is
// accepted.
bool TscWriter::knowsSubject(const QString& subject) {
    return !TypingSubjects::folderOf(subject.trimmed().toUpper()).isEmpty();
}

TscWriter::TscWriter(const QString& path, ExportFile::Existing existing, const QStringList& fields,
                     const QString& subject)
    : m_file(path, existing),
      m_english(subject.trimmed().compare(QLatin1String("ENG"), Qt::CaseInsensitive) == 0) {
    for (const QString& field : requiredFields()) {
        const int column = indexOf(fields, field);
        if (column < 0)
            throw ExportFailure{path, QStringLiteral("成績缺少 TSC 檔需要的欄位 ") + field};
        m_columns << column;
        m_fields << field;
    }
}

void TscWriter::add(const QVariantList& values) {
    QString line;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        // i runs over required-field positions, so kErrorFields picks Err1, Err2 and Err. An
        // English row reads "TestNum,Score1,0,Score2,0,Score,0" with the real values in place of
        // the names.
        if (m_english && std::ranges::find(kErrorFields, i) != std::end(kErrorFields))
            line += QLatin1Char('0');
        else
            line += ExportValues::text(m_fields.at(i), values.value(m_columns.at(i)));
    }
    // Every line, the last one included, ends with CR LF.
    line += QStringLiteral("\r\n");
    m_file.write(TextCodec::cp950().encode(line));
}

void TscWriter::commit() {
    m_file.commit();
}
