#pragma once

#include <QObject>

class AppContext;
class Dialogs;
class SurvoraBackupModel;

// The seat-number correction of the test view: the copy of the student PC table shown in
// `TDB_SurvoraBackup`, where the teacher types the right seat numbers, and `Command2`
// ("資料更新"), which carries them into the student PC table and the collected test scores.
class SeatCorrection : public QObject {
    Q_OBJECT
public:
    SeatCorrection(const AppContext& context, Dialogs& dialogs, QObject* parent = nullptr);

    SurvoraBackupModel& model() { return *m_model; }

    // Copies the student PC table afresh and numbers the rows (`no` = 1, 2, ...) in the order of
    // `field` (seat number when empty or "Normal").
    void refresh(const QString& field = QStringLiteral("Normal"));
    // A click on a header: the copy is refreshed in the order of that column.
    void sortByColumn(int column);
    // Writes the corrections: for a row with a seat number and a score, the student PC row and
    // the collected score of that student (matched by score, error count and name) take the
    // seat number, the session and the class seat; for any other row, the student PC row of
    // that address and name takes the class seat.
    void apply();
    // The one writer of the copy's seats: row `number` takes `text` as its seat number
    // (`TestNum`, four digits) or its class seat (`ClassNum`, 1-3 digits). Throws
    // std::invalid_argument for anything else, SqlError when the statement fails.
    static void writeSeat(qint64 number, bool testNum, const QString& text);

signals:
    // The student PC table and the collected test scores may have changed.
    void tablesChanged();

private:
    const AppContext& m_context;
    Dialogs& m_dialogs;
    SurvoraBackupModel* m_model;
};
