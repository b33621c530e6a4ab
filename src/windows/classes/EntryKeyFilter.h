#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Swallows the key presses a field refuses. The decision (and its message) belongs to the
// logic; this only asks it for each key press of the watched field.
class EntryKeyFilter : public QObject {
    Q_OBJECT
public:
    using Decision = std::function<bool(int key, const QString& text)>;

    EntryKeyFilter(Decision accepts, QObject* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Decision m_accepts;
};
