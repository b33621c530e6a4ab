/*
 * Implements scripted dialogs. Every call first appends a Shown record to `shown`. Then question,
 * inputText and the two file pickers take their reply from the front of their own queue. When that
 * queue is empty they fail the test and reply false, nullopt or an empty name. Replies still
 * queued are reported by expectAllAnswersUsed, which runs in both the destructor and clear, so
 * scripting more replies than the logic asks for also fails.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

ScriptedDialogs::~ScriptedDialogs() {
    // Runs in the destructor, so a reply still queued when the object goes away fails the running
    // test.
    expectAllAnswersUsed("at the end of the test");
}

void ScriptedDialogs::expectAllAnswersUsed(const char* when) const {
    if (!answers.isEmpty())
        ADD_FAILURE() << answers.size() << " scripted question answer(s) unused " << when;
    if (!inputs.isEmpty())
        ADD_FAILURE() << inputs.size() << " scripted input(s) unused " << when;
    if (!fileNames.isEmpty())
        ADD_FAILURE() << fileNames.size() << " scripted file name(s) unused " << when;
}

void ScriptedDialogs::message(const QString& text, const QString& title, Icon icon) {
    shown.append({QStringLiteral("message"), text, title, icon});
}

bool ScriptedDialogs::question(const QString& text, const QString& title, Icon icon) {
    shown.append({QStringLiteral("question"), text, title, icon});
    // An empty queue replies false, the same as No, so the logic under test goes on along its
    // refusing path after the failure is recorded.
    if (answers.isEmpty()) {
        ADD_FAILURE() << "question the test did not script: " << text.toStdString();
        return false;
    }
    return answers.dequeue();
}

std::optional<QString> ScriptedDialogs::inputText(const QString& prompt, const QString& title,
                                                  const QString&) {
    shown.append({QStringLiteral("input"), prompt, title, Icon::None});
    if (inputs.isEmpty()) {
        ADD_FAILURE() << "input the test did not script: " << prompt.toStdString();
        return std::nullopt;
    }
    return inputs.dequeue();
}

QString ScriptedDialogs::saveFileName(const QString& title, const QString&, const QString&) {
    // File pickers record only the title. Save and open share one queue, so a test scripts the
    // names in the order the logic asks for them.
    shown.append({QStringLiteral("save"), QString(), title, Icon::None});
    return nextFileName(title);
}

QString ScriptedDialogs::openFileName(const QString& title, const QString&, const QString&) {
    shown.append({QStringLiteral("open"), QString(), title, Icon::None});
    return nextFileName(title);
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

QString ScriptedDialogs::nextFileName(const QString& title) {
    if (fileNames.isEmpty()) {
        ADD_FAILURE() << "file picker the test did not script: " << title.toStdString();
        return QString();
    }
    return fileNames.dequeue();
}

void ScriptedDialogs::clear() {
    // Checked before the queues are emptied, since afterwards nothing would be left to report.
    expectAllAnswersUsed("when the dialogs were cleared");
    shown.clear();
    answers.clear();
    inputs.clear();
    fileNames.clear();
}
