#pragma once

class Dialogs;
class Settings;

// The backups the console takes by itself into DIR/backups (setting backup/keep): on the first
// start of each day, and before the teacher's clearing of collected scores. A backup that fails
// is told to the teacher; start-up goes on regardless, a clearing only if the teacher says so.
class AutomaticBackups {
public:
    // At start-up, with the database open.
    static void daily(const Settings& settings, Dialogs& dialogs);
    // Just before collected scores are deleted: true when the deletion may go on.
    static bool beforeClearing(const Settings& settings, Dialogs& dialogs);
};
