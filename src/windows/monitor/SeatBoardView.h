#pragma once

#include "logic/monitor/SeatBoard.h"

#include <QWidget>

#include <functional>

class HandInLine;
class QLabel;
class QSpinBox;
class SeatBoardWidget;
class SeatLegend;
class SurvoraModel;
class Settings;

// The seat board tab of a monitoring view: the hand-in line and the row width over the board and
// its legend, with the view's score chart beside them. It follows the student PC list the grids
// show (so it repaints as often as they do, once per refresh period) and the view's roster size.
// A click on a seat selects or deselects its PCs in `Selected`, the grids' own selection.
class SeatBoardView : public QWidget {
    Q_OBJECT
public:
    // `roster`: the view's roster box as a number; `chart`: shown beside the board.
    SeatBoardView(SurvoraModel& pcs, std::function<int()> roster, Settings& settings,
                  QWidget* chart, QWidget* parent = nullptr);

    const SeatBoard& board() const { return m_board; }
    SeatBoardWidget* boardWidget() const { return m_widget; }

    // Reads the board again from the list's rows and the roster size.
    void refresh();
    // What the board says while no PC is listed.
    void setWaitingText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

signals:
    // The board was read again.
    void refreshed(const SeatBoard& board);
    // A click changed the selection marks of the student PC table.
    void selectionChanged();

private:
    void draw();
    void toggle(int index);
    void setColumns(int columns);
    void showNote();

    SurvoraModel& m_pcs;
    std::function<int()> m_roster;
    Settings& m_settings;
    SeatBoard m_board;
    QString m_waiting;
    HandInLine* m_line = nullptr;
    QSpinBox* m_columns = nullptr;
    QLabel* m_note = nullptr;
    SeatBoardWidget* m_widget = nullptr;
    SeatLegend* m_legend = nullptr;
    bool m_drawDue = false;
};
