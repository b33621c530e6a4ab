/*
 * Exercises sending one composed paper to student PCs, and choosing which paper to send, against a
 * running OA server fixture that holds three papers: two of kind Word and one of kind Excel.
 * PaperDispatch.run reads the checked PCs and the papers marked in OAGRP's Selected column. When
 * either is wrong it shows a dialog and returns an empty result; otherwise it sends a
 * [GetTestData] line to each checked PC and clears the marks. OaPaperChoice lists one kind of
 * paper at a time, lets a click in the selected column toggle the stored mark, and sorts by a
 * heading.
 */
#include "logic/oa/PaperDispatch.h"
#include "logic/oa/ComposedPapers.h"
#include "logic/oa/OaPaperChoice.h"
#include "OaServerFixture.h"

#include <QTest>

class PaperDispatchTest : public OaServerFixture {
protected:
    void SetUp() override {
        OaServerFixture::SetUp();
        // W03-0001 has two questions scored 40 and 60, so its question list and score list are
        // comma-separated and line up by position.
        addPaper(QStringLiteral("W03-0001"), QStringLiteral("Word"),
                 QStringLiteral("W01 運動會邀請函,W03 校刊文章排版"), QStringLiteral("40,60"));
        addPaper(QStringLiteral("W03-0002"), QStringLiteral("Word"), QStringLiteral("W02 讀書心得"),
                 QStringLiteral("100"));
        addPaper(QStringLiteral("E03-0001"), QStringLiteral("Excel"), QStringLiteral("E01 班費"),
                 QStringLiteral("100"));
    }

    // Marks are written straight into the table, which is the same state that run and
    // ComposedPapers::selected read.
    void mark(const QString& caption) {
        exec(QStringLiteral("UPDATE OAGRP SET Selected = 1 WHERE Caption = ?"), {caption});
    }
    // Counts rows whose Selected is any nonzero value, not only 1.
    int marked() { return count(QStringLiteral("SELECT 1 FROM OAGRP WHERE Selected <> 0")); }
};

TEST_F(PaperDispatchTest, RefusalsComeInTheirOrderAndChangeNothing) {
    startServer();
    TestClient& pc = loginPc(QStringLiteral("127.0.0.2"));
    PaperDispatch dispatch(*server, dialogs);
    mark(QStringLiteral("W03-0001"));
    // This first run has a mark but no checked PC, so the PC check comes before the paper check.
    EXPECT_FALSE(dispatch.run());
    server->pcs().setChecked(QStringLiteral("127.0.0.2"), true);
    exec(QStringLiteral("UPDATE OAGRP SET Selected = 0"));
    EXPECT_FALSE(dispatch.run());
    mark(QStringLiteral("W03-0001"));
    mark(QStringLiteral("E03-0001"));
    // With a checked PC but two papers marked, the third refusal appears; the order of the three
    // dialog texts pins down the order of the checks.
    EXPECT_FALSE(dispatch.run());
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("您尚未選擇派送到哪些學生電腦"),
                           QStringLiteral("您沒有選擇派送的試卷，請重新選擇"),
                           QStringLiteral("您選擇派送超過一筆試卷編號，請重新選擇")}));
    for (const ScriptedDialogs::Shown& shown : dialogs.shown)
        EXPECT_EQ(shown.title, QStringLiteral("系統訊息"));
    // Refusals leave both marks in place, and nothing reaches the PC or the Sent pane.
    EXPECT_EQ(marked(), 2);
    ASSERT_TRUE(roundTrip(pc));
    EXPECT_FALSE(pc.received().contains(QStringLiteral("[GetTestData]")));
    EXPECT_TRUE(lines(OaPane::Sent).isEmpty());
}

TEST_F(PaperDispatchTest, ThePaperGoesToTheCheckedPcsOnlyAndNoMarkIsLeft) {
    startServer();
    server->setLinkCondition(true);
    TestClient& first = loginPc(QStringLiteral("127.0.0.2"), QStringLiteral("林怡君"));
    TestClient& unchecked = loginPc(QStringLiteral("127.0.0.3"));
    TestClient& third = loginPc(QStringLiteral("127.0.0.4"), QStringLiteral("王小明"));
    server->pcs().setChecked(QStringLiteral("127.0.0.2"), true);
    server->pcs().setChecked(QStringLiteral("127.0.0.4"), true);
    mark(QStringLiteral("W03-0001"));

    PaperDispatch dispatch(*server, dialogs);
    const std::optional<PaperDispatch::Result> result = dispatch.run();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->sent, 2);
    EXPECT_EQ(result->gone, 0);
    // The third field takes the first word of each comma-separated question, so "W01 ...,W03 ..."
    // gives "W01,W03"; after it come the score list, the kind and the paper's stored date.
    const QString expected = QStringLiteral("[GetTestData] W03-0001|W01 運動會邀請函,W03 "
                                            "校刊文章排版|W01,W03|40,60|Word|2025/01/02 03:04:05");
    EXPECT_TRUE(first.waitFor(expected));
    EXPECT_TRUE(third.waitFor(expected));
    EXPECT_EQ(marked(), 0);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // Each sent line names the student the PC logged in as and its address, one line per checked
    // PC.
    EXPECT_EQ(lines(OaPane::Sent),
              (QStringList{QStringLiteral("   試卷編號：W03-0001 已被派送到 學生：林怡君  "
                                          "IP位址：127.0.0.2 的電腦"),
                           QStringLiteral("   試卷編號：W03-0001 已被派送到 學生：王小明  "
                                          "IP位址：127.0.0.4 的電腦")}));
    EXPECT_EQ(server->pcs().paperState(QStringLiteral("127.0.0.2")), ConnectedPcModel::Paper::Sent);
    EXPECT_EQ(server->pcs().paperState(QStringLiteral("127.0.0.3")), ConnectedPcModel::Paper::None);

    // The PC's success reply moves its state from Sent to Confirmed and appends a confirming line
    // to the Sent pane.
    first.send(QStringLiteral("[GetTestDataSuccess] W03-0001"));
    ASSERT_TRUE(roundTrip(first));
    EXPECT_EQ(server->pcs().paperState(QStringLiteral("127.0.0.2")),
              ConnectedPcModel::Paper::Confirmed);
    EXPECT_EQ(
        lines(OaPane::Sent).constLast(),
        QStringLiteral("   試卷編號：W03-0001 已確實被派送到 學生：林怡君   IP位址：127.0.0.2 "
                       "的電腦"));
    // One checked PC has confirmed and the other is still only sent, so each count is 1.
    EXPECT_EQ(server->pcs().confirmedCount(), 1);
    EXPECT_EQ(server->pcs().sentCount(), 1);
    ASSERT_TRUE(roundTrip(unchecked));
    EXPECT_FALSE(unchecked.received().contains(QStringLiteral("[GetTestData]")));
}

