#pragma once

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
class SurvoraModel;
class TeacherCommands;
class TrainingScoreView;

// The training view of the monitoring window: its command bar over the tab set `XTab2`, with the
// student PCs (`TDBGrid5`, the roster box `Combo6`, `Command12` refresh) above the collected
// practice scores (`TDBGrid3`, with the subject `Combo8` and class `Combo4` filters, `Command5`
// review, `Command7` clearing), the hand-in line and the score chart; the seat board tab draws the
// room with the same chart beside it.
class TrainingView : public QWidget {
    Q_OBJECT
public:
    TrainingView(AppContext& context, Dialogs& dialogs, TeacherCommands& commands,
                 SurvoraModel& pcModel, QWidget* parent = nullptr);

    CommandBar* commandBar() const { return m_bar; }
    QTableView* pcGrid() const { return m_pcGrid; }
    TrainingScoreView& scores() { return *m_scores; }
    QTabWidget* tabs() const { return m_tabs; }
    SeatBoardView* seatBoard() const { return m_board; }
    ScoreChart* chart() const { return m_chart; }
    // What the empty student PC grid and the seat board say while no PC is listed.
    void setWaitingText(const QString& text);

    // The view becomes the shown one: the filters run again (the first time from the subject and
    // class of the collection setup).
    void activate();
    void refreshScores();
    // The same with the scores read elsewhere (see ScoreView::refreshQueries).
    void takeScoreRefresh(const QList<SqlReader::Query>& queries, const QList<SqlRows>& rows);
    // The number of students in the roster box `Combo6` (0 for none).
    int rosterSize() const;

signals:
    // The teacher asked to read the student PC table again.
    void studentTableChanged();
    // The review command passed its checks: the review window takes over.
    void reviewRequested();

private:
    QWidget* buildPcPane(SurvoraModel& pcModel);
    QWidget* buildScorePane();
    void startReview();
    QString chartTitle() const;
    ScoreChart* makeChart();

    AppContext& m_context;
    Dialogs& m_dialogs;
    TrainingScoreView* m_scores;
    bool m_activated = false;

    CommandBar* m_bar = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableView* m_pcGrid = nullptr;
    QTableView* m_scoreGrid = nullptr;
    QComboBox* m_subject = nullptr;
    QComboBox* m_class = nullptr;
    QComboBox* m_roster6 = nullptr;
    QPushButton* m_clear = nullptr;
    HandInLine* m_handIn = nullptr;
    GridHint* m_hint = nullptr;
    ScoreChart* m_chart = nullptr;
    SeatBoardView* m_board = nullptr;
};
