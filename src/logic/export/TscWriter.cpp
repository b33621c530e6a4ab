/*
 * Turns score rows into TSC lines. The constructor maps each of the seven line fields to its
 * column among the given fields once, so add() only has to pick values by position, join them with
 * commas, end the line with CR LF and encode it in code page 950 before handing it to the file.
 * commit() passes straight on to the file. A required field that is missing throws ExportFailure
 * during construction, before any line is written.
 */
#include "logic/export/TscWriter.h"

#include "core/TypingSubjects.h"
#include "logic/export/ExportFailure.h"
#include "logic/export/ExportValues.h"
#include "store/TextCodec.h"

#include <algorithm>

namespace {
// The seven fields of a line, in order.
const char* const kLineFields[] = {"TestNum", "Score1", "Err1", "Score2", "Err2", "Score", "Err"};
// Positions of the error figures, which English lines carry as 0.
constexpr qsizetype kErrorFields[] = {2, 4, 6};

// The match ignores letter case, and the first hit wins. It returns -1 when the field is absent,
// which the constructor turns into a failure.
int indexOf(const QStringList& fields, const QString& field) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace

bool TscWriter::knowsSubject(const QString& subject) {
    // The subject is trimmed and upper-cased before the lookup, so " eng " counts. A subject is
    // known when TypingSubjects gives it a non-empty folder.
    return !TypingSubjects::folderOf(subject.trimmed().toUpper()).isEmpty();
}

TscWriter::TscWriter(const QString& path, ExportFile::Existing existing, const QStringList& fields,
                     const QString& subject)
    : m_file(path, existing),
      m_english(subject.trimmed().compare(QLatin1String("ENG"), Qt::CaseInsensitive) == 0) {
    for (qsizetype i = 0; i < std::ssize(kLineFields); ++i) {
        const QString field = QLatin1String(kLineFields[i]);
        m_fields << field;
        // English views may lack the error columns: their line never reads them.
        if (m_english && std::ranges::find(kErrorFields, i) != std::end(kErrorFields)) {
            m_columns << -1;
            continue;
        }
        const int column = indexOf(fields, field);
        if (column < 0)
            throw ExportFailure{path, QStringLiteral("成績缺少 TSC 檔需要的欄位 ") + field};
        m_columns << column;
    }
}

void TscWriter::add(const QVariantList& values) {
    QString line;
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        const int column = m_columns.at(i);
        // Example: an English row with TestNum 3 comes out as "3,s1,0,s2,0,s,0". Positions 2, 4
        // and 6 hold -1 even when the view has error columns.
        line += column < 0 ? QStringLiteral("0")
                           : ExportValues::text(m_fields.at(i), values.value(column));
    }
    line += QStringLiteral("\r\n");
    m_file.write(TextCodec::cp950().encode(line));
}

void TscWriter::commit() {
    m_file.commit();
}
