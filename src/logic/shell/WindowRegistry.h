#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The work windows the main frame can open, by name ("monitor", "classes", ...). Each window
// module registers its factories at start-up; the menus and `--open NAME` open them by name.
class WindowRegistry {
public:
    // Builds the window with the given parent. A QDialog is shown modally and deleted by the
    // frame; any other widget becomes a child window of the frame.
    using Factory = std::function<QWidget*(QWidget* parent)>;

    void add(const QString& name, Factory factory);
    bool contains(const QString& name) const;
    QStringList names() const;
    // nullptr for a name nobody registered.
    QWidget* create(const QString& name, QWidget* parent) const;

    // Set by the main frame: shows the named window (raising it when it is already open).
    // Windows use it to hand over to another window, e.g. a cancelled setup to the monitor.
    std::function<void(const QString& name)> open;

private:
    QMap<QString, Factory> m_factories;
};
