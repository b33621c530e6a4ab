#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

// The console's framing, rebuilt small: messages have no terminator, so one ends where the next
// known "[Keyword]" begins, and the last one is complete after a quiet settle time. A buffer that
// grows past the cap without forming a message is given up.
class ResponderFramer : public QObject {
    Q_OBJECT
public:
    ResponderFramer(int settleMs, qint64 capBytes, QObject* parent = nullptr);

    void append(const QByteArray& bytes);
    // The stream ended: whatever is buffered is the last message.
    void flush();

signals:
    void message(const QByteArray& bytes);
    void overflow();

private:
    bool keywordStartsAt(qsizetype bracket) const;
    void cutComplete();

    qint64 m_cap;
    QByteArray m_buffer;
    qsizetype m_scanFrom = 1;
    QTimer m_settle;
};
