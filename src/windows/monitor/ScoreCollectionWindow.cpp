/*
 * Builds the collection window and keeps it in step with the shared control server. A timer at the
 * initial refresh rate and every roster change call refresh, which reads the room from the server
 * only while this window owns it and reads the score table always. Owner changes from the hub and
 * storage changes from the server call showState, which sets the menu items and the state label.
 * Taking the server goes through the hub after a question, and the destructor releases it; column
 * captions, widths and visibility come from the collection's grid layout once the first columns
 * arrive.
 */
#include "windows/monitor/ScoreCollectionWindow.h"

#include "widgets/ColumnFit.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "logic/monitor/RefreshRates.h"
#include "server/ControlServer.h"
#include "server/ControlServerHub.h"
#include "server/StorageStatus.h"
#include "store/SqlError.h"
#include "store/SqlRowsModel.h"
#include "widgets/ColumnFit.h"
#include "windows/monitor/GridSetup.h"
#include "wire/SocketElements.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Index i of the roster box stands for i+1 students, so code reads currentIndex()+1; with nothing
// chosen the index is -1 and the count is 0.
constexpr int kRosterMax = 99;

// The list is returned through the out-pointer so the caller keeps both the frame and its list; it
// is named after the frame, e.g. "fraUnsentList".
QGroupBox* listFrame(const QString& name, QListWidget** list, QWidget* parent) {
    auto* frame = new QGroupBox(parent);
    frame->setObjectName(name);
    *list = new QListWidget(frame);
    (*list)->setObjectName(name + QStringLiteral("List"));
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(*list);
    return frame;
}
// Refilled only when the lines changed, so the teacher's selection survives a quiet tick.
void fillList(QListWidget* list, const QList<CollectionRoom::Pc>& pcs) {
    QStringList lines;
    for (const CollectionRoom::Pc& pc : pcs)
        lines << CollectionRoom::line(pc);
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        shown << list->item(row)->text();
    // Lines are compared in order, so the same students in a different order still count as a
    // change and refill the list.
    if (shown == lines)
        return;
    list->clear();
    list->addItems(lines);
}
} // namespace

ScoreCollectionWindow::ScoreCollectionWindow(AppContext& context, Dialogs& dialogs,
                                             ControlServerHub& hub, QWidget* parent,
                                             WindowOpener openWindow)
    : QWidget(parent), m_dialogs(dialogs), m_hub(hub), m_openWindow(std::move(openWindow)),
      m_collection(context.mode, context.settings, dialogs), m_model(new SqlRowsModel(this)),
      m_refresh(new QTimer(this)) {
    setObjectName(QStringLiteral("frm_Score_Collection"));
    setWindowTitle(QStringLiteral("ZRB2003CAI成績收錄"));
    // Closing deletes the window, which runs the destructor that releases the server.
    setAttribute(Qt::WA_DeleteOnClose);
    // The setup that led here changed the work mode; a window already running the server keeps
    // its own until this one takes the server over.
    m_hub.restoreOwnerMode();

    auto* layout = new QVBoxLayout(this);
    buildMenu(layout);

    m_roster = new QComboBox(this);
    m_roster->setObjectName(QStringLiteral("cboRoster"));
    m_roster->setPlaceholderText(QStringLiteral("請設定學生人數"));
    for (int seats = 1; seats <= kRosterMax; ++seats)
        m_roster->addItem(QString::number(seats));
    // Starts with no choice, so the placeholder shows and the count reads 0 until the teacher
    // picks one.
    m_roster->setCurrentIndex(-1);
    m_roster->setMinimumContentsLength(10);
    m_connected = new QLabel(this);
    m_connected->setObjectName(QStringLiteral("lblConnected"));
    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("lblProgress"));
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lblState"));
    // A minimum width keeps the top row from shifting as the counts change length.
    for (QLabel* label : {m_connected, m_progress})
        label->setMinimumWidth(110);

    auto* rosterLabel = new QLabel(QStringLiteral("學生人數："), this);
    rosterLabel->setBuddy(m_roster);
    auto* top = new QHBoxLayout;
    top->addWidget(rosterLabel);
    top->addWidget(m_roster);
    top->addSpacing(12);
    top->addWidget(m_connected);
    top->addWidget(m_progress);
    top->addStretch();
    top->addWidget(m_state);

    auto* students = new QHBoxLayout;
    m_unsentFrame = listFrame(QStringLiteral("fraUnsent"), &m_unsent, this);
    m_sentFrame = listFrame(QStringLiteral("fraSent"), &m_sent, this);
    students->addWidget(m_unsentFrame);
    students->addWidget(m_sentFrame);

    auto* scores = new QGroupBox(QStringLiteral("已收到的成績"), this);
    scores->setObjectName(QStringLiteral("fraScores"));
    m_grid = gridsetup::makeGrid(QStringLiteral("grdScores"), scores);
    m_grid->setModel(m_model);
    auto* scoresLayout = new QVBoxLayout(scores);
    scoresLayout->addWidget(m_grid);

    layout->addLayout(top);
    // Stretch factors 2 and 3 give the lists two fifths and the scores three fifths of the spare
    // height.
    layout->addLayout(students, 2);
    layout->addWidget(scores, 3);
    resize(960, 640);

    // A new roster choice refreshes at once, so the progress text uses the new count without
    // waiting for the timer.
    connect(m_roster, &QComboBox::currentIndexChanged, this, &ScoreCollectionWindow::refresh);
    connect(&m_hub, &ControlServerHub::ownerChanged, this, &ScoreCollectionWindow::showState);
    // Connected to the hub's server itself, so storage changes reach showState even while another
    // window owns it; showState shows the storage text only while receiving.
    connect(&m_hub.server(), &ControlServer::storageChanged, this,
            &ScoreCollectionWindow::showState);
    m_refresh->setInterval(RefreshRate::initial().milliseconds());
    connect(m_refresh, &QTimer::timeout, this, &ScoreCollectionWindow::refresh);
    m_refresh->start();
    // Both run once before the first timer tick, so the window opens showing its state and the
    // collected scores.
    showState();
    refresh();
}

