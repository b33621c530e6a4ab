#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class SeatBoard;

// The line above the student PC grid and the seat board: "已繳交 n / 應到 m" with a progress bar.
class HandInLine : public QWidget {
    Q_OBJECT
public:
    explicit HandInLine(QWidget* parent = nullptr);

    void showProgress(const SeatBoard& board);
    QString text() const;

private:
    QLabel* m_text;
    QProgressBar* m_bar;
};
