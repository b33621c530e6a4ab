/*
 * Writes the RPT score summary. fixedPath picks the name in the drive folder, and add writes the
 * caption header before the first row and then each row's texts from ExportValues. writeLine
 * encodes each line as code page 950, scrambles it and ends it with CR LF before passing it to the
 * ExportFile, and commit finalises that file.
 */
#include "logic/export/RptWriter.h"

#include "logic/export/ExportValues.h"
#include "store/TextCodec.h"
#include "store/TextScrambler.h"

#include <QDir>

QString RptWriter::fixedPath(const QString& driveDir, bool testMode, const QString& subject) {
    static const QStringList names{QStringLiteral("Chn"), QStringLiteral("Eng"),
                                   QStringLiteral("Num"), QStringLiteral("Jpn")};
    const QString code = subject.trimmed();
    QString name = QStringLiteral("Today梯次成績.RPT");
    // Subjects match in any letter case after trimming: "eng" in practice mode gives
    // "EngTrain.RPT".
    for (const QString& each : names) {
        if (code.compare(each, Qt::CaseInsensitive) == 0)
            name = each + (testMode ? QStringLiteral("Test.RPT") : QStringLiteral("Train.RPT"));
    }
    return QDir(driveDir).filePath(name);
}

RptWriter::RptWriter(const QString& path, const QList<ExportTable::Column>& columns)
    : m_file(path, ExportFile::Existing::Replace), m_columns(columns) {}

void RptWriter::add(const QVariantList& values) {
    if (!m_headerWritten) {
        QStringList captions;
        for (const ExportTable::Column& column : std::as_const(m_columns))
            captions << column.caption;
        writeLine(captions.join(QLatin1Char(',')));
        m_headerWritten = true;
    }
    QStringList texts;
    // The loop runs over the columns, not the values, and a row shorter than the columns yields
    // empty texts for the missing values.
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        texts << ExportValues::text(m_columns.at(i).field, values.value(i));
    writeLine(texts.join(QLatin1Char(',')));
}

void RptWriter::writeLine(const QString& line) {
    m_file.write(TextScrambler::scrambleBytes(TextCodec::cp950().encode(line)) +
                 QByteArrayLiteral("\r\n"));
}

void RptWriter::commit() {
    m_file.commit();
}