ScoreCollectionWindow::~ScoreCollectionWindow() {
    // Gives this window back to the hub on deletion, whether or not it is the current owner.
    m_hub.release(*this);
}

void ScoreCollectionWindow::buildMenu(QLayout* layout) {
    auto* bar = new QMenuBar(this);
    QMenu* menu = bar->addMenu(QStringLiteral("成績收錄作業"));
    menu->setObjectName(QStringLiteral("mnu_Collection"));
    m_start = menu->addAction(QStringLiteral("開始接收學生成績"));
    m_start->setObjectName(QStringLiteral("mnu_StartReceiving"));
    connect(m_start, &QAction::triggered, this, &ScoreCollectionWindow::startReceiving);
    m_receiveFiles = menu->addAction(QStringLiteral("開始接收檔案"));
    m_receiveFiles->setObjectName(QStringLiteral("mnu_ReceiveFiles"));
    connect(m_receiveFiles, &QAction::triggered, this, &ScoreCollectionWindow::receiveFiles);
    m_returnFiles = menu->addAction(QStringLiteral("測驗檔案是否併同成績回傳"));
    m_returnFiles->setObjectName(QStringLiteral("mnu_ReturnFilesWithScore"));
    // Has no slot of its own; serverSettings reads its check state as the third setting.
    m_returnFiles->setCheckable(true);
    QAction* clear = menu->addAction(QStringLiteral("清除目前收錄成績"));
    clear->setObjectName(QStringLiteral("mnu_ClearScores"));
    connect(clear, &QAction::triggered, this, &ScoreCollectionWindow::clearScores);
    menu->addSeparator();
    QAction* exportAction = menu->addAction(QStringLiteral("匯出成Excel"));
    exportAction->setObjectName(QStringLiteral("mnu_ExportExcel"));
    connect(exportAction, &QAction::triggered, this, &ScoreCollectionWindow::exportScores);
    // setMenuBar puts the bar above the layout's items, outside their stretch.
    layout->setMenuBar(bar);
}

bool ScoreCollectionWindow::isReceiving() const {
    // Compared by address: true only while the hub's current owner is this very window.
    return m_hub.owner() == this;
}

void ScoreCollectionWindow::startReceiving() {
    // Already receiving returns without asking; a No on the hand-over question leaves the current
    // owner running.
    if (isReceiving() || !m_hub.confirmHandOver(windowTitle()))
        return;
    m_hub.take(*this);
    // Refreshes right after taking the server so the room lists fill without waiting for the
    // timer.
    refresh();
}

QString ScoreCollectionWindow::serverOwnerTitle() const {
    return windowTitle();
}

ServerSettings ScoreCollectionWindow::serverSettings() const {
    // The same chosen count fills both roster fields; e.g. index 29 gives 30 and 30, and no choice
    // gives 0 and 0.
    const int roster = m_roster->currentIndex() + 1;
    return {roster, roster, m_returnFiles->isChecked()};
}