// The PC went between checking it and the dispatch: the errors pane says so, the rest is sent.
TEST_F(PaperDispatchTest, ACheckedPcThatHasGoneIsLoggedAsAnError) {
    startServer();
    TestClient& staying = loginPc(QStringLiteral("127.0.0.2"));
    loginPc(QStringLiteral("127.0.0.3"));
    server->pcs().setAllChecked(true);
    server->pcs().addIfMissing(QStringLiteral("127.0.0.9"));
    server->pcs().setChecked(QStringLiteral("127.0.0.9"), true);
    mark(QStringLiteral("E03-0001"));
    const std::optional<PaperDispatch::Result> result = PaperDispatch(*server, dialogs).run();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->sent, 2);
    EXPECT_EQ(result->gone, 1);
    EXPECT_EQ(lines(OaPane::Errors),
              QStringList{QStringLiteral("   試卷編號：E03-0001 無法派送到 IP位址：127.0.0.9 "
                                         "的電腦，該電腦已不在連線中")});
    // The staying PC still gets the paper, so a gone PC does not stop the dispatch.
    EXPECT_TRUE(staying.waitFor(QStringLiteral("[GetTestData] E03-0001|")));
}

TEST_F(PaperDispatchTest, KindButtonsShowOneKindAndTakeEveryMarkAway) {
    OaPaperChoice choice(dialogs);
    mark(QStringLiteral("E03-0001"));
    // Choosing a kind clears every mark, including the Excel one that is outside the new list.
    choice.chooseKind(QStringLiteral("Word"));
    EXPECT_EQ(marked(), 0);
    ASSERT_EQ(choice.model()->rowCount(), 2);
    EXPECT_EQ(choice.model()->caption(0), QStringLiteral("W03-0001"));
    EXPECT_TRUE(dialogs.shown.isEmpty());

    // A kind with no papers leaves the model empty and says so in a dialog.
    choice.chooseKind(QStringLiteral("PowerPoint"));
    EXPECT_EQ(choice.model()->rowCount(), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "找不到 PowerPoint 的組卷資料，或尚未進行該科的組卷作業")});
}

TEST_F(PaperDispatchTest, ClickingTheSelectedCellTogglesTheStoredMark) {
    OaPaperChoice choice(dialogs);
    choice.chooseKind(QStringLiteral("Word"));
    // Only clicks in the selected column toggle; the same click twice first sets and then clears
    // the stored mark.
    const int selected = choice.model()->selectedColumn();
    choice.clickCell(1, selected);
    EXPECT_TRUE(choice.model()->isSelected(1));
    EXPECT_EQ(ComposedPapers::selected().constFirst().caption, QStringLiteral("W03-0002"));
    EXPECT_EQ(choice.model()->index(1, selected).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    choice.clickCell(1, selected + 1); // another column does nothing
    EXPECT_EQ(marked(), 1);
    choice.clickCell(1, selected);
    EXPECT_EQ(marked(), 0);
}

TEST_F(PaperDispatchTest, AHeadingSortsAscendingThenDescending) {
    addPaper(QStringLiteral("W03-0000"), QStringLiteral("Word"), QStringLiteral("W05 公告"),
             QStringLiteral("100"));
    OaPaperChoice choice(dialogs);
    choice.chooseKind(QStringLiteral("Word"));
    const auto captions = [&] {
        QStringList list;
        for (int row = 0; row < choice.model()->rowCount(); ++row)
            list << choice.model()->caption(row);
        return list;
    };
    // Unsorted, the rows come in the order the papers were added, so W03-0000 is last.
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("W03-0001"), QStringLiteral("W03-0002"),
                                       QStringLiteral("W03-0000")}));
    const int caption = choice.model()->fieldIndex(QStringLiteral("Caption"));
    choice.sortBy(caption);
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("W03-0000"), QStringLiteral("W03-0001"),
                                       QStringLiteral("W03-0002")}));
    // A second click on the same heading reverses the order to descending.
    choice.sortBy(caption);
    EXPECT_TRUE(choice.isDescending());
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("W03-0002"), QStringLiteral("W03-0001"),
                                       QStringLiteral("W03-0000")}));
    // A new heading starts again ascending; scores compare as text, so "100" sorts before "40,60".
    choice.sortBy(choice.model()->fieldIndex(QStringLiteral("Score")));
    EXPECT_FALSE(choice.isDescending());
    EXPECT_EQ(captions().constFirst(), QStringLiteral("W03-0002")); // "100" before "40,60"
}
