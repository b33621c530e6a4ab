#pragma once

#include <QVariantList>

// One export file being written row by row, from a view's rows or straight from the database.
// Nothing appears under the file's name until commit(); a writer dropped before that leaves no
// file. Failures throw ExportFailure.
class ExportWriter {
public:
    virtual ~ExportWriter() = default;

    // The values of one row, one per column, as read from the database.
    virtual void add(const QVariantList& values) = 0;
    virtual void commit() = 0;
};
