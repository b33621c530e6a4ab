/*
 * Checks the status-bar text that ListenStatus::text builds from the control port's and the files
 * port's listen results, for all four pairings of success and failure. It also checks the note
 * ListenStatus::waiting gives an empty PC list, which differs by whether the control port is
 * listening.
 */
#include "server/ListenStatus.h"

#include <gtest/gtest.h>

TEST(ListenStatusTest, TheStatusBarNamesThePortsAndWhatAFailureStops) {
    const struct {
        bool control;
        bool files;
        const char* text;
    } cases[] = {
        {true, true, "監聽中：690、700"},
        {false, true, "無法監聽：690（學生電腦無法連線）；監聽中：700"},
        {true, false, "監聽中：690；無法監聽：700（測驗檔案無法回傳）"},
        {false, false, "無法監聽：690、700（學生電腦無法連線）"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListenStatus::text({690, c.control}, {700, c.files}), QString::fromUtf8(c.text));
}

TEST(ListenStatusTest, AnEmptyListWaitsOnlyWhenPcsCanCome) {
    EXPECT_EQ(
        ListenStatus::waiting({690, true}),
        QStringLiteral("主控台正在連接埠 690 監聽，等待學生電腦連線；連線的電腦會出現在這裡。"));
    EXPECT_EQ(ListenStatus::waiting({690, false}),
              QStringLiteral("連接埠 690 無法監聽，學生電腦無法連線"));
}
