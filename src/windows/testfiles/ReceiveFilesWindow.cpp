/*
 * Runs a modal dialog over a TestFileReceiver. A one-second timer refills the list of connected
 * PCs until receiving starts; the start button stops the timer, disables itself and starts the
 * receiver, whose progress signals drive the bar. When the receiver reports it has finished, the
 * button is enabled and the list refresh resumes. Every reject, from the leave button or
 * otherwise, passes the receiver's exit question.
 */
#include "windows/testfiles/ReceiveFilesWindow.h"

#include "logic/testfiles/TestFileReceiver.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

ReceiveFilesWindow::ReceiveFilesWindow(AppContext& context, Dialogs& dialogs, ControlServer& server,
                                       QWidget* parent)
    : QDialog(parent), m_receiver(new TestFileReceiver(context, dialogs, server, this)),
      m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("frm_RecivieFile"));
    setWindowTitle(QStringLiteral("接收檔案中"));
    setModal(true);

    auto* frame = new QGroupBox(QStringLiteral("準備接收下列電腦的檔案"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    m_list = new QListWidget(frame);
    m_list->setObjectName(QStringLiteral("List1"));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(m_list);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("PB1"));
    // Range 0 to 1 at value 0 shows an empty bar until the receiver's first progress report sets
    // the real range.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    auto* hint =
        new QLabel(QStringLiteral("※若有學生尚未完成測驗，可再點　　選一次「接收檔案」即可"), this);
    hint->setObjectName(QStringLiteral("Label1"));
    // One line: the sentence is too short to be broken well, and its blank is part of it.
    hint->setWordWrap(false);

    m_start = new QPushButton(QStringLiteral("開始接收檔案"), this);
    m_start->setObjectName(QStringLiteral("Command1"));
    m_leave = new QPushButton(QStringLiteral("離開"), this);
    m_leave->setObjectName(QStringLiteral("Command2"));
    // Neither button becomes the dialog's default, so Enter presses neither of them.
    m_start->setAutoDefault(false);
    m_leave->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_leave);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addWidget(m_progress);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    // At least 380 pixels wide, wider when the one-line hint needs more.
    resize(std::max(380, sizeHint().width()), 420);

    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(kListRefreshMs);
    // Each tick rebuilds the list and sets the waiting title, replacing the title set above after
    // the first second.
    connect(m_timer, &QTimer::timeout, this, [this] {
        refreshList();
        setWindowTitle(QStringLiteral("準備接收檔案"));
    });
    connect(m_start, &QPushButton::clicked, this, &ReceiveFilesWindow::startReceiving);
    connect(m_leave, &QPushButton::clicked, this, &ReceiveFilesWindow::reject);
    // The maximum is set with every report, so the bar follows a total that changes during
    // receiving.
    connect(m_receiver, &TestFileReceiver::progressChanged, this, [this](int value, int maximum) {
        m_progress->setRange(0, maximum);
        m_progress->setValue(value);
    });
    connect(m_receiver, &TestFileReceiver::finished, this, &ReceiveFilesWindow::onFinished);

    // The list is filled at once rather than after the first tick.
    refreshList();
    m_timer->start();
}

// The list is cleared and rebuilt, so any selection in it is lost on each refresh.
void ReceiveFilesWindow::refreshList() {
    m_list->clear();
    for (const TestFileReceiver::Pc& pc : m_receiver->connectedPcs())
        m_list->addItem(TestFileReceiver::describe(pc));
}

// The timer stops first so the list holds still while files are received.
void ReceiveFilesWindow::startReceiving() {
    m_timer->stop();
    m_start->setEnabled(false);
    m_receiver->start();
}

void ReceiveFilesWindow::onFinished() {
    m_start->setEnabled(true);
    m_timer->start();
}

// When the receiver's question is declined, the dialog stays open and receiving goes on.
void ReceiveFilesWindow::reject() {
    if (m_receiver->confirmExit())
        QDialog::reject();
}
