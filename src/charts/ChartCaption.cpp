/*
 * Stacks an optional bold heading above a wrapped summary, placing both labels by hand across the
 * widget's full width and fixing the widget's height to what they need. setTexts and resizeEvent
 * both end in place. A new text alone keeps an existing fixed height that is still tall enough, so
 * figures that shrink do not make the caption jump. A resize, or a heading that appears or goes,
 * fits the height exactly.
 */
#include "ChartCaption.h"

#include <QLabel>

#include <algorithm>

namespace {
constexpr int kSpacing = 4;
} // namespace

ChartCaption::ChartCaption(QWidget* parent)
    : QWidget(parent), m_heading(new QLabel(this)), m_summary(new QLabel(this)) {
    setObjectName(QStringLiteral("ChartCaption"));
    m_heading->setObjectName(QStringLiteral("lblChartTitle"));
    m_summary->setObjectName(QStringLiteral("lblChartSummary"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    for (QLabel* label : {m_heading, m_summary})
        label->setWordWrap(true);
    // Any width the parent gives is accepted, because place sets the height itself with
    // setFixedHeight.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    place(Height::Fit);
}

void ChartCaption::setTexts(const QString& heading, const QString& summary) {
    // A heading shown or taken away is a new caption, not new figures.
    const bool headingToggled = m_heading->isHidden() != heading.isEmpty();
    m_heading->setText(heading);
    m_heading->setVisible(!heading.isEmpty());
    m_summary->setText(summary);
    place(headingToggled ? Height::Fit : Height::KeepUnlessGrown);
}

void ChartCaption::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(Height::Fit);
}

void ChartCaption::place(Height height) {
    // A width of at least 1 gives heightForWidth a usable width before the first layout.
    const int width = std::max(1, this->width());
    int top = 0;
    if (!m_heading->isHidden()) {
        const int headingHeight = m_heading->heightForWidth(width);
        m_heading->setGeometry(0, top, width, headingHeight);
        top += headingHeight + kSpacing;
    }
    const int summaryHeight = m_summary->heightForWidth(width);
    m_summary->setGeometry(0, top, width, summaryHeight);
    top += summaryHeight;
    // A fixed height of 40 is kept when the new texts need 34, but it grows when they need 52.
    if (height == Height::KeepUnlessGrown && top <= minimumHeight() &&
        minimumHeight() == maximumHeight())
        return;
    // The height is set only when it differs, so an unchanged caption asks for no new layout.
    if (top != minimumHeight() || top != maximumHeight())
        setFixedHeight(top);
}
