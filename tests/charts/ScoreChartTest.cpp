/*
 * Tests ScoreChart with ScriptedDialogs answering its file and question dialogs. The cases cover
 * the heading and figures shown in labels, a 1200 by 800 picture with drawn bars, and saving with
 * an added suffix. They also cover asking before overwriting, cancelling, an unwritable folder,
 * and ChartCaption keeping each figure whole when the line wraps. classScores supplies the same
 * thirty test scores to every case.
 */
#include "widgets/ScoreChart.h"
#include "ScriptedDialogs.h"
#include "widgets/ChartCaption.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {
ScoreDistribution classScores() {
    return ScoreDistribution(ScoreDistribution::Kind::TestScore,
                             {66, 60, 73, 66,  84, 87, 88, 92, 79, 92, 77, 82, 97, 95, 85,
                              87, 70, 85, 100, 70, 98, 89, 66, 70, 77, 65, 70, 75, 83, 72});
}
} // namespace

class ScoreChartTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // ScriptedDialogs hands out queued fileNames and answers in order, and records each dialog in
    // shown, with last() giving the latest.
    ScriptedDialogs dialogs;
};

TEST_F(ScoreChartTest, ShowsTheHeadingAndTheFiguresAndDrawsThemIntoAPicture) {
    ScoreChart chart(dialogs, folder.path());
    chart.resize(420, 480);
    chart.showDistribution(QStringLiteral("中文輸入　場次 01"), classScores());
    EXPECT_EQ(chart.findChild<QLabel*>(QStringLiteral("lblChartTitle"))->text(),
              QStringLiteral("中文輸入　場次 01"));
    EXPECT_EQ(chart.findChild<QLabel*>(QStringLiteral("lblChartSummary"))->text(),
              ChartCaption::keptWhole(classScores().summary()));

    const QImage picture = chart.picture();
    ASSERT_FALSE(picture.isNull());
    // The picture has this fixed size whatever the widget's 420 by 480.
    EXPECT_EQ(picture.size(), QSize(1200, 800));
    // The bars are drawn: the picture holds the bar colour, not only white and text.
    int barPixels = 0;
    // Sampling every fourth pixel both ways checks a sixteenth of the picture, so more than 500
    // hits means roughly 8000 bar pixels.
    for (int y = 0; y < picture.height(); y += 4) {
        for (int x = 0; x < picture.width(); x += 4)
            barPixels += picture.pixelColor(x, y) == QColor(0x2b, 0x6c, 0xb0) ? 1 : 0;
    }
    EXPECT_GT(barPixels, 500);
    // The picture is also kept in SM_SCREENSHOT_DIR for viewing; that save is not checked.
    QDir().mkpath(QStringLiteral(SM_SCREENSHOT_DIR));
    picture.save(
        QDir(QStringLiteral(SM_SCREENSHOT_DIR)).filePath(QStringLiteral("score-chart.png")));
}

TEST_F(ScoreChartTest, SaveAsWritesAPngAndAsksBeforeReplacingOne) {
    ScoreChart chart(dialogs, folder.path());
    chart.showDistribution(QStringLiteral("中文輸入　所有場次"), classScores());
    const QString path = folder.filePath(QStringLiteral("分布.png"));

    // The suffix is added when the teacher leaves it out.
    dialogs.fileNames.enqueue(folder.filePath(QStringLiteral("分布")));
    ASSERT_TRUE(chart.saveAs());
    EXPECT_FALSE(QImage(path).isNull());
    EXPECT_EQ(QImage(path).size(), QSize(1200, 800));

    // Emptying the file makes it visible, as size 0, when the file is left untouched.
    QFile::resize(path, 0);
    dialogs.fileNames.enqueue(path);
    // Refusing the overwrite question makes saveAs return false and leaves the file at 0 bytes.
    dialogs.answers.enqueue(false);
    EXPECT_FALSE(chart.saveAs());
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(dialogs.last().kind, QStringLiteral("question"));

    dialogs.fileNames.enqueue(path);
    // Agreeing replaces the empty file with a readable PNG.
    dialogs.answers.enqueue(true);
    EXPECT_TRUE(chart.saveAs());
    EXPECT_FALSE(QImage(path).isNull());

    // Cancelled: nothing written, nothing said.
    dialogs.clear();
    // An empty name is how a cancelled file dialog answers. Only that dialog is recorded, with no
    // message after it.
    dialogs.fileNames.enqueue(QString());
    EXPECT_FALSE(chart.saveAs());
    EXPECT_EQ(dialogs.shown.size(), 1);
}

TEST_F(ScoreChartTest, AFolderThatCannotBeWrittenIsReported) {
    ScoreChart chart(dialogs, folder.path());
    chart.showDistribution(QString(), classScores());
    // Saving into a folder that does not exist fails with a warning that names the file.
    EXPECT_FALSE(chart.saveTo(folder.filePath(QStringLiteral("no-such-folder/分布.png"))));
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("分布.png")));
}

// However narrow the chart, a line of its figures breaks only between two figures: a label is
// never parted from its value, nor a label in two.
TEST_F(ScoreChartTest, TheFiguresBreakOnlyBetweenFigures) {
    // keptWhole binds each label to its value with no-break spaces and U+2060 word joiners.
    // Undoing both must give back the summary exactly.
    const QString shown = ChartCaption::keptWhole(classScores().summary());
    QString plain = shown;
    plain.remove(QChar(0x2060));
    plain.replace(QChar(0x00a0), QLatin1Char(' '));
    EXPECT_EQ(plain, classScores().summary()) << "only the line breaks change";

    const QStringList labels{QStringLiteral("人數"), QStringLiteral("平均"),
                             QStringLiteral("中位數"), QStringLiteral("最高"),
                             QStringLiteral("最低")};
    QLabel label;
    // At every width from 60 to 420 in steps of 20, each wrapped line, with joiners and
    // ideographic spaces removed, must start with a label. A break inside a figure would start a
    // line with a value or half a label.
    for (int width = 60; width <= 420; width += 20) {
        SCOPED_TRACE(width);
        QTextLayout layout(shown, label.font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString text = shown.mid(line.textStart(), line.textLength()).trimmed();
            text.remove(QChar(0x2060));
            text.remove(QChar(0x3000));
            bool startsWithLabel = false;
            for (const QString& name : labels)
                startsWithLabel = startsWithLabel || text.startsWith(name);
            EXPECT_TRUE(startsWithLabel) << text.toStdString();
        }
        layout.endLayout();
    }
}
