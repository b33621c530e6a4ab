/*
 * Implements the Dialogs interface with modal Qt message boxes, an input dialog and file dialogs,
 * all over m_parent. A QPointer lets the parent window be destroyed or changed with setParent
 * without leaving a dangling pointer. openInEditor alone does not block: it starts xdg-open and
 * reports a failure later from the event loop.
 */
#include "widgets/QtDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

namespace {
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
    // None, and any value outside the switch, gives a box with no icon.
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
    // No is the default button, so pressing Enter without a choice answers No.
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
    // Cancel gives nullopt. An empty text confirmed with OK is returned as an empty string, so
    // callers can tell the two apart.
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogs::saveFileName(const QString& title, const QString& directory,
                                const QString& filter) {
    // Overwriting is not confirmed here; callers such as ScoreChart::saveAs ask their own
    // question.
    return QFileDialog::getSaveFileName(m_parent, title, directory, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtDialogs::openFileName(const QString& title, const QString& directory,
                                const QString& filter) {
    return QFileDialog::getOpenFileName(m_parent, title, directory, filter);
}

QString QtDialogs::notOpenedMessage(const QString& path) {
    return QStringLiteral("這台電腦找不到可以開啟這個檔案的文字編輯器。\n\n"
                          "檔案已寫在：\n%1\n\n請用檔案管理員或文字編輯器自行開啟。")
        .arg(QDir::toNativeSeparators(path));
}

void QtDialogs::openInEditor(const QString& path) {
    // The desktop's opener decides which editor; on a machine without one (or without an editor
    // for text) it fails on its terminal, so the teacher is told where the file is instead. It
    // runs on its own: an editor it keeps open never holds the console.
    auto* opener = new QProcess(m_parent.data());
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({path});
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    const auto notOpened = [this, path] {
        message(notOpenedMessage(path), defaultTitle(), Icon::Information);
    };
    // Queued: a program that is not there fails inside start(), and the message must not
    // wait for a click inside this call.
    QObject::connect(
        opener, &QProcess::errorOccurred, opener,
        [opener, notOpened](QProcess::ProcessError error) {
            // Only a failed start is handled here. For the other errors, such as a crash, QProcess
            // also emits finished, which reports the failure once.
            if (error != QProcess::FailedToStart)
                return;
            opener->deleteLater();
            notOpened();
        },
        Qt::QueuedConnection);
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, notOpened](int exitCode, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         // A non-zero exit from xdg-open means it found no way to open the file,
                         // and is reported like a failed start.
                         if (status != QProcess::NormalExit || exitCode != 0)
                             notOpened();
                     });
    opener->start();
}
