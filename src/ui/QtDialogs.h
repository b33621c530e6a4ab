/*
 * Declares QtDialogs, the Dialogs implementation whose boxes open over a parent widget that
 * setParent can replace at any time.
 */
#pragma once

#include "ui/Dialogs.h"

#include <QPointer>

class QWidget;

// Dialogs shown as Qt message boxes and file dialogs over a parent window.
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
    void openInEditor(const QString& path) override;

private:
    // QPointer becomes null once the widget is destroyed, so later dialogs open without a parent
    // rather than over a deleted window.
    QPointer<QWidget> m_parent;
};
