#pragma once

#include "core/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

// Records every message the logic shows and answers questions, inputs and file pickers from
// queues the test fills beforehand. A question, input or file picker the test did not script
// fails the test (and answers No / cancel), and so does a scripted answer still unused when the
// dialogs are cleared or destroyed.
class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs() = default;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;
    ~ScriptedDialogs() override;

    struct Shown {
        QString kind; // "message", "question", "input", "save", "open", "editor"
        QString text;
        QString title;
        Icon icon = Icon::None;
    };

    QList<Shown> shown;
    QQueue<bool> answers;
    QQueue<std::optional<QString>> inputs;
    QQueue<QString> fileNames;

    void message(const QString& text, const QString& title, Icon icon) override;
    bool question(const QString& text, const QString& title, Icon icon = Icon::Question) override;
    std::optional<QString> inputText(const QString& prompt, const QString& title,
                                     const QString& initial = QString()) override;
    QString saveFileName(const QString& title, const QString& directory,
                         const QString& filter) override;
    QString openFileName(const QString& title, const QString& directory,
                         const QString& filter) override;
    void openInEditor(const QString& path) override;

    // The texts shown, in order.
    QStringList texts() const;
    // The last thing shown; an empty record when nothing was.
    Shown last() const;
    // Forgets what was shown; answers still queued fail the test.
    void clear();

private:
    QString nextFileName(const QString& title);
    void expectAllAnswersUsed(const char* when) const;
};
