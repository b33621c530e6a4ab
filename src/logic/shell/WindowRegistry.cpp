/*
 * Keeps the factories in a QMap, so names() comes back sorted by name, not in the order the
 * windows were added.
 */
#include "logic/shell/WindowRegistry.h"

// Adding a name that is already there replaces its factory.
void WindowRegistry::add(const QString& name, Factory factory) {
    m_factories.insert(name, std::move(factory));
}

bool WindowRegistry::contains(const QString& name) const {
    return m_factories.contains(name);
}

QStringList WindowRegistry::names() const {
    return m_factories.keys();
}

QWidget* WindowRegistry::create(const QString& name, QWidget* parent) const {
    const auto factory = m_factories.constFind(name);
    return factory == m_factories.cend() ? nullptr : (*factory)(parent);
}
