#include "windows/review/SeatEditWindow.h"

#include "core/Dialogs.h"
#include "core/ReviewSelection.h"
#include "store/SqlError.h"
#include "widgets/DigitCellDelegate.h"
#include "windows/review/ReviewGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Twips to pixels, as the window's placement is given.
constexpr int pixels(int twips) {
    return twips / 15;
}
} // namespace

SeatEditWindow::SeatEditWindow(ReviewSelection& review, Dialogs& dialogs, const QList<qint64>& rows,
                               QWidget* parent)
    : QDialog(parent), m_review(review), m_model(ReviewModel::Use::SeatEditing) {
    setObjectName(QStringLiteral("frm_stuScoreRecheckEdit"));
    setWindowTitle(QStringLiteral("重覆場次編輯"));

    m_grid = reviewgrid::make(QStringLiteral("TDBGrid1"), m_model, this);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    // Seat numbers take digits only; a refused key on the grid itself is told as well.
    auto* digits = new DigitCellDelegate(dialogs, m_grid);
    digits->watch(m_grid);
    m_grid->setItemDelegate(digits);
    auto* hint = new QLabel(QStringLiteral("※請在上表直接編輯資料"), this);
    hint->setObjectName(QStringLiteral("Label1"));
    auto* confirm = new QPushButton(QStringLiteral("修改確定"), this);
    confirm->setObjectName(QStringLiteral("Command1"));
    confirm->setAutoDefault(false);

    auto* strip = new QHBoxLayout;
    strip->addWidget(hint);
    strip->addStretch(1);
    strip->addWidget(confirm);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(strip);

    connect(confirm, &QPushButton::clicked, this, [this] {
        m_review.reload = true;
        accept();
    });
    connect(&m_model, &ReviewModel::seatChanged, this, [this] { m_edited = true; });
    connect(&m_model, &ReviewModel::writeFailed, this,
            [&dialogs](const QString&, const QString& reason) {
                dialogs.critical(QStringLiteral("無法寫入場次座號：") + reason);
            });
    try {
        m_model.read(ReviewQuery::testRows(rows), ColumnLayout::Grid::ReviewTest, review.subject);
    } catch (const SqlError& error) {
        dialogs.critical(QStringLiteral("無法讀取成績：") + error.text());
    }
    reviewgrid::applyLayout(m_grid, m_model);
    // The seat number is the column to edit: it starts there.
    const int seat = m_model.columnOf(QStringLiteral("TestNum"));
    if (seat >= 0 && m_model.rowCount() > 0)
        m_grid->setCurrentIndex(m_model.index(0, seat));

    int width = 2 * layout->contentsMargins().left() + m_grid->frameWidth() * 2 +
                m_grid->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < m_model.columnCount(); ++column)
        width += m_grid->isColumnHidden(column) ? 0 : m_grid->columnWidth(column);
    // Room for the rows in question (a handful, as a rule) and the strip below them.
    const int height = m_grid->horizontalHeader()->sizeHint().height() +
                       m_grid->verticalHeader()->defaultSectionSize() * (m_model.rowCount() + 2) +
                       confirm->sizeHint().height() + 4 * layout->spacing() +
                       2 * layout->contentsMargins().top();
    resize(std::min(width, 1200), std::clamp(height, 200, 560));
}

void SeatEditWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred over the main window, a little above the middle.
    if (QWidget* parent = parentWidget()) {
        const QRect main = parent->window()->geometry();
        move(main.left() + (main.width() - width()) / 2,
             main.top() + static_cast<int>((main.height() - height() - pixels(500)) / 2.5));
    }
}

void SeatEditWindow::done(int result) {
    // Edits are written as they are made; the review view must not go on showing old seats.
    if (m_edited)
        m_review.reload = true;
    QDialog::done(result);
}

void editSeats(ReviewSelection& review, Dialogs& dialogs, const QList<qint64>& rows,
               const QString& title, QWidget* parent) {
    SeatEditWindow window(review, dialogs, rows, parent);
    window.setWindowTitle(title);
    window.exec();
}
