#pragma once

#include <QObject>

#include <functional>

// Runs a step once the window has drawn what was changed before it, in a pass of the event loop
// of its own. Two grids shown in one pass are drawn together in the next, and the PCs' messages
// wait for all of it; shown one after the other this way, the sockets are read between each
// showing and each drawing. A step still waiting when this object goes is dropped.
class StepAfterDrawing : public QObject {
    Q_OBJECT
public:
    explicit StepAfterDrawing(QObject* parent);

    void run(std::function<void()> step);

protected:
    void customEvent(QEvent* event) override;
};
