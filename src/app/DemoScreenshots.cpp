#include "app/DemoScreenshots.h"

#include "grids/ScoreViewModel.h"
#include "logic/monitor/TestScoreView.h"
#include "server/ControlServer.h"
#include "widgets/ScoreChart.h"
#include "windows/monitor/MonitorWindow.h"
#include "windows/monitor/SeatBoardView.h"
#include "windows/monitor/TestView.h"
#include "windows/monitor/TrainingView.h"
#include "windows/oa/OaDispatchWindow.h"
#include "windows/pclist/ImportStuIpWindow.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

namespace {
const QString kTesting = QStringLiteral("seat-board-testing.png");
const QString kGridsTesting = QStringLiteral("grids-testing.png");
const QString kHandedIn = QStringLiteral("seat-board-handed-in.png");
const QString kGridsHandedIn = QStringLiteral("grids-handed-in.png");
const QString kAfterClass = QStringLiteral("seat-board-after-class.png");

const QString kPractice = QStringLiteral("window-monitor-practice.png");
const QString kPcList = QStringLiteral("window-pc-list.png");

// The grids are the test view's first tab.
constexpr int kGridsTab = 0;
// How long the last picture waits for the PCs' connections to end.
constexpr int kClosingMs = 5000;

// The windows pictured after the class, in this order; the dispatch console is opened last but
// one, for its student PC list.
const QStringList& otherWindows() {
    static const QStringList names{QStringLiteral("receive-files"), QStringLiteral("review"),
                                   QStringLiteral("classes"),       QStringLiteral("sessions"),
                                   QStringLiteral("oa-compose"),    QStringLiteral("oa-papers"),
                                   QStringLiteral("oa-collection"), QStringLiteral("oa-dispatch")};
    return names;
}

QString windowPicture(const QString& window) {
    return QStringLiteral("window-%1.png").arg(window);
}

void settle() {
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}
} // namespace

DemoScreenshots::DemoScreenshots(QString folder, int classSize, QWidget* frame, WindowOpener open,
                                 QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_classSize(classSize), m_frame(frame),
      m_open(std::move(open)) {}

QStringList DemoScreenshots::fileNames() {
    QStringList names{kTesting, kGridsTesting, kHandedIn, kGridsHandedIn, kAfterClass, kPractice};
    for (const QString& window : otherWindows())
        names << windowPicture(window);
    names << kPcList;
    return names;
}

void DemoScreenshots::watch(MonitorWindow* monitor) {
    m_monitor = monitor;
    m_tabs = monitor->testView().tabs();
    m_boardTab = m_tabs->indexOf(monitor->testView().seatBoard());
    // The board is read first in a refresh, the scores and their chart a step later: the
    // pictures are looked for after either.
    const auto lookSoon = [this] {
        QTimer::singleShot(0, this, &DemoScreenshots::look);
    };
    connect(monitor->testView().seatBoard(), &SeatBoardView::refreshed, this, lookSoon);
    const QAbstractItemModel* scores = &monitor->testView().scores().model();
    connect(scores, &QAbstractItemModel::modelReset, this, lookSoon);
    connect(scores, &QAbstractItemModel::rowsInserted, this, lookSoon);
}

void DemoScreenshots::look() {
    if (!m_monitor)
        return;
    const SeatBoard& board = m_monitor->testView().seatBoard()->board();
    // Most of the class in the test: four in five of the simulated PCs.
    if (!m_saved.contains(kTesting) && board.count(SeatState::Working) * 5 >= m_classSize * 4) {
        take(kTesting, m_boardTab);
        take(kGridsTesting, kGridsTab);
    }
    // The whole class handed in, and the chart counts every score the board does.
    if (!m_saved.contains(kHandedIn) && board.handedIn() >= m_classSize &&
        m_monitor->testView().chart()->distribution().count() == board.handedIn()) {
        take(kHandedIn, m_boardTab);
        take(kGridsHandedIn, kGridsTab);
    }
}

QStringList DemoScreenshots::finish() {
    if (m_monitor) {
        // The simulator has ended; its PCs' connections end with it, a moment later here.
        QDeadlineTimer closing(kClosingMs);
        while (m_monitor->server().connectedCount() > 0 && !closing.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        m_monitor->refreshPcGrid();
        take(kAfterClass, m_boardTab);
        // The practice view, shown as the collection-mode menu would show it.
        if (auto* views = qobject_cast<QStackedWidget*>(m_monitor->trainingView().parentWidget())) {
            QWidget* shown = views->currentWidget();
            views->setCurrentWidget(&m_monitor->trainingView());
            settle();
            save(kPractice);
            views->setCurrentWidget(shown);
        }
    }
    for (const QString& window : otherWindows())
        takeWindow(window, [this, &window] {
            // The dispatch console shows its papers of one kind once the kind is chosen.
            if (window != QLatin1String("oa-dispatch"))
                return;
            auto* dispatch = m_frame->findChild<OaDispatchWindow*>();
            if (auto* word = dispatch ? dispatch->findChild<QAction*>(QStringLiteral("Toolbar1_4"))
                                      : nullptr)
                word->trigger();
        });
    if (auto* dispatch = m_frame->findChild<OaDispatchWindow*>()) {
        dispatch->openPcList();
        settle();
        save(kPcList);
        if (ImportStuIpWindow* list = dispatch->pcListWindow())
            list->close();
    }
    QStringList missing;
    for (const QString& name : fileNames()) {
        if (!m_saved.contains(name))
            missing << name;
    }
    return missing;
}

void DemoScreenshots::take(const QString& name, int index) {
    if (!m_tabs)
        return;
    const int shown = m_tabs->currentIndex();
    m_tabs->setCurrentIndex(index);
    // The tab's layout settles before the picture is taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    save(name);
    m_tabs->setCurrentIndex(shown);
}

void DemoScreenshots::takeWindow(const QString& window, const std::function<void()>& prepare) {
    if (!m_open)
        return;
    // A dialog runs its own event loop until it closes: it is pictured, and closed, from there.
    bool pictured = false;
    QTimer watch;
    watch.setInterval(50);
    connect(&watch, &QTimer::timeout, this, [this, &window, &pictured] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || pictured)
            return;
        pictured = true;
        settle();
        save(windowPicture(window));
        dialog->done(QDialog::Rejected);
    });
    watch.start();
    m_open(window);
    watch.stop();
    if (pictured)
        return;
    prepare();
    settle();
    save(windowPicture(window));
}

void DemoScreenshots::save(const QString& name) {
    if (!QDir().mkpath(m_folder))
        return;
    QImage picture = m_frame->grab().toImage();
    // A window of its own (a dialog, the student PC list) is drawn over the frame where it is.
    QWidget* over = QApplication::activeModalWidget();
    if (!over) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != m_frame && top->isVisible() && top->isWindow() &&
                top->windowType() == Qt::Dialog)
                over = top;
        }
    }
    if (over && over != m_frame && !picture.isNull()) {
        QPainter painter(&picture);
        painter.drawPixmap(over->frameGeometry().topLeft() - m_frame->geometry().topLeft(),
                           over->grab());
    }
    if (!picture.isNull() && picture.save(QDir(m_folder).filePath(name), "PNG"))
        m_saved << name;
}
