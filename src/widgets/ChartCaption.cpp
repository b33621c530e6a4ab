/*
 * Places a heading label and a summary label by hand, stacked with 4 pixels between them, and
 * fixes the widget's height to their total. setTexts keeps the current fixed height unless the new
 * text needs more room or the heading appears or disappears. The constructor and resizeEvent
 * always fit the height exactly.
 */
#include "widgets/ChartCaption.h"

#include <QLabel>

#include <algorithm>

namespace {
constexpr int kSpacing = 4;
const QChar kWordJoiner(0x2060);
const QChar kNoBreakSpace(0x00a0);
const QChar kIdeographicSpace(0x3000);
} // namespace

QString ChartCaption::keptWhole(const QString& summary) {
    // Lines can break only at the ideographic spaces. Within a figure, spaces become no-break
    // spaces and a word joiner goes between each pair of characters.
    QStringList figures = summary.split(kIdeographicSpace);
    for (QString& figure : figures) {
        figure.replace(QLatin1Char(' '), kNoBreakSpace);
        QString joined;
        for (qsizetype i = 0; i < figure.size(); ++i) {
            // No joiner is placed before a low surrogate, so a surrogate pair stays whole. For
            // example, "最低 55" becomes 最, joiner, 低, joiner, no-break space, joiner, 5, joiner, 5.
            if (i > 0 && !figure.at(i).isLowSurrogate())
                joined += kWordJoiner;
            joined += figure.at(i);
        }
        figure = joined;
    }
    return figures.join(kIdeographicSpace);
}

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
    // Ignored width lets the layout decide the width instead of the text; the height is set only
    // through setFixedHeight in place.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    place(Height::Fit);
}

void ChartCaption::setTexts(const QString& heading, const QString& summary) {
    // A heading shown or taken away is a new caption, not new figures.
    const bool headingToggled = m_heading->isHidden() != heading.isEmpty();
    m_heading->setText(heading);
    m_heading->setVisible(!heading.isEmpty());
    m_summary->setText(keptWhole(summary));
    place(headingToggled ? Height::Fit : Height::KeepUnlessGrown);
}

void ChartCaption::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(Height::Fit);
}

void ChartCaption::place(Height height) {
    // The width is kept at 1 or more so heightForWidth gets a usable value before the widget has
    // been sized.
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
    // Example: if the height is fixed at 40 and the texts now need 34, it stays 40; if they need
    // 52, the height becomes 52.
    if (height == Height::KeepUnlessGrown && top <= minimumHeight() &&
        minimumHeight() == maximumHeight())
        return;
    // setFixedHeight is called only when the minimum or maximum differs from the needed height.
    if (top != minimumHeight() || top != maximumHeight())
        setFixedHeight(top);
}
