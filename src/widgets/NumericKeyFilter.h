#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Swallows the key presses that a digits-only field refuses (see NumericKeys), and calls
// `refused` for each one it swallows (to tell the teacher, or nothing).
class NumericKeyFilter : public QObject {
    Q_OBJECT
public:
    using Decision = bool (*)(int key, const QString& text);

    NumericKeyFilter(Decision accepts, std::function<void()> refused, QObject* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Decision m_accepts;
    std::function<void()> m_refused;
};
