#pragma once

#include "logic/export/ExportFile.h"
#include "logic/export/ExportWriter.h"

#include <QList>
#include <QStringList>

// The TSC file the school's score system reads: one line per row, no header, seven fields
// "TestNum,Score1,Err1,Score2,Err2,Score,Err", in code page 950 with CR LF. English has no error
// figures: its three error fields are 0.
class TscWriter : public ExportWriter {
public:
    // True for the subjects a TSC line exists for: CHN, ENG, NUM and JPN, in any letter case.
    static bool knowsSubject(const QString& subject);

    // `fields`: the columns of the rows to come; every field the line reads must be among them
    // (an English line reads no error figure).
    TscWriter(const QString& path, ExportFile::Existing existing, const QStringList& fields,
              const QString& subject);

    void add(const QVariantList& values) override;
    void commit() override;

private:
    ExportFile m_file;
    QList<int> m_columns; // per line field; -1 for an English error figure
    QStringList m_fields;
    bool m_english;
};
