#include "DemoScreenshots.h"

#include "monitor/MonitorWindow.h"
#include "monitor/SeatBoardView.h"
#include "monitor/TestView.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTabWidget>
#include <QTimer>

namespace {
const QString kTesting = QStringLiteral("seat-board-testing.png");
const QString kGridsTesting = QStringLiteral("grids-testing.png");
const QString kHandedIn = QStringLiteral("seat-board-handed-in.png");
const QString kGridsHandedIn = QStringLiteral("grids-handed-in.png");
const QString kAfterClass = QStringLiteral("seat-board-after-class.png");

// The grids are the test view's first tab.
constexpr int kGridsTab = 0;
} // namespace

DemoScreenshots::DemoScreenshots(QString folder, int classSize, QWidget* frame, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_classSize(classSize), m_frame(frame) {}

QStringList DemoScreenshots::fileNames() {
    return {kTesting, kGridsTesting, kHandedIn, kGridsHandedIn, kAfterClass};
}

void DemoScreenshots::watch(MonitorWindow* monitor) {
    m_monitor = monitor;
    m_tabs = monitor->testView().tabs();
    m_boardTab = m_tabs->indexOf(monitor->testView().seatBoard());
    // The board is read first in a refresh; the pictures wait for the score grid and the chart
    // to be read as well.
    connect(monitor->testView().seatBoard(), &SeatBoardView::refreshed, this,
            [this](const SeatBoard& board) {
                const int working = board.count(SeatState::Working);
                const int handedIn = board.handedIn();
                QTimer::singleShot(0, this, [this, working, handedIn] { look(working, handedIn); });
            });
}

void DemoScreenshots::look(int working, int handedIn) {
    // Most of the class in the test: four in five of the simulated PCs.
    if (!m_saved.contains(kTesting) && working * 5 >= m_classSize * 4) {
        take(kTesting, m_boardTab);
        take(kGridsTesting, kGridsTab);
    }
    if (!m_saved.contains(kHandedIn) && handedIn >= m_classSize) {
        take(kHandedIn, m_boardTab);
        take(kGridsHandedIn, kGridsTab);
    }
}

QStringList DemoScreenshots::finish() {
    if (m_monitor) {
        m_monitor->refreshPcGrid();
        take(kAfterClass, m_boardTab);
    }
    QStringList missing;
    for (const QString& name : fileNames()) {
        if (!m_saved.contains(name))
            missing << name;
    }
    return missing;
}

void DemoScreenshots::take(const QString& name, int index) {
    if (!m_tabs || !QDir().mkpath(m_folder))
        return;
    const int shown = m_tabs->currentIndex();
    m_tabs->setCurrentIndex(index);
    // The tab's layout settles before the picture is taken.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QImage picture = m_frame->grab().toImage();
    m_tabs->setCurrentIndex(shown);
    if (!picture.isNull() && picture.save(QDir(m_folder).filePath(name), "PNG"))
        m_saved << name;
}
