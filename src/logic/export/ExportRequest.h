#pragma once

#include "logic/export/ExportFormat.h"
#include "store/Failure.h"

#include <QString>
#include <QStringList>

// What an `export` command line asks for, checked: a known format, mode and subject, a session
// only for test scores and a class only for practice scores, TSC only for test scores, and an
// output file for the TSC file and the workbook.
struct ExportRequest {
    ExportFormat format = ExportFormat::Tsc;
    bool testMode = true;
    QString subject;                     // upper case
    QString scope = QStringLiteral("*"); // the session or class, "*" for all
    QString out;                         // absolute; empty: the RPT file's fixed name

    // The request, or why it cannot be one.
    static OrFailure<ExportRequest> parse(const QStringList& arguments);
};
