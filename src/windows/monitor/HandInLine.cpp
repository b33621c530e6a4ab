#include "windows/monitor/HandInLine.h"

#include "logic/monitor/SeatBoard.h"
#include "widgets/CachedProgressBar.h"
#include "widgets/SteadyLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

HandInLine::HandInLine(QWidget* parent)
    : QWidget(parent), m_text(new QLabel(this)), m_bar(new CachedProgressBar(this)) {
    setObjectName(QStringLiteral("HandInLine"));
    m_text->setObjectName(QStringLiteral("lblHandInProgress"));
    m_bar->setObjectName(QStringLiteral("prgHandIn"));
    QFont bold = m_text->font();
    bold.setBold(true);
    m_text->setFont(bold);
    // Counts of up to four digits leave the bar where it is: a bar of another width is drawn
    // anew, in the middle of the refresh that brought the PCs in.
    steadylabel::reserve(m_text, SeatBoard::progressText(9999, 9999));
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(14);
    m_bar->setMinimumWidth(160);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    layout->addWidget(m_bar, 1);
}

void HandInLine::showProgress(const SeatBoard& board) {
    steadylabel::setText(m_text, board.progressText());
    // More hand-ins than expected (a roster set too small) fill the bar, no more.
    const int maximum = std::max(1, board.expected());
    const int value = std::min(board.handedIn(), maximum);
    if (m_bar->maximum() == maximum && m_bar->value() == value)
        return;
    // A progress bar draws a new value at once, and with it every part of the window waiting to be
    // drawn, in the middle of a refresh; it is drawn with the rest of the window instead.
    m_bar->setUpdatesEnabled(false);
    m_bar->setRange(0, maximum);
    m_bar->setValue(value);
    m_bar->setUpdatesEnabled(true);
}

QString HandInLine::text() const {
    return m_text->text();
}
