#pragma once

#include "logic/monitor/ScoreView.h"

#include <QStringList>

// The score side of the test view: the collected test scores (`Temp_TestScore_Collection`) that
// the grid `TDBGrid2` shows under the subject (`Combo7`) and session (`Combo1`) filters, the
// clearing of collected scores (`Command6`) and the duplicate seat-number check (`Command4`).
class TestScoreView : public ScoreView {
    Q_OBJECT
public:
    TestScoreView(AppContext& context, Dialogs& dialogs, QObject* parent = nullptr);

    // The entries of the subject list, by index.
    static QStringList subjectCaptions();
    static QString allSessions() { return QStringLiteral("所有場次"); }
    // The subject index of a subject code (any letter case); 0 for none.
    static int subjectIndexOf(const QString& code);

    QString session() const { return m_session; }

    // The teacher chose a subject: it becomes the current subject, and the view shows all its
    // sessions. Returns the entries of the session list: "所有場次", then every session that
    // holds scores of the subject.
    QStringList chooseSubject(int index);
    // The teacher chose a session ("所有場次" for all): the grid shows its scores.
    void chooseSession(const QString& session);

    // Deletes the collected scores of the shown subject and session, asking first when that
    // takes more than one session. True when scores were deleted.
    bool clearScores();
    // Tells how many shown scores share their seat number with another, then hands those rows
    // (their keys) to the duplicate seat editor.
    void findDuplicates();

signals:
    void duplicateSeatsFound(const QList<qint64>& rows);

private:
    QString subjectCode() const;

    QString m_session = allSessions();
};
