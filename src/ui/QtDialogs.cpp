/*
 * Implements Dialogs with modal Qt dialogs, each opened over the parent given to the constructor
 * or to setParent. Message and question boxes are built on the stack and run with exec, so each
 * call returns only once the user has closed the box.
 */
#include "QtDialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {
// Icon::None, and any value not listed, falls through to NoIcon.
QMessageBox::Icon toQt(Dialogs::Icon icon) {
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Critical:
        return QMessageBox::Critical;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

QtDialogs::QtDialogs(QWidget* parent) : m_parent(parent) {}

void QtDialogs::setParent(QWidget* parent) {
    m_parent = parent;
}

void QtDialogs::message(const QString& text, const QString& title, Icon icon) {
    QMessageBox box(toQt(icon), title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtDialogs::question(const QString& text, const QString& title, Icon icon) {
    QMessageBox box(toQt(icon), title, text, QMessageBox::Yes | QMessageBox::No, m_parent);
    // With No as the default, pressing Enter answers no; only the Yes button makes the call return
    // true.
    box.setDefaultButton(QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtDialogs::inputText(const QString& prompt, const QString& title,
                                            const QString& initial) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_parent, title, prompt, QLineEdit::Normal, initial, &ok);
    // A cancelled dialog gives nullopt, which is different from an accepted empty text.
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogs::saveFileName(const QString& title, const QString& directory,
                                const QString& filter) {
    // Qt asks no overwrite question here, and it returns an empty string when the dialog is
    // cancelled.
    return QFileDialog::getSaveFileName(m_parent, title, directory, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtDialogs::openFileName(const QString& title, const QString& directory,
                                const QString& filter) {
    return QFileDialog::getOpenFileName(m_parent, title, directory, filter);
}

void QtDialogs::openInEditor(const QString& path) {
    // Opens the file with the desktop's default handler for its type; whether that succeeds is not
    // checked.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
