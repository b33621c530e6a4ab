#pragma once

#include "logic/monitor/RosterCommands.h"

#include "store/SqlReader.h"

#include <QWidget>

class AppContext;
class CommandBar;
class GridHint;
class HandInLine;
class ScoreChart;
class SeatBoardView;
class Dialogs;
class QComboBox;
class QPushButton;
class QTableView;
class QTabWidget;
class SeatCorrection;
class StudentListPresenter;
class SurvoraModel;
class TeacherCommands;
class TestScoreView;

// The test view of the monitoring window: its command bar over the tab set `XTab1`. The first
// tab shows the student PCs (`TDBGrid1`, with the roster box `Combo5`, `Command1` "確定",
// `Command3` absent seats, `Command10` printing, `Command11` refresh) above the collected test
// scores (`TDBGrid2`, with the subject `Combo7` and session `Combo1` filters, `Command4`
// duplicates, `Command6` clearing); the second tab is the seat-number correction
// (`TDB_SurvoraBackup`, `Command2`), the third the seat board. A line above the student PC grid
// counts the hand-ins, a chart beside the score grid shows the scores' distribution, and the seat
// board tab draws the room with the same chart beside it.
class TestView : public QWidget {
    Q_OBJECT
public:
    TestView(AppContext& context, Dialogs& dialogs, TeacherCommands& commands,
             SurvoraModel& pcModel, StudentListPresenter& lists, QWidget* parent = nullptr);

    CommandBar* commandBar() const { return m_bar; }
    QTableView* pcGrid() const { return m_pcGrid; }
    TestScoreView& scores() { return *m_scores; }
    QTabWidget* tabs() const { return m_tabs; }
    SeatBoardView* seatBoard() const { return m_board; }
    ScoreChart* chart() const { return m_chart; }
    // What the empty student PC grid and the seat board say while no PC is listed.
    void setWaitingText(const QString& text);

    // The view becomes the shown one: the filters run again (the first time from the subject and
    // session of the collection setup).
    void activate();
    // Reads the collected scores again when new ones arrived.
    void refreshScores();
    // The same with the scores read elsewhere (see ScoreView::refreshQueries).
    void takeScoreRefresh(const QList<SqlReader::Query>& queries, const QList<SqlRows>& rows);
    // Prints the student PC table through the print dialog.
    void printReport();
    // The expected number of students in the roster box `Combo5` (0 for none).
    int rosterSize() const;
    // Writes `students` into the roster box, as the teacher would type it.
    void setRosterSize(int students);

signals:
    // The view changed the student PC table, or the teacher asked to read it again.
    void studentTableChanged();

private:
    QWidget* buildPcPane();
    QWidget* buildScorePane();
    QWidget* buildCorrectionTab();
    QString chartTitle() const;
    ScoreChart* makeChart();

    AppContext& m_context;
    Dialogs& m_dialogs;
    SurvoraModel& m_pcModel;
    TestScoreView* m_scores;
    SeatCorrection* m_correction;
    RosterCommands m_roster;
    bool m_activated = false;

    CommandBar* m_bar = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableView* m_pcGrid = nullptr;
    QTableView* m_scoreGrid = nullptr;
    QTableView* m_backupGrid = nullptr;
    QComboBox* m_subject = nullptr;
    QComboBox* m_session = nullptr;
    QComboBox* m_roster5 = nullptr;
    QPushButton* m_duplicates = nullptr;
    QPushButton* m_clear = nullptr;
    HandInLine* m_handIn = nullptr;
    GridHint* m_hint = nullptr;
    ScoreChart* m_chart = nullptr;
    SeatBoardView* m_board = nullptr;
};
