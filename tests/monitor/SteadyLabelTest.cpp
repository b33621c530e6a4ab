#include "widgets/SteadyLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <gtest/gtest.h>

// A label reserved for its widest text keeps its size, and what sits beside it stays where it is,
// while the texts grow up to that width; a wider text still gets the room it needs.
TEST(SteadyLabel, AReservedLabelKeepsItsSizeUpToTheWidestText) {
    QWidget line;
    auto* label = new QLabel;
    auto* bar = new QProgressBar;
    auto* layout = new QHBoxLayout(&line);
    layout->addWidget(label);
    layout->addWidget(bar, 1);
    line.resize(600, 40);
    steadylabel::reserve(label, QStringLiteral("已繳交 9999 / 應到 9999"));
    layout->activate();
    const QSize reserved = label->size();
    const int barWidth = bar->width();
    for (const QString& text :
         {QStringLiteral("已繳交 0 / 應到 0"), QStringLiteral("已繳交 12 / 應到 1000"),
          QStringLiteral("已繳交 9999 / 應到 9999")}) {
        SCOPED_TRACE(text.toStdString());
        steadylabel::setText(label, text);
        layout->activate();
        EXPECT_EQ(label->size(), reserved);
        EXPECT_EQ(bar->width(), barWidth);
        EXPECT_EQ(label->text(), text);
    }
    steadylabel::setText(label, QStringLiteral("已繳交 99999 / 應到 99999"));
    layout->activate();
    EXPECT_GE(label->width(), label->sizeHint().width());
    EXPECT_LT(bar->width(), barWidth);
}
