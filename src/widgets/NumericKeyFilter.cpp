/*
 * A Qt event filter that lets a key press through or swallows it, according to a plain function
 * such as numerickeys::cellAccepts, and calls an optional callback for each key it swallows.
 */
#include "widgets/NumericKeyFilter.h"

#include <QKeyEvent>

NumericKeyFilter::NumericKeyFilter(Decision accepts, std::function<void()> refused, QObject* parent)
    : QObject(parent), m_accepts(accepts), m_refused(std::move(refused)) {}

bool NumericKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are judged; releases, focus changes and all other events go on as usual.
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Shortcuts (copy, select all) edit nothing by typing.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (m_accepts(key->key(), key->text()))
        return false;
    if (m_refused)
        m_refused();
    return true;
}
