#include "widgets/GridCellDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// Where a cell has ink (pixels away from its background), and its strongest ink.
struct Ink {
    QRect box;
    QColor strongest;
};

int distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

Ink inkOf(const QImage& image, const QRect& cell) {
    // The cell's background is taken just inside its top-left corner, clear of the text.
    const QRgb background = image.pixel(cell.left() + 2, cell.top() + 2);
    Ink ink;
    int strongest = 0;
    for (int y = cell.top() + 1; y < cell.bottom(); ++y)
        for (int x = cell.left() + 1; x < cell.right(); ++x) {
            const int away = distance(image.pixel(x, y), background);
            if (away < 120)
                continue;
            ink.box |= QRect(x, y, 1, 1);
            if (away > strongest) {
                strongest = away;
                ink.strongest = QColor(image.pixel(x, y));
            }
        }
    return ink;
}

QImage drawn(QTableView& grid) {
    QImage image(grid.viewport()->size(), QImage::Format_RGB32);
    grid.viewport()->render(&image);
    return image;
}
} // namespace

// The cells drawn with the kept texts look as the style draws them: the text in the same place
// (to a pixel), in the same colour, elided the same way, selected or not.
TEST(GridCellDelegate, DrawsCellsAsTheStyleDoes) {
    QStandardItemModel model(3, 4);
    const QStringList texts{QStringLiteral("陳怡君"), QStringLiteral("127.0.0.12"),
                            QStringLiteral("測驗二進行中"),
                            QStringLiteral("這是一段很長很長而放不進這一格的備註文字")};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            auto* item = new QStandardItem(texts.at(column));
            if (column == 1)
                item->setTextAlignment(Qt::AlignCenter);
            if (row == 1) {
                item->setBackground(QColor(34, 139, 34));
                item->setForeground(Qt::white);
            }
            model.setItem(row, column, item);
        }
    QTableView grid;
    grid.setModel(&model);
    grid.setWordWrap(false);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.verticalHeader()->setVisible(false);
    grid.resize(560, 140);
    grid.setColumnWidth(3, 150);
    grid.selectRow(2);
    grid.show();

    const QImage styled = drawn(grid);
    grid.setItemDelegate(new GridCellDelegate(&grid));
    const QImage kept = drawn(grid);
    // Drawn again, the texts come from what was kept.
    const QImage keptAgain = drawn(grid);
    EXPECT_EQ(kept, keptAgain);

    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            const QRect cell = grid.visualRect(model.index(row, column));
            const Ink byStyle = inkOf(styled, cell);
            const Ink byDelegate = inkOf(kept, cell);
            SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(row).arg(column).toStdString());
            ASSERT_FALSE(byStyle.box.isEmpty());
            ASSERT_FALSE(byDelegate.box.isEmpty());
            EXPECT_LE(std::abs(byStyle.box.left() - byDelegate.box.left()), 1);
            EXPECT_LE(std::abs(byStyle.box.right() - byDelegate.box.right()), 1);
            EXPECT_LE(std::abs(byStyle.box.top() - byDelegate.box.top()), 1);
            EXPECT_LE(std::abs(byStyle.box.bottom() - byDelegate.box.bottom()), 1);
            EXPECT_LE(distance(byStyle.strongest.rgb(), byDelegate.strongest.rgb()), 90)
                << byStyle.strongest.name().toStdString() << " "
                << byDelegate.strongest.name().toStdString();
        }
}
