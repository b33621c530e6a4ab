#pragma once

#include <QObject>
#include <QString>

class QAbstractItemView;

// A line of text in the middle of a grid that has no rows ("等待學生電腦連線…"), so an empty grid
// says why it is empty.
class GridHint : public QObject {
    Q_OBJECT
public:
    explicit GridHint(QAbstractItemView* grid);

    void setText(const QString& text);
    QString text() const { return m_text; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* m_grid;
    QString m_text;
};
