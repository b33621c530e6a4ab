#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class MonitorWindow;
class QTabWidget;
class QWidget;

// `--demo --screenshot DIR`: pictures of the console at work, taken while the simulated classroom
// runs: the seat board and the grids when most PCs are in the test, the same with the score chart
// once the class has handed in, and the seat board after the PCs have gone. Each picture is the
// whole main frame as the teacher sees it.
class DemoScreenshots : public QObject {
    Q_OBJECT
public:
    // `classSize`: the simulated PCs; `frame`: the window that is pictured.
    DemoScreenshots(QString folder, int classSize, QWidget* frame, QObject* parent = nullptr);

    // The pictures, in the order they are taken.
    static QStringList fileNames();

    // Follows the monitoring window's test view; pictures are taken as its seat board changes.
    void watch(MonitorWindow* monitor);
    // The classroom has ended: the last picture. Returns the pictures that could not be taken.
    QStringList finish();
    QStringList saved() const { return m_saved; }

private:
    void look(int working, int handedIn);
    // Shows tab `index` of the test view and saves the frame as `name`; the tab shown before is
    // shown again.
    void take(const QString& name, int index);

    QString m_folder;
    int m_classSize;
    QWidget* m_frame;
    QPointer<MonitorWindow> m_monitor;
    QTabWidget* m_tabs = nullptr;
    int m_boardTab = -1;
    QStringList m_saved;
};
