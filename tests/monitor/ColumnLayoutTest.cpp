#include "monitor/ColumnLayout.h"

#include <gtest/gtest.h>

TEST(ColumnLayout, TheReviewLayoutAndItsConsoleVariants) {
    using Grid = ColumnLayout::Grid;
    const struct {
        Grid grid;
        const char* field;
        const char* subject;
        const char* caption; // nullptr: the field name stays
        int width;           // -1: the grid's default
        bool hidden;
    } cases[] = {
        {Grid::TestScores, "selected", "chn", "選取", 53, false},
        {Grid::TestScores, "Tno", "CHN", "試卷編號", 60, false},
        {Grid::TrainingScores, "Tno", "CHN", "試卷編號", 100, false},
        {Grid::TestScores, "Score", "CHN", "覆核成績", 60, false},
        // The console's copy has no practice caption for the total.
        {Grid::TrainingScores, "Score", "CHN", nullptr, 60, false},
        {Grid::TestScores, "Err", "eng", "覆核錯誤率", 73, true},
        {Grid::TestScores, "Err1", "ENG", "錯誤一", 60, true},
        {Grid::TestScores, "Err1", "NUM", "錯誤一", 60, false},
        {Grid::TestScores, "SubtractScore", "chn", "扣分標準", 60, false},
        {Grid::TestScores, "SubtractScore", "NUM", "扣分標準", 60, true},
        {Grid::TestScores, "ID", "CHN", "身分證統一編號", 86, false},
        {Grid::TrainingScores, "ID", "CHN", "身分證字號", 86, false},
        {Grid::TrainingScores, "Average", "CHN", "每分鐘字數", 60, false},
        {Grid::TrainingScores, "Average", "ENG", "成績", 60, false},
        {Grid::TrainingScores, "ClassNum", "CHN", "座號", 46, true},
        {Grid::TrainingScores, "Topic", "CHN", "測驗單元", 126, false},
        {Grid::TestScores, "Topic", "CHN", "技能類別", 160, false},
        {Grid::TrainingScores, "NO", "CHN", "序號", 40, false},
        {Grid::TestScores, "ErWords1", "CHN", "錯字一", -1, false},
        {Grid::TestScores, "Serial", "CHN", nullptr, -1, true},
        {Grid::TestScores, "Whatever", "CHN", nullptr, -1, false},
        // The review window's own grids.
        {Grid::ReviewPractice, "Score", "CHN", "總分", 60, false},
        {Grid::ReviewTest, "Score", "CHN", "覆核成績", 60, false},
        {Grid::ReviewTest, "ID", "CHN", "身分證字號", 86, false},
        {Grid::ReviewPractice, "Average", "CHN", "平均字數", 60, false},
        {Grid::ReviewPractice, "Average", "eng", "成績", 60, false},
        {Grid::ReviewPractice, "Tno", "CHN", "試卷編號", 100, false},
        {Grid::ReviewTest, "Topic", "CHN", "技能類別", 160, false},
        {Grid::ReviewPractice, "ErrPercen", "ENG", "錯誤率", 60, true},
        {Grid::ReviewPractice, "NO", "CHN", nullptr, -1, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.field);
        const ColumnLayout::Look look = ColumnLayout::look(
            testCase.grid, QLatin1String(testCase.field), QLatin1String(testCase.subject));
        if (testCase.caption)
            EXPECT_EQ(look.caption.value_or(QString()), QString::fromUtf8(testCase.caption));
        else
            EXPECT_FALSE(look.caption.has_value());
        EXPECT_EQ(look.width.value_or(-1), testCase.width);
        EXPECT_EQ(look.hidden, testCase.hidden);
    }
}
