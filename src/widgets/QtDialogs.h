#pragma once

#include "core/Dialogs.h"

#include <QPointer>

class QWidget;

// Dialogs shown as Qt message boxes and file dialogs over a parent window. GUI thread.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr);

    void setParent(QWidget* parent);

    void message(const QString& text, const QString& title, Icon icon) override;
    bool question(const QString& text, const QString& title, Icon icon = Icon::Question) override;
    std::optional<QString> inputText(const QString& prompt, const QString& title,
                                     const QString& initial = QString()) override;
    QString saveFileName(const QString& title, const QString& directory,
                         const QString& filter) override;
    QString openFileName(const QString& title, const QString& directory,
                         const QString& filter) override;
    // Opens `path` with the desktop's opener (xdg-open); when there is none, or it finds no
    // editor, a message tells the teacher where the file is.
    void openInEditor(const QString& path) override;

    static QString notOpenedMessage(const QString& path);

private:
    QPointer<QWidget> m_parent;
};
