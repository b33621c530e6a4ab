/*
 * Checks ColumnLayout::look, which takes a grid, a field name and a subject code and returns a
 * Look holding an optional caption, an optional pixel width and a hidden flag. Each test loops
 * over all four grids and uses SCOPED_TRACE so a failure names the grid's integer value and the
 * field. The rules pinned down are these: error columns are hidden for English, the deduction
 * column shows only for Chinese, and captions vary between test and practice grids and between
 * console and review copies. Field names match in any case, and widths are twips turned into
 * pixels.
 */
#include "grids/ColumnLayout.h"

#include <gtest/gtest.h>

namespace {
using Grid = ColumnLayout::Grid;
// Every looping test covers only the grids listed here, so a grid missing from this list goes
// unchecked.
const Grid kGrids[] = {Grid::TestScores, Grid::TrainingScores, Grid::ReviewTest,
                       Grid::ReviewPractice};

// The subject defaults to "CHN", so checks that leave it out see the Chinese layout.
ColumnLayout::Look look(Grid grid, const char* field, const char* subject = "CHN") {
    return ColumnLayout::look(grid, QLatin1String(field), QLatin1String(subject));
}

QString caption(Grid grid, const char* field, const char* subject = "CHN") {
    // An absent caption becomes "(none)" so EXPECT_EQ compares plain strings and prints something
    // readable on failure; two absent captions still compare equal.
    return look(grid, field, subject).caption.value_or(QStringLiteral("(none)"));
}

// TestScores and ReviewTest are the test grids and the other two are practice grids; the result
// picks the expected caption and width.
bool isTest(Grid grid) {
    return grid == Grid::TestScores || grid == Grid::ReviewTest;
}
} // namespace

TEST(ColumnLayout, ErrorColumnsAreHiddenForEnglishOnlyAndTheDeductionShownForChineseOnly) {
    for (const Grid grid : kGrids) {
        SCOPED_TRACE(static_cast<int>(grid));
        for (const char* field : {"Err1", "Err2", "Err", "ErrPercen"}) {
            SCOPED_TRACE(field);
            // Both cases of the English code hide the columns, while NUM and JPN stand in for any
            // other subject.
            for (const char* english : {"ENG", "eng"})
                EXPECT_TRUE(look(grid, field, english).hidden);
            for (const char* other : {"CHN", "NUM", "JPN"})
                EXPECT_FALSE(look(grid, field, other).hidden);
        }
        for (const char* subject : {"chn", "CHN"})
            EXPECT_FALSE(look(grid, "SubtractScore", subject).hidden);
        for (const char* subject : {"ENG", "NUM", "JPN"})
            EXPECT_TRUE(look(grid, "SubtractScore", subject).hidden);
    }
}

TEST(ColumnLayout, CaptionsAndWidthsFollowTheCollectionMode) {
    for (const Grid grid : kGrids) {
        SCOPED_TRACE(static_cast<int>(grid));
        EXPECT_EQ(caption(grid, "Topic"),
                  isTest(grid) ? QStringLiteral("技能類別") : QStringLiteral("測驗單元"));
        // A practice paper number is longer than a test's.
        const ColumnLayout::Look tno = look(grid, "Tno");
        // The expected width goes through pixels rather than a literal, so this holds whatever
        // rounding pixels uses.
        EXPECT_EQ(tno.width.value_or(0), ColumnLayout::pixels(isTest(grid) ? 900 : 1500));
        if (isTest(grid)) {
            EXPECT_EQ(caption(grid, "Score"), QStringLiteral("覆核成績"));
        }
    }
    // Only the review window's practice grid captions Score, while the test grids caption it on
    // each loop pass above.
    EXPECT_EQ(caption(Grid::ReviewPractice, "Score"), QStringLiteral("總分"));
    // The console's practice copy leaves the total uncaptioned.
    EXPECT_FALSE(look(Grid::TrainingScores, "Score").caption.has_value());
}

TEST(ColumnLayout, TheConsoleCopiesDifferFromTheReviewWindowWhereTheyShould) {
    for (const Grid grid : kGrids) {
        SCOPED_TRACE(static_cast<int>(grid));
        // TestScores and TrainingScores are the console copies, and ReviewTest and ReviewPractice
        // are the review window's.
        const bool console = grid == Grid::TestScores || grid == Grid::TrainingScores;
        EXPECT_EQ(caption(grid, "Average"),
                  console ? QStringLiteral("每分鐘字數") : QStringLiteral("平均字數"));
        // For English, Average has the same caption in all four grids, whichever copy it is.
        EXPECT_EQ(caption(grid, "Average", "ENG"), QStringLiteral("成績"));
        EXPECT_EQ(caption(grid, "ID"), grid == Grid::TestScores ? QStringLiteral("身分證統一編號")
                                                                : QStringLiteral("身分證字號"));
        // NO gets a caption only in TrainingScores.
        EXPECT_EQ(look(grid, "NO").caption.has_value(), grid == Grid::TrainingScores);
    }
}

TEST(ColumnLayout, FieldsMatchInAnyCaseAndUnknownOnesStayAsTheyAre) {
    for (const Grid grid : kGrids) {
        SCOPED_TRACE(static_cast<int>(grid));
        // This compares two lookups, so it also passes if neither case finds a caption.
        EXPECT_EQ(caption(grid, "stuname"), caption(grid, "STUNAME"));
        EXPECT_EQ(look(grid, "uploadday").width, look(grid, "UploadDay").width);
        for (const char* alwaysHidden : {"Serial", "Issended", "ClassNum"})
            EXPECT_TRUE(look(grid, alwaysHidden).hidden) << alwaysHidden;
        const ColumnLayout::Look unknown = look(grid, "Whatever");
        EXPECT_FALSE(unknown.caption.has_value());
        EXPECT_FALSE(unknown.width.has_value());
        EXPECT_FALSE(unknown.hidden);
        // Wrong-character columns keep the grid's width.
        EXPECT_FALSE(look(grid, "ErWords1").width.has_value());
    }
    // reviewCaption returns an unknown field name unchanged, and with the flag false it matches
    // lower-case "score" to the caption ReviewPractice shows.
    EXPECT_EQ(ColumnLayout::reviewCaption(QStringLiteral("Whatever"), true, QStringLiteral("CHN")),
              QStringLiteral("Whatever"));
    EXPECT_EQ(ColumnLayout::reviewCaption(QStringLiteral("score"), false, QStringLiteral("CHN")),
              QStringLiteral("總分"));
}

TEST(ColumnLayout, WidthsAreTwipsInPixels) {
    // 900 twips to 60 pixels means 15 twips per pixel, so 1100 twips (73.3) comes out as the whole
    // number 73.
    EXPECT_EQ(ColumnLayout::pixels(900), 60);
    EXPECT_EQ(ColumnLayout::pixels(1100), 73);
    // ReviewTest gives Err a width of 1100 twips.
    EXPECT_EQ(look(Grid::ReviewTest, "Err").width, std::optional<int>(ColumnLayout::pixels(1100)));
}
