#pragma once

#include <QString>

#include <optional>

// The only way the console's logic reaches the teacher. Windows get the Qt implementation;
// tests get a scripted one that records every message and answers from a queue.
class Dialogs {
public:
    enum class Icon { None, Information, Warning, Critical, Question };

    virtual ~Dialogs() = default;

    static QString defaultTitle() { return QStringLiteral("系統訊息"); }

    // A message with an OK button.
    virtual void message(const QString& text, const QString& title, Icon icon) = 0;
    // A Yes/No question; true for Yes.
    virtual bool question(const QString& text, const QString& title,
                          Icon icon = Icon::Question) = 0;
    // A line of text; nullopt when cancelled.
    virtual std::optional<QString> inputText(const QString& prompt, const QString& title,
                                             const QString& initial = QString()) = 0;
    // File pickers; an empty text when cancelled. `filter` uses Qt's form ("TSC (*.TSC)").
    virtual QString saveFileName(const QString& title, const QString& directory,
                                 const QString& filter) = 0;
    virtual QString openFileName(const QString& title, const QString& directory,
                                 const QString& filter) = 0;
    // Shows a written file in the desktop's text editor.
    virtual void openInEditor(const QString& path) = 0;

    void information(const QString& text, const QString& title = defaultTitle()) {
        message(text, title, Icon::Information);
    }
    void warning(const QString& text, const QString& title = defaultTitle()) {
        message(text, title, Icon::Warning);
    }
    void critical(const QString& text, const QString& title = defaultTitle()) {
        message(text, title, Icon::Critical);
    }
};
