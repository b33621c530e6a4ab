#pragma once

#include "logic/oa/PaperKinds.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class Dialogs;

// The state and commands of the composition window (frm_OA_GRP): the kind, the source and
// paper lists, the six score boxes, the paper number, and "開始組題" with every check and
// message. The window only mirrors this state after each `changed()`.
class PaperComposer : public QObject {
    Q_OBJECT
public:
    static constexpr int kScoreBoxes = 6;

    explicit PaperComposer(Dialogs& dialogs, QObject* parent = nullptr);

    // Access, its catalogue and its prefix: what the window shows when it opens.
    void open();

    const PaperKind& kind() const { return *m_kind; }
    const QStringList& source() const { return m_source; }
    const QStringList& paper() const { return m_paper; }
    const QStringList& scores() const { return m_scores; }
    const QString& paperNumber() const { return m_paperNumber; }
    // Boxes 1-4 are always shown; 5 and 6 as the kind and the paper's size decide.
    bool isScoreBoxShown(int box) const;
    // The running total of the boxes in use, e.g. "應配分數／已配分數    100／60".
    QString totalCaption() const;
    int total() const { return m_total; }

    // Lists the catalogue entries whose question number starts with `prefix`. An empty list is
    // reported; the window stays usable.
    void GetAPDetial(const QString& prefix);
    // Adds up the score boxes in use: those the kind uses that are shown.
    void CountScore();

    // Kind buttons 1-4: a new, empty paper of that kind.
    void chooseKind(const PaperKind& kind);
    // Moves the chosen source entries (rows of the source list) into the paper, within the limit.
    void moveIn(const QList<int>& sourceRows);
    // Moves the chosen paper entries back to the end of the source list.
    void moveOut(const QList<int>& paperRows);

    // A score box typed into (box 0-5); only its digits are kept.
    void setScore(int box, const QString& text);
    void setPaperNumber(const QString& text);
    // Score boxes take digits and Backspace; other typed characters are dropped.
    static bool acceptsScoreKey(int key, const QString& text);
    // The paper-number box takes every key; one that is no letter, digit, Backspace or Enter is
    // met with a message first.
    void paperNumberKey(int key, const QString& text);

    // "開始組題": true when the paper was stored; the window then starts a new paper.
    bool compose();

    // "匯入題目清單…": loads a catalogue file the teacher picks and lists the kind's entries anew.
    void importCatalogue();

    // The clock AddDate is read from; the system clock unless a test sets another.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

signals:
    void changed();

private:
    void resetPaper();
    void showBoxesForKind();

    Dialogs& m_dialogs;
    const PaperKind* m_kind;
    QStringList m_source;
    QStringList m_paper;
    QStringList m_scores;
    QString m_paperNumber;
    bool m_show5 = false;
    bool m_show6 = false;
    int m_total = 0;
    bool m_counted = false; // the total has been counted since the window opened
    std::function<QDateTime()> m_clock;
};
