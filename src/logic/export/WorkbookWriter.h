#pragma once

#include "logic/export/ExportFile.h"
#include "logic/export/ExportTable.h"
#include "logic/export/ExportWriter.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A real .xlsx workbook, one worksheet: the grid captions in bold in the frozen first row, one row
// per exported row below. Dates are date cells shown as "yyyy/mm/dd" (with "hh:mm:ss" when they
// carry a time; ExportValues::date), numbers numeric cells (ExportValues::number), everything
// else text as ExportValues::text gives it; empty values leave the cell empty. Columns are made
// wide enough for their widest text. With the student cells, every row is followed by the class,
// seat number and birthday that GetPersonalData finds for the row's `ID` and `StuName`.
//
// Rows go to disk as they are added (libxlsxwriter's constant-memory mode), so memory stays flat
// however many rows there are; the finished workbook is copied under its name at commit().
class WorkbookWriter : public ExportWriter {
public:
    // The captions of the student cells: "系級簡稱", "座號", "出生日期".
    static const QStringList& studentCaptions();

    WorkbookWriter(const QString& path, ExportFile::Existing existing,
                   const QList<ExportTable::Column>& columns, bool withStudentCells);
    ~WorkbookWriter() override;
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    void add(const QVariantList& values) override;
    void commit() override;

private:
    void writeCell(int column, const QString& field, const QVariant& value);
    void check(int error) const;
    [[noreturn]] void fail(const QString& reason) const;

    ExportFile m_file;
    QTemporaryDir m_work;
    QByteArray m_workPath;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    lxw_format* m_date = nullptr;
    lxw_format* m_dateTime = nullptr;
    QList<ExportTable::Column> m_columns;
    int m_idColumn = -1;
    int m_nameColumn = -1;
    bool m_withStudentCells;
    QList<int> m_widths;
    quint32 m_row = 1;
};
