#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// Reads back what an .xlsx workbook holds, for the tests: the parts of its zip container and the
// cells of its first worksheet.
class WorkbookReader {
public:
    struct Cell {
        bool number = false;
        QString value; // the number as written in the sheet, or the text
        int style = 0;
    };

    // nullopt when the file is not a zip container this reader understands.
    static std::optional<WorkbookReader> open(const QString& path);

    // A part of the container ("xl/worksheets/sheet1.xml"); empty when there is none.
    QByteArray part(const QString& name) const { return m_parts.value(name); }
    // The cells of the first worksheet by reference ("A1"); a cell not written is absent.
    const QHash<QString, Cell>& cells() const { return m_cells; }
    std::optional<Cell> cell(const QString& reference) const;
    // The widths of the sheet's columns by column number (1 for A).
    const QHash<int, double>& widths() const { return m_widths; }

private:
    bool readSheet();

    QHash<QString, QByteArray> m_parts;
    QHash<QString, Cell> m_cells;
    QHash<int, double> m_widths;
};
