#pragma once

#include <QHeaderView>

class QTableView;

// The column header of a monitoring grid. Its widths are set by the grid (its layout, and
// widening to the content), never by the data; Qt's header, with its last section stretched,
// lays its sections out again after every change of the data, and the grid then lays out and
// repaints its scroll bars: with rows read again every second, a second repaint of the window
// each time.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    // Takes the place of `grid`'s own header, with its settings.
    static GridHeader* install(QTableView* grid);

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles) override;

private:
    explicit GridHeader(QWidget* parent);
};
