#include "ScriptedDialogs.h"

void ScriptedDialogs::message(const QString& text, const QString& title, Icon icon) {
    shown.append({QStringLiteral("message"), text, title, icon});
}

bool ScriptedDialogs::question(const QString& text, const QString& title, Icon icon) {
    shown.append({QStringLiteral("question"), text, title, icon});
    return answers.isEmpty() ? false : answers.dequeue();
}

std::optional<QString> ScriptedDialogs::inputText(const QString& prompt, const QString& title,
                                                  const QString&) {
    shown.append({QStringLiteral("input"), prompt, title, Icon::None});
    return inputs.isEmpty() ? std::nullopt : inputs.dequeue();
}

QString ScriptedDialogs::saveFileName(const QString& title, const QString&, const QString&) {
    shown.append({QStringLiteral("save"), QString(), title, Icon::None});
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

QString ScriptedDialogs::openFileName(const QString& title, const QString&, const QString&) {
    shown.append({QStringLiteral("open"), QString(), title, Icon::None});
    return fileNames.isEmpty() ? QString() : fileNames.dequeue();
}

void ScriptedDialogs::openInEditor(const QString& path) {
    shown.append({QStringLiteral("editor"), path, QString(), Icon::None});
}

QStringList ScriptedDialogs::texts() const {
    QStringList all;
    for (const Shown& entry : shown)
        all << entry.text;
    return all;
}

ScriptedDialogs::Shown ScriptedDialogs::last() const {
    return shown.isEmpty() ? Shown{} : shown.last();
}

void ScriptedDialogs::clear() {
    shown.clear();
    answers.clear();
    inputs.clear();
    fileNames.clear();
}
