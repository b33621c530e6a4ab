/*
 * Checks that ConsoleDialogs writes each dialog request to the given QIODevice as one line, and
 * answers every question, text input and file choice negatively without waiting.
 */
#include "widgets/ConsoleDialogs.h"

#include <QBuffer>

#include <gtest/gtest.h>

// Headless runs must never wait: every request is written out and answered No / cancel.
TEST(ConsoleDialogs, WritesEveryRequestAsALineAndNeverWaits) {
    QBuffer output;
    output.open(QIODevice::WriteOnly);
    ConsoleDialogs dialogs(&output);

    dialogs.critical(QStringLiteral("Zovidizi.rer找不到或已損毀，請重新安裝系統"));
    dialogs.message(QStringLiteral("兩行\n訊息"), QStringLiteral("標題"), Dialogs::Icon::Warning);
    EXPECT_FALSE(dialogs.question(QStringLiteral("確定離開系統"), QStringLiteral("離開主系統")));
    EXPECT_FALSE(dialogs.inputText(QStringLiteral("請輸入"), QStringLiteral("輸入")));
    EXPECT_TRUE(dialogs.saveFileName(QStringLiteral("存檔"), {}, {}).isEmpty());
    EXPECT_TRUE(dialogs.openFileName(QStringLiteral("開檔"), {}, {}).isEmpty());

    const QStringList lines = QString::fromUtf8(output.data()).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 7) << output.data().toStdString(); // six lines and the final newline
    EXPECT_EQ(lines[0],
              QStringLiteral("[錯誤] 系統訊息：Zovidizi.rer找不到或已損毀，請重新安裝系統"));
    // The newline inside the message became a space, so one request stays on one line.
    EXPECT_EQ(lines[1], QStringLiteral("[警告] 標題：兩行 訊息"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("[詢問] 離開主系統：確定離開系統")));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("請輸入")));
    EXPECT_TRUE(lines[6].isEmpty());
}
