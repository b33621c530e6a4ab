/*
 * Implements the Dialogs interface for runs with no one at the screen. Each call becomes a single
 * UTF-8 line built by writeLine from a tag, an optional title and the text. Questions return
 * false, text input returns nullopt and both file pickers return an empty path, so callers take
 * their cancel branch at once.
 */
#include "widgets/ConsoleDialogs.h"

#include <cstdio>

namespace {
// Maps each icon to the tag that starts its line; None, and any value outside the switch, falls
// back to the Information tag.
QString tagOf(Dialogs::Icon icon) {
    switch (icon) {
    case Dialogs::Icon::Information:
        return QStringLiteral("訊息");
    case Dialogs::Icon::Warning:
        return QStringLiteral("警告");
    case Dialogs::Icon::Critical:
        return QStringLiteral("錯誤");
    case Dialogs::Icon::Question:
        return QStringLiteral("詢問");
    case Dialogs::Icon::None:
        break;
    }
    return QStringLiteral("訊息");
}
} // namespace

// When no device is given, standard error is opened unbuffered so each line reaches it at once. If
// that open fails, m_output stays null and every later line is dropped.
ConsoleDialogs::ConsoleDialogs(QIODevice* output) : m_output(output) {
    if (!m_output) {
        if (m_standardError.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered))
            m_output = &m_standardError;
    }
}

void ConsoleDialogs::message(const QString& text, const QString& title, Icon icon) {
    writeLine(tagOf(icon), title, text);
}

// The answer is noted on the line itself, so a log shows that the question was answered No.
bool ConsoleDialogs::question(const QString& text, const QString& title, Icon) {
    writeLine(QStringLiteral("詢問"), title, text + QStringLiteral(" → 否（無人可回答）"));
    return false;
}

std::optional<QString> ConsoleDialogs::inputText(const QString& prompt, const QString& title,
                                                 const QString&) {
    writeLine(QStringLiteral("輸入"), title, prompt + QStringLiteral(" → 取消（無人可回答）"));
    return std::nullopt;
}

QString ConsoleDialogs::saveFileName(const QString& title, const QString&, const QString&) {
    writeLine(QStringLiteral("存檔"), title, QStringLiteral("取消（無人可選擇檔案）"));
    return QString();
}

QString ConsoleDialogs::openFileName(const QString& title, const QString&, const QString&) {
    writeLine(QStringLiteral("開檔"), title, QStringLiteral("取消（無人可選擇檔案）"));
    return QString();
}

void ConsoleDialogs::openInEditor(const QString& path) {
    writeLine(QStringLiteral("檔案"), QString(), path);
}

// m_output is a QPointer, so a device destroyed after construction reads as null here and the line
// is dropped. Newlines inside the title or text become spaces, so one call always yields exactly
// one line.
void ConsoleDialogs::writeLine(const QString& tag, const QString& title, const QString& text) {
    if (!m_output)
        return;
    QString line = QStringLiteral("[%1] ").arg(tag);
    if (!title.isEmpty())
        line += title + QStringLiteral("：");
    line += text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_output->write((line + QLatin1Char('\n')).toUtf8());
}
