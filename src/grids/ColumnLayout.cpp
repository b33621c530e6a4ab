/*
 * Decides the caption, width and visibility of each score grid column. look() reduces the grid and
 * subject to a few flags. scoreLook() then matches the field, without regard to case, against a
 * fixed chain, and gives nullopt for an unknown field; look() turns that into a default Look
 * (field name, default width, shown). reviewCaption() reuses the review grids' entries, so exports
 * label columns as the review window does.
 */
#include "grids/ColumnLayout.h"

namespace {
using Look = ColumnLayout::Look;
using Grid = ColumnLayout::Grid;

// The flags every field rule reads, computed once per call by look().
struct Inputs {
    Grid grid;
    bool testMode;
    bool review; // the review window's own grids, not the console's copies
    bool oaTest; // the office-test scores of a test, not of a practice
    bool english;
    bool chinese;
};

// Widths are given in twips and converted here: 900 twips is 60 pixels, 2100 is 140.
Look shown(const char* caption, int twips) {
    return {QString::fromUtf8(caption), ColumnLayout::pixels(twips), false};
}

// A hidden column keeps its caption and width, so it still has a header for the exports.
Look shownUnless(bool hidden, const char* caption, int twips) {
    Look look = shown(caption, twips);
    look.hidden = hidden;
    return look;
}

std::optional<Look> scoreLook(const QString& field, const Inputs& in) {
    const auto is = [&field](const char* name) {
        return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("Selected"))
        return shown("選取", 800);
    if (is("StuName"))
        return shown("姓名", 1200);
    if (is("TestNum"))
        return shown("場次座號", 900);
    if (is("TestNumB"))
        return shown("繳交場次", 900);
    if (is("Tno"))
        return shown("試卷編號", in.testMode ? 900 : 1500);
    if (is("Score1"))
        return shown("測驗一", 900);
    // English scores carry no error figures, so their error columns are hidden on every grid.
    if (is("Err1"))
        return shownUnless(in.english, "錯誤一", 900);
    if (is("Score2"))
        return shown("測驗二", 900);
    if (is("Err2"))
        return shownUnless(in.english, "錯誤二", 900);
    if (is("Score")) {
        if (in.testMode)
            return shown("覆核成績", 900);
        if (in.review)
            return shown("總分", 900);
        // The console's copy has no practice caption for the total.
        return Look{std::nullopt, ColumnLayout::pixels(900), false};
    }
    if (is("Err"))
        return shownUnless(in.english, "覆核錯誤率", 1100);
    // Only Chinese shows the deduction standard; it is hidden for every other subject and for no
    // subject.
    if (is("SubtractScore"))
        return shownUnless(!in.chinese, "扣分標準", 900);
    if (is("Keyin"))
        return shown("輸入法", 900);
    if (is("TestDay"))
        return shown("測驗日期", 2100);
    if (is("UploadDay"))
        return shown("上傳日期", 2100);
    // Only the console's test grid uses the longer ID caption.
    if (is("Id"))
        return shown(in.grid == Grid::TestScores ? "身分證統一編號" : "身分證字號", 1300);
    if (is("LocalHostName"))
        return shown("電腦名稱", 1300);
    // Issended and ClassNum are hidden on every grid, whatever the subject.
    if (is("Issended"))
        return shownUnless(true, "已上傳", 800);
    // The lists of wrong characters keep the grid's default width.
    if (is("ErWords1"))
        return Look{QStringLiteral("錯字一"), std::nullopt, false};
    if (is("ErWords2"))
        return Look{QStringLiteral("錯字二"), std::nullopt, false};
    if (is("ClassName"))
        return shown("系級簡稱", 1800);
    if (is("ClassNum"))
        return shownUnless(true, "座號", 700);
    if (is("ClassNameB"))
        return shown("繳交班級", 1800);
    if (is("Topic"))
        return in.testMode ? shown("技能類別", 2400) : shown("測驗單元", 1900);
    if (is("UseTime"))
        return shown("使用時間", 900);
    if (is("TotalChr"))
        return shown("總字數", 900);
    if (is("RightChr"))
        return shown("正確字數", 900);
    if (is("ErrChr"))
        return shown("錯字數", 900);
    if (is("ErrPercen"))
        return shownUnless(in.english, "錯誤率", 900);
    // English shows "成績" on every grid; for other subjects the review grids and the console grids
    // caption the column differently.
    if (is("Average"))
        return shown(in.english ? "成績" : in.review ? "平均字數" : "每分鐘字數", 900);
    if (is("TestDate"))
        return shown("測驗日期", 2100);
    if (is("ErWords"))
        return Look{QStringLiteral("錯字"), std::nullopt, false};
    if (is("AP"))
        return shown("軟體別", 1300);
    if (is("TopicNum"))
        return shown("試卷編號", 900);
    if (is("FileNum"))
        return shown("題號名稱", 2100);
    // The office-test grid widens the three office score columns to 2100 twips (140 px); the other
    // grids keep 900, or 1200 for TotalScore.
    if (is("SourceScore"))
        return shown("原始配分", in.oaTest ? 2100 : 900);
    if (is("FinalScore"))
        return shown("實得總分", in.oaTest ? 2100 : 900);
    if (is("TotalScore"))
        return shown("調整後得分", in.oaTest ? 2100 : 1200);
    // Serial is hidden on every grid and keeps its name and the default width.
    if (is("Serial"))
        return Look{std::nullopt, std::nullopt, true};
    // NO is laid out only in the training grid; on any other grid it falls through to nullopt and
    // gets the default look.
    if (is("NO") && in.grid == Grid::TrainingScores)
        return shown("序號", 600);
    return std::nullopt;
}
} // namespace

ColumnLayout::Look ColumnLayout::look(Grid grid, const QString& field, const QString& subject) {
    // Uppercasing lets a subject code in any case match the exact codes the flags compare against.
    const QString code = subject.toUpper();
    // Every grid other than the console's two counts as review, the office grids included. Test
    // mode holds for the console test grid, the review test grid and the office test grid.
    const bool review = grid != Grid::TestScores && grid != Grid::TrainingScores;
    const bool test = grid == Grid::TestScores || grid == Grid::ReviewTest || grid == Grid::OaTest;
    const Inputs inputs{grid,
                        test,
                        review,
                        grid == Grid::OaTest,
                        code == QLatin1String("ENG"),
                        code == QLatin1String("CHN")};
    return scoreLook(field, inputs).value_or(Look{});
}

QString ColumnLayout::reviewCaption(const QString& field, bool testMode, const QString& subject) {
    return look(testMode ? Grid::ReviewTest : Grid::ReviewPractice, field, subject)
        .caption.value_or(field);
}
