#include "logic/monitor/StepAfterDrawing.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <iterator>

namespace {
const QEvent::Type kHoldEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kDrawnEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class DrawnEvent : public QEvent {
public:
    explicit DrawnEvent(std::function<void()> next) : QEvent(kDrawnEvent), next(std::move(next)) {}

    std::function<void()> next;
};

void takeDrawingOffTheQueue(QObject* window) {
    QCoreApplication::removePostedEvents(window, QEvent::UpdateRequest);
}

void postDrawing(QObject* window) {
    // As Qt posts it: the window's backing store is brought up to date with everything changed.
    QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}
} // namespace

StepAfterDrawing::StepAfterDrawing(QObject* parent) : QObject(parent) {
    // Zero-interval timers are real timers (unlike a zero single shot, which is a posted call):
    // they fire after the timers that came due before them.
    m_drawTimer.setSingleShot(true);
    m_drawTimer.setInterval(0);
    connect(&m_drawTimer, &QTimer::timeout, this, &StepAfterDrawing::postDrawings);
    m_stepTimer.setSingleShot(true);
    m_stepTimer.setInterval(0);
    connect(&m_stepTimer, &QTimer::timeout, this, &StepAfterDrawing::runSteps);
}

StepAfterDrawing::~StepAfterDrawing() {
    // The window's own request was taken off the queue: without this it would not be drawn
    // until something else in it changed.
    for (const Waiting& waiting : m_waiting)
        if (waiting.window)
            postDrawing(waiting.window);
}

void StepAfterDrawing::afterChange(QObject* window, std::function<void()> next) {
    takeDrawingOffTheQueue(window);
    m_waiting.push_back({window, std::move(next)});
    // Delivered in the next pass, after the poll that finds what arrived during the step: the
    // drawing is posted again from a timer of that pass, after its sockets and due timers.
    QCoreApplication::postEvent(this, new QEvent(kHoldEvent), Qt::LowEventPriority);
}

void StepAfterDrawing::customEvent(QEvent* event) {
    if (event->type() == kHoldEvent) {
        holdDrawings();
    } else if (event->type() == kDrawnEvent) {
        if (std::function<void()> next = std::move(static_cast<DrawnEvent*>(event)->next)) {
            m_steps.push_back(std::move(next));
            m_stepTimer.start();
        }
    }
}

void StepAfterDrawing::holdDrawings() {
    // A request posted again meanwhile waits with the first.
    for (Waiting& waiting : m_waiting) {
        if (waiting.window)
            takeDrawingOffTheQueue(waiting.window);
        waiting.held = true;
    }
    m_drawTimer.start();
}

void StepAfterDrawing::postDrawings() {
    // A change made after the hold waits for a hold of its own.
    const auto unheld = std::stable_partition(m_waiting.begin(), m_waiting.end(),
                                              [](const Waiting& waiting) { return waiting.held; });
    std::vector<Waiting> held(std::make_move_iterator(m_waiting.begin()),
                              std::make_move_iterator(unheld));
    m_waiting.erase(m_waiting.begin(), unheld);
    for (Waiting& drawing : held) {
        if (drawing.window)
            postDrawing(drawing.window);
        // Of the same priority and posted after it: delivered once the window is drawn.
        QCoreApplication::postEvent(this, new DrawnEvent(std::move(drawing.next)),
                                    Qt::LowEventPriority);
    }
}

void StepAfterDrawing::runSteps() {
    std::vector<std::function<void()>> steps;
    steps.swap(m_steps);
    for (const std::function<void()>& step : steps)
        step();
}
