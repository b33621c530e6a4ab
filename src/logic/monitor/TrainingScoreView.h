#pragma once

#include "logic/monitor/ScoreView.h"

#include <QStringList>

// The score side of the training view: the collected practice scores (`Temp_HomeScore`) that the
// grid `TDBGrid3` shows under the subject (`Combo8`) and class (`Combo4`) filters, the clearing
// of collected scores (`Command7`) and the checks before the training review (`Command5`).
class TrainingScoreView : public ScoreView {
    Q_OBJECT
public:
    TrainingScoreView(AppContext& context, Dialogs& dialogs, QObject* parent = nullptr);

    static QStringList subjectCaptions();
    static QString allClasses() { return QStringLiteral("所有班級"); }
    static int subjectIndexOf(const QString& code);

    QString className() const { return m_class; }

    // The teacher chose a subject: it becomes the current subject and the view shows all its
    // classes. Returns the entries of the class list: "所有班級", then every class that holds
    // scores of the subject.
    QStringList chooseSubject(int index);
    // The teacher chose a class ("所有班級" for all): the grid shows its scores.
    void chooseClass(const QString& className);

    // Deletes the collected scores of the shown subject and class, asking first when that takes
    // more than one class. True when scores were deleted.
    bool clearScores();
    // The checks of the review command: true when a subject and a class are chosen (otherwise
    // the teacher has been told).
    bool reviewCanStart();

private:
    // The Keyin condition of the subject, without "where"; empty for all subjects.
    QString keyinCondition() const;

    QString m_class = allClasses();
};
