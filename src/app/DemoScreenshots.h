#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class MonitorWindow;
class QTabWidget;
class QWidget;

// `--demo --screenshot DIR`: pictures of the console at work, taken while the simulated classroom
// runs: the seat board and the grids when most PCs are in the test, the same with the score chart
// once the class has handed in, and the seat board after the PCs have gone; then every other work
// window on the demo's data (the monitoring window's practice view, the windows --open names,
// the student PC list), each opened as its menu item would. Each picture is the whole main frame
// as the teacher sees it, a dialog over it where the window is one. GUI thread.
class DemoScreenshots : public QObject {
    Q_OBJECT
public:
    // Opens a work window as --open NAME would.
    using WindowOpener = std::function<void(const QString& name)>;

    // `classSize`: the simulated PCs; `frame`: the window that is pictured.
    DemoScreenshots(QString folder, int classSize, QWidget* frame, WindowOpener open,
                    QObject* parent = nullptr);

    // The pictures, in the order they are taken.
    static QStringList fileNames();

    // Follows the monitoring window's test view; pictures are taken as its seat board changes.
    void watch(MonitorWindow* monitor);
    // The classroom has ended: the last picture of the board, then the other windows. Returns
    // the pictures that could not be taken.
    QStringList finish();
    QStringList saved() const { return m_saved; }

private:
    void look();
    // Shows tab `index` of the test view and saves the frame as `name`; the tab shown before is
    // shown again.
    void take(const QString& name, int index);
    // Opens `window` (a registry name), runs `prepare` when it is not a dialog, and saves the
    // frame as window-<window>.png.
    void takeWindow(const QString& window, const std::function<void()>& prepare);
    // Saves the frame, with the modal dialog over it when one is open, as `name`.
    void save(const QString& name);

    QString m_folder;
    int m_classSize;
    QWidget* m_frame;
    WindowOpener m_open;
    QPointer<MonitorWindow> m_monitor;
    QTabWidget* m_tabs = nullptr;
    int m_boardTab = -1;
    QStringList m_saved;
};
