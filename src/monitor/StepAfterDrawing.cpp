#include "StepAfterDrawing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace {
const QEvent::Type kStepEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class StepEvent : public QEvent {
public:
    explicit StepEvent(std::function<void()> step) : QEvent(kStepEvent), step(std::move(step)) {}

    std::function<void()> step;
};
} // namespace

StepAfterDrawing::StepAfterDrawing(QObject* parent) : QObject(parent) {}

void StepAfterDrawing::run(std::function<void()> step) {
    // A window asks to be drawn with a posted event of low priority; one of the same priority
    // posted after it is delivered after the drawing.
    QCoreApplication::postEvent(this, new StepEvent(std::move(step)), Qt::LowEventPriority);
}

void StepAfterDrawing::customEvent(QEvent* event) {
    if (event->type() != kStepEvent)
        return;
    // Delivered in the same pass as the drawing: the step itself waits for the next pass, so
    // that the sockets are read in between.
    QTimer::singleShot(0, this, std::move(static_cast<StepEvent*>(event)->step));
}
