/*
 * Builds the seat board tab: the hand-in line, a column spin box and a note above a scrolling
 * SeatBoardWidget and its SeatLegend, with the chart beside them in a splitter. A reset or
 * dataChanged from the PC model calls refresh, which reads m_board again from the model and the
 * roster callback. It then draws at once, or sets m_drawDue so that showEvent draws later. A tile
 * click goes to SeatBoard::toggle and may emit selectionChanged. A column change reaches the
 * widget at once and is saved only when it differs from the stored setting.
 */
#include "windows/monitor/SeatBoardView.h"

#include "logic/monitor/SurvoraModel.h"
#include "store/ErrorLog.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "windows/monitor/HandInLine.h"
#include "windows/monitor/SeatBoardWidget.h"
#include "windows/monitor/SeatLegend.h"

#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

SeatBoardView::SeatBoardView(SurvoraModel& pcs, std::function<int()> roster, Settings& settings,
                             QWidget* chart, QWidget* parent)
    : QWidget(parent), m_pcs(pcs), m_roster(std::move(roster)), m_settings(settings) {
    setObjectName(QStringLiteral("SeatBoardView"));
    auto* left = new QWidget(this);
    auto* layout = new QVBoxLayout(left);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* strip = new QHBoxLayout;
    m_line = new HandInLine(left);
    strip->addWidget(m_line, 1);
    strip->addSpacing(16);
    strip->addWidget(new QLabel(QStringLiteral("每列座位數"), left));
    m_columns = new QSpinBox(left);
    m_columns->setObjectName(QStringLiteral("spnBoardColumns"));
    m_columns->setRange(1, Settings::kMostBoardColumns);
    // The value is set before the valueChanged connection below exists, so this does not call
    // setColumns or save anything.
    m_columns->setValue(settings.boardColumns);
    strip->addWidget(m_columns);
    layout->addLayout(strip);
    m_note = new QLabel(left);
    m_note->setObjectName(QStringLiteral("lblBoardNote"));
    layout->addWidget(m_note);

    m_widget = new SeatBoardWidget(left);
    // The widget is given the columns here directly, because the spin box's signal is not
    // connected yet.
    m_widget->setColumns(settings.boardColumns);
    auto* scroll = new QScrollArea(left);
    scroll->setObjectName(QStringLiteral("scrSeats"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_widget);
    scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll, 1);
    m_legend = new SeatLegend(left);
    layout->addWidget(m_legend);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splSeatBoard"));
    splitter->addWidget(left);
    splitter->addWidget(chart);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setChildrenCollapsible(false);
    // The board takes the room; the chart keeps a readable width beside it.
    splitter->setSizes({1000, 380});
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(splitter);

    connect(&m_pcs, &QAbstractItemModel::modelReset, this, &SeatBoardView::refresh);
    // Rows read again in place end with dataChanged over every row kept.
    connect(&m_pcs, &QAbstractItemModel::dataChanged, this, &SeatBoardView::refresh);
    connect(m_widget, &SeatBoardWidget::tileClicked, this, &SeatBoardView::toggle);
    connect(m_columns, &QSpinBox::valueChanged, this, &SeatBoardView::setColumns);
    // Fills the board once before any model signal arrives.
    refresh();
}

void SeatBoardView::refresh() {
    m_board.update(m_pcs, m_roster());
    // Laying out a full hall's tiles is what costs; a board behind another tab or view is drawn
    // when it is shown. Its counts go on, for the hand-in line beside the grid.
    m_drawDue = true;
    // Drawing is skipped only when the window is shown and this view is not, as when another tab
    // is in front. While the window itself is hidden, as during construction, it draws at once.
    if (isVisible() || !window()->isVisible())
        draw();
    // Emitted on every refresh, even when drawing was put off, so listeners always get the current
    // counts.
    emit refreshed(m_board);
}

void SeatBoardView::draw() {
    // Cleared first, so a later showEvent does not draw the same board again.
    m_drawDue = false;
    m_widget->showTiles(m_board.tiles());
    m_line->showProgress(m_board);
    m_legend->showCounts(m_board);
    showNote();
}

void SeatBoardView::showEvent(QShowEvent* event) {
    if (m_drawDue)
        draw();
    QWidget::showEvent(event);
}

void SeatBoardView::setWaitingText(const QString& text) {
    m_waiting = text;
    showNote();
}

void SeatBoardView::showNote() {
    // No PCs at all gives the waiting text; otherwise the note names the PCs not placed on a seat.
    // For example, 30 PCs with 2 unseated show the count 2. An empty note hides the label.
    QString note;
    if (m_board.pcs() == 0)
        note = m_waiting;
    else if (m_board.unseated() > 0)
        note = QStringLiteral("另有 %1 台電腦尚未登入，不在座位圖上").arg(m_board.unseated());
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

void SeatBoardView::toggle(int index) {
    try {
        // selectionChanged is emitted only when the board reports that a mark changed.
        if (m_board.toggle(index))
            emit selectionChanged();
    } catch (const SqlError& error) {
        // A database error is logged under a fixed tag and no signal is emitted.
        ErrorLog(m_settings.dataDir).write(QStringLiteral("SeatBoard_Click"), error);
    }
}

void SeatBoardView::setColumns(int columns) {
    // The widget always follows the spin box; only the saving below is skipped when the value is
    // unchanged.
    m_widget->setColumns(columns);
    if (columns == m_settings.boardColumns)
        return;
    // The in-memory setting keeps the new value even if saving it fails; the failure only goes to
    // the error log.
    m_settings.boardColumns = columns;
    if (const Failure failure = Settings::saveBoardColumns(m_settings.dataDir, columns))
        ErrorLog(m_settings.dataDir)
            .write(QStringLiteral("SeatBoard_Columns"), *failure, QStringLiteral("0"),
                   QStringLiteral("無"));
}
