#pragma once

#include "logic/review/ReviewModel.h"

#include <QList>
#include <QObject>

#include <array>
#include <functional>
#include <optional>
#include <utility>

class AppContext;
class Dialogs;

// What the review window `frm_stuScoreReCheck` does, without its widgets: the view of the
// collected scores of one subject (test or practice, as the collection mode says), ticking,
// select all, header sorting, the import of the ticked rows, the duplicate seat check and its
// processing. The window shows `model()` and `toolbar()` and forwards its commands here.
class ReviewCommands : public QObject {
    Q_OBJECT
public:
    // What the window supplies: the modal dialogs this logic opens.
    struct Hooks {
        // The review-target dialog; true when the teacher confirmed a target.
        std::function<bool()> askTarget;
        // The duplicate seat editor over the rows with these keys; returns when it closes.
        std::function<void(const QList<qint64>& rows)> editSeats;
    };

    // The state of the toolbar: buttons 1 select all, 2 import, 3 workbook, 4 TSC, 5 RPT.
    struct Toolbar {
        std::array<bool, 5> enabled{true, true, true, true, true};
        bool tscShown = true;
        bool rptShown = true;
        bool duplicatesOffered = true; // the menu command "重覆場次座號處理"
        QString selectAllCaption = selectAllText();
    };

    static QString selectAllText() { return QStringLiteral("全部選取"); }
    static QString clearAllText() { return QStringLiteral("全部取消選取"); }

    ReviewCommands(AppContext& context, Dialogs& dialogs, Hooks hooks, QObject* parent = nullptr);

    ReviewModel& model() { return m_model; }
    const Toolbar& toolbar() const { return m_toolbar; }
    bool testMode() const { return m_testMode; }
    QString subject() const { return m_subject; }
    QString title() const;

    // Ini: takes the collection mode, subject, session or class batch from the working values,
    // clears every tick of the table and reads the opening view.
    void open();
    // The reload command: the view read again in table order.
    void reload();
    // The window became active: the view follows a changed mode or subject, and is read again
    // when the duplicate seat editor saved changes.
    void activate();
    // Toolbar button 1.
    void toggleSelectAll();
    // Toolbar button 2, "覆核已選取成績".
    void importTicked();
    // IsHaveSameFiled: true (after telling the teacher and unticking every row) when two shown
    // rows share a seat number, or a row's seat number is none (firstFaultySeat): importing
    // either would file a score under the wrong seat.
    bool hasDuplicateSeat();
    // The first seat number of `seats` that occurs more than once (compared as exact texts),
    // with how often it occurs.
    static std::optional<std::pair<QString, int>> firstRepeatedSeat(const QStringList& seats);
    // The first seat number that is not one (four digits: a two-digit session and a seat from
    // 01), with how many rows hold it; an empty text stands for a row without a seat number.
    static std::optional<std::pair<QString, int>> firstFaultySeat(const QStringList& seats);
    static QString faultySeatMessage(const QString& seat, int count);
    // What the teacher is told about a repeated seat number before an import.
    static QString duplicateSeatMessage(const QString& seat, int count);
    // Where the duplicates file of an import under `label` (the review session of a test, the
    // batch label of practice) was saved; `fromConsole`: in the monitoring console's words.
    static QString duplicatesSavedMessage(bool testMode, const QString& label, const QString& path,
                                          bool fromConsole = false);
    // The menu command "重覆場次座號處理".
    void processDuplicateSeats();
    // A click on a column header.
    void sortByColumn(int column);
    // Every row of the view read (the first screen's rows come first); false, after telling
    // the teacher, when that failed.
    bool readAll();
    // An export wrote its file and cleared every tick of the table: the view is read again.
    void exported();
    // The window closes: no row of either table stays ticked.
    void close();

signals:
    // The rows or their order changed: the grid lays its columns out again.
    void viewChanged();
    void toolbarChanged();
    void titleChanged(const QString& title);
    // The reload command resets the date picker to today.
    void dateReset();

private:
    // GetTableData: the test view read again after duplicate processing.
    void reread();
    void read(const ReviewQuery& query, const QString& command);
    QString scope() const;
    void setSelectAllCaption(const QString& caption);
    // Logs a failed command and tells the teacher `message`.
    void fail(const QString& command, const QString& message);
    // Importsub over the ticked rows and its report; true when the import landed.
    bool importRows(const ReviewQuery& rows);

    AppContext& m_context;
    Dialogs& m_dialogs;
    Hooks m_hooks;
    ReviewModel m_model;
    Toolbar m_toolbar;
    bool m_opened = false;
    bool m_testMode = true;
    // Started from the monitoring console: its import's words, no editor.
    bool m_fromConsole = false;
    QString m_subject;
};