void ScoreCollectionWindow::applyWorkMode(WorkMode& mode) const {
    // Overwrites the mode with the one the collection setup chose.
    mode = m_collection.mode();
}

void ScoreCollectionWindow::serverHandedOver() {
    showState();
}

void ScoreCollectionWindow::showState() {
    const bool receiving = isReceiving();
    m_start->setEnabled(!receiving);
    m_receiveFiles->setEnabled(receiving);
    const QString storage = StorageStatus::statusText(m_hub.server().storage());
    // Order of texts: storage status while receiving, else address and control port while
    // receiving, else the other owner's title while the server runs, else not receiving.
    if (receiving && !storage.isEmpty())
        m_state->setText(storage);
    else if (receiving)
        m_state->setText(QStringLiteral("接收中　IP：%1　連接埠：%2")
                             .arg(SocketElements::localIpv4())
                             .arg(m_hub.server().controlPort()));
    else if (m_hub.isRunning())
        m_state->setText(QStringLiteral("由「%1」接收成績").arg(m_hub.owner()->serverOwnerTitle()));
    else
        m_state->setText(QStringLiteral("尚未接收學生成績"));
}

void ScoreCollectionWindow::refresh() {
    const int roster = m_roster->currentIndex() + 1;
    CollectionRoom room;
    try {
        // When not receiving, the room stays empty, so the counts and both lists show zero.
        if (isReceiving())
            room = m_collection.readRoom(m_hub.server());
        gridsetup::keepingPlace(m_grid, [this] { m_model->setRows(m_collection.readScores()); });
    } catch (const SqlError& error) {
        m_collection.refreshFailed(error);
        return;
    }
    m_connected->setText(CollectionRoom::connectedText(
        isReceiving() ? static_cast<int>(room.unsent.size() + room.sent.size()) : 0));
    // Progress is handed-in students against the chosen roster, which is 0 when none is chosen.
    m_progress->setText(CollectionRoom::progressText(static_cast<int>(room.sent.size()), roster));
    m_unsentFrame->setTitle(CollectionRoom::unsentCaption(static_cast<int>(room.unsent.size())));
    m_sentFrame->setTitle(CollectionRoom::sentCaption(static_cast<int>(room.sent.size())));
    fillList(m_unsent, room.unsent);
    fillList(m_sent, room.sent);
    // Fitted to the grid's width once the first scores show what the columns hold; laid out
    // once, so the teacher's own column widths stay afterwards.
    if (m_laidOut && !m_fittedToRows && m_model->rowCount() > 0) {
        m_fittedToRows = true;
        ColumnFit::fit(m_grid);
    }
    // Checked after the row fit, so on the first refresh that brings data only the layout applies
    // and the row fit waits for the following refresh.
    if (!m_laidOut && m_model->columnCount() > 0) {
        m_laidOut = true;
        applyColumnLayout();
    }
}

void ScoreCollectionWindow::applyColumnLayout() {
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QString field = m_model->fieldName(column);
        // The look is found by field name with an empty second key; a missing caption falls back
        // to the field name itself.
        const ColumnLayout::Look look = ColumnLayout::look(m_collection.grid(), field, QString());
        m_model->setHeaderData(column, Qt::Horizontal, look.caption.value_or(field));
        m_grid->setColumnHidden(column, look.hidden);
        const int header = m_grid->horizontalHeader()->sectionSizeHint(column);
        // The width never drops below the header's size hint: a layout width of 40 with a hint of
        // 72 gives 72, and no layout width gives the hint.
        m_grid->setColumnWidth(column, std::max(look.width.value_or(header), header));
    }
    // Fits the columns to the grid's width after every column's width is set.
    ColumnFit::fit(m_grid);
}

void ScoreCollectionWindow::receiveFiles() {
    // With no opener, or one that finds no "receive-files" window, the teacher gets the
    // not-provided notice instead.
    if (!m_openWindow || !m_openWindow(QStringLiteral("receive-files")))
        m_dialogs.information(QStringLiteral("尚未提供此功能"));
}

void ScoreCollectionWindow::clearScores() {
    // Re-reads only when clear reports true; otherwise the grid is left as it was.
    if (m_collection.clear())
        refresh();
}

void ScoreCollectionWindow::exportScores() {
    try {
        // Exports a fresh read of the table rather than the model's rows; a read error shows a
        // message and nothing is written.
        m_collection.exportWorkbook(m_collection.readScores());
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("資料讀取失敗：") + error.text());
    }
}
