#pragma once

#include <QPixmap>
#include <QProgressBar>
#include <QString>

// A progress bar drawn from two pictures the style draws once per size and look: the bar empty
// and the bar full, the full one shown up to the value. Fusion draws a bar with anti-aliased
// rounded shapes and gradients, which Qt fills on its pool of painting threads, waking them for a
// few dozen pixels at a time: about a millisecond a drawing on a busy two-core machine, for a bar
// that changes at every refresh while PCs hand in. A bar with its text shown, or a busy one, is
// drawn by the style as usual.
class CachedProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit CachedProgressBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPixmap m_empty;
    QPixmap m_full;
    QString m_key;
};
