/*
 * Runs every key press of the watched object through the Decision function and drops the ones it
 * refuses.
 */
#include "windows/classes/EntryKeyFilter.h"

#include <QKeyEvent>

EntryKeyFilter::EntryKeyFilter(Decision accepts, QObject* parent)
    : QObject(parent), m_accepts(std::move(accepts)) {}

bool EntryKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Returning true discards the key press, so the field never sees it.
        if (!m_accepts(key->key(), key->text()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
