#pragma once

#include "logic/review/ReviewModel.h"

#include <QDialog>
#include <QList>

class Dialogs;
class QTableView;
struct ReviewSelection;

// frm_stuScoreRecheckEdit ("重覆場次編輯"): the collected test scores that share a seat number,
// whose seat numbers the teacher corrects in the grid (digits only; every other column is
// locked). Each edit is written at once. "修改確定" closes the window and asks the review
// window to read its view again, as does closing it after an edit.
class SeatEditWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the rows of Temp_TestScore_Collection with these keys.
    SeatEditWindow(ReviewSelection& review, Dialogs& dialogs, const QList<qint64>& rows,
                   QWidget* parent = nullptr);

    ReviewModel& model() { return m_model; }
    QTableView* grid() const { return m_grid; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    ReviewSelection& m_review;
    ReviewModel m_model;
    QTableView* m_grid = nullptr;
    bool m_edited = false;
};

// Shows the seat editor modally over `parent` with the window title `title`.
void editSeats(ReviewSelection& review, Dialogs& dialogs, const QList<qint64>& rows,
               const QString& title, QWidget* parent);
