#pragma once

#include "core/Dialogs.h"

#include <QFile>
#include <QPointer>

class QIODevice;

// Dialogs for runs nobody watches (the offscreen and minimal platforms: benchmarks, CI, tests
// that start the program; a virtual screen such as scripts/run's Xvfb; the demo taking its
// pictures): every message is written as one UTF-8 line, questions are answered No and pickers
// are cancelled, so nothing ever waits for a click. GUI thread.
class ConsoleDialogs : public Dialogs {
public:
    // Writes to `output`, or to standard error when it is null.
    explicit ConsoleDialogs(QIODevice* output = nullptr);

    void message(const QString& text, const QString& title, Icon icon) override;
    bool question(const QString& text, const QString& title, Icon icon = Icon::Question) override;
    std::optional<QString> inputText(const QString& prompt, const QString& title,
                                     const QString& initial = QString()) override;
    QString saveFileName(const QString& title, const QString& directory,
                         const QString& filter) override;
    QString openFileName(const QString& title, const QString& directory,
                         const QString& filter) override;
    void openInEditor(const QString& path) override;

private:
    void writeLine(const QString& tag, const QString& title, const QString& text);

    QFile m_standardError;
    QPointer<QIODevice> m_output;
};
