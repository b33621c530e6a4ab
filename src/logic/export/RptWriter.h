#pragma once

#include "logic/export/ExportFile.h"
#include "logic/export/ExportTable.h"
#include "logic/export/ExportWriter.h"

#include <QList>

// The score summary RPT file: a header of the grid captions, then one line per row, fields
// joined by ",". Every line is scrambled byte by byte (code page 950) before it is written and
// ends with CR LF. The header is written with the first row: without rows the file is empty.
class RptWriter : public ExportWriter {
public:
    // The fixed name in the drive folder: "ChnTest.RPT" ... "JpnTrain.RPT" by collection mode and
    // subject, "Today梯次成績.RPT" for any other subject.
    static QString fixedPath(const QString& driveDir, bool testMode, const QString& subject);

    RptWriter(const QString& path, const QList<ExportTable::Column>& columns);

    void add(const QVariantList& values) override;
    void commit() override;

private:
    void writeLine(const QString& line);

    ExportFile m_file;
    QList<ExportTable::Column> m_columns;
    bool m_headerWritten = false;
};
