#pragma once

#include <QHash>
#include <QObject>

class QModelIndex;
class QTableView;

// Remembers how wide a grid's cells are for the texts they showed. A monitoring grid is widened
// to its content every refresh; with a full hall most of the texts in view are the ones of the
// last refresh, and measuring only the new ones keeps the refresh short.
class ContentWidths : public QObject {
    Q_OBJECT
public:
    // The widths of `grid`'s cells, made the first time they are asked for; they go with the grid.
    static ContentWidths& of(QTableView* grid);

    // What QTableView::sizeHintForColumn gives: the widest cell of `column` among the rows in
    // view (the first rows when the grid is not shown).
    int widestInView(int column);

private:
    explicit ContentWidths(QTableView* grid);
    int widthOf(const QModelIndex& index);

    QTableView* m_grid;
    // By column, tick state and text.
    QHash<QString, int> m_widths;
};
