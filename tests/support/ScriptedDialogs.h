#pragma once

#include "ui/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

// Records every message the logic shows and answers questions, inputs and file pickers from
// queues the test fills beforehand. An empty queue answers No / cancel.
class ScriptedDialogs : public Dialogs {
public:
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
    void clear();
};
