#pragma once

#include <QObject>
#include <QStringList>

class AppContext;
class Dialogs;
class ScoreViewModel;

// The score side of the training view: the collected practice scores (`Temp_HomeScore`) that the
// grid `TDBGrid3` shows under the subject (`Combo8`) and class (`Combo4`) filters, the clearing
// of collected scores (`Command7`) and the checks before the training review (`Command5`).
class TrainingScoreView : public QObject {
    Q_OBJECT
public:
    TrainingScoreView(AppContext& context, Dialogs& dialogs, QObject* parent = nullptr);

    static QStringList subjectCaptions();
    static QString allClasses() { return QStringLiteral("所有班級"); }
    static int subjectIndexOf(const QString& code);

    ScoreViewModel& model() { return *m_model; }
    int subjectIndex() const { return m_subject; }
    QString className() const { return m_class; }

    // The teacher chose a subject: it becomes the current subject and the view shows all its
    // classes. Returns the entries of the class list: "所有班級", then every class that holds
    // scores of the subject.
    QStringList chooseSubject(int index);
    // The teacher chose a class ("所有班級" for all): the grid shows its scores.
    void chooseClass(const QString& className);
    // Reads the shown scores again, filter and sort kept; with `onlyIfChanged`, only when the
    // collected scores changed since the last reading.
    void refresh(bool onlyIfChanged = false);

    // Deletes the collected scores of the shown subject and class, asking first when that takes
    // more than one class. True when scores were deleted.
    bool clearScores();
    // The checks of the review command: true when a subject and a class are chosen (otherwise
    // the teacher has been told).
    bool reviewCanStart();

signals:
    void inputMethodButtonEnabled(bool enabled);
    void selectionCaptionReset();
    // Whether the clearing has rows to work on.
    void scoreCommandsEnabled(bool enabled);

private:
    // The Keyin condition of the subject, without "where"; empty for all subjects.
    QString keyinCondition() const;

    AppContext& m_context;
    Dialogs& m_dialogs;
    ScoreViewModel* m_model;
    int m_subject = 0;
    QString m_class = allClasses();
};
