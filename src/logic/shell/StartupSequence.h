#pragma once

#include <QString>

#include <memory>

class AppContext;
class Dialogs;
class SingleInstance;

// What the console does before its main window appears: refuse a second copy, set the user,
// load the settings, open the database, take the day's first backup and read the school
// identity. Every refusal is shown
// through Dialogs, written to the error log, and ends the start-up with an exit code; nothing
// here throws or crashes on a bad file. The object keeps the single-instance lock, so it lives as
// long as the run. GUI thread.
class StartupSequence {
public:
    StartupSequence(AppContext& context, Dialogs& dialogs);
    ~StartupSequence();

    // 0 when the console may start; otherwise the message has been shown and this is the exit
    // code to end with.
    int run(const QString& dataDir);

    // Creates a fresh database in `dataDir` for --init-db, and the settings file with every key
    // commented when the folder has none. Returns the exit code; `report` gets the lines to print
    // (where the database and the settings file were created, or why not).
    static int initDatabase(const QString& dataDir, QString* report);

    // After a refusal: one line for the terminal that names the path or port and the fix (the
    // dialog's text stays the teacher's).
    const QString& failureLine() const { return m_failureLine; }

    static QString duplicateMessage();
    static QString duplicateTitle();

private:
    bool start(const QString& dataDir);
    bool holdInstanceLock(const QString& dataDir);
    bool loadSettings(const QString& dataDir);
    bool openDatabase(const QString& dataDir);
    void readSchoolIdentity();

    AppContext& m_context;
    Dialogs& m_dialogs;
    std::unique_ptr<SingleInstance> m_instance;
    QString m_failureLine;
};
