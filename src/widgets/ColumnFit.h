#pragma once

#include <QObject>

#include <functional>

class QTableView;

// Keeps every column a grid shows whole, none cut at its right edge. When they can be fitted into
// the grid's width, columns wider than their caption and the rows in view need give up that room
// (and if that is not enough, long texts are cut short, elided). When they cannot, the grid
// scrolls, and the columns in view at its left fill its width exactly: the next one starts at
// the edge instead of showing cut in half. The rows in view are what is measured: a grid whose
// rows come later is fitted again then (its window does so). A column the teacher dragged wider is
// left as it is until the grid is laid out or resized again. GUI thread; it lives as a child of its
// grid.
class ColumnFit : public QObject {
    Q_OBJECT
public:
    // The width a column's cells need (the widest in view); the caption is measured apart.
    using ContentWidth = std::function<int(int column)>;

    // Fits `grid` again each time its visible area changes size.
    static void install(QTableView* grid);
    // Fits `grid` now; `content` measures a column's cells (QTableView::sizeHintForColumn when
    // empty).
    static void fit(QTableView* grid, const ContentWidth& content = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ColumnFit(QTableView* grid);

    QTableView* m_grid;
};
