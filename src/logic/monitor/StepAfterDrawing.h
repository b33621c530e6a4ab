#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

// Shows a long piece of window work in steps, each drawn in a pass of the event loop of its own,
// with the PCs' messages and the timers due served between a step and its drawing and between the
// drawing and the next step.
//
// In each pass Qt delivers the posted events first (a window's request to be drawn among them),
// then reads the sockets, then fires the timers: left as it is, the drawing a step asks for comes
// straight after the step, and a reply due during the step waits for both. So the window's
// request is taken off the queue and posted again once the sockets and timers of the next pass
// have been served, and the next step starts from a timer, after those due during the drawing.
class StepAfterDrawing : public QObject {
    Q_OBJECT
public:
    explicit StepAfterDrawing(QObject* parent);
    // A window whose drawing still waits here is drawn at the next pass.
    ~StepAfterDrawing() override;

    // A step has just changed what `window` (a top-level widget) shows: it is drawn once the
    // messages and timers that came meanwhile are served, then `next` (if any) runs. A step still
    // waiting when this object goes is dropped.
    void afterChange(QObject* window, std::function<void()> next = {});

protected:
    void customEvent(QEvent* event) override;

private:
    struct Waiting {
        QPointer<QObject> window;
        std::function<void()> next;
        bool held = false;
    };

    void holdDrawings();
    void postDrawings();
    void runSteps();

    std::vector<Waiting> m_waiting;
    std::vector<std::function<void()>> m_steps;
    QTimer m_drawTimer;
    QTimer m_stepTimer;
};
