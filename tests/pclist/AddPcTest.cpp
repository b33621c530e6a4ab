/*
 * Tests adding a student PC by hand to the Survora table. AddPcEntry.confirm takes a name and an
 * IP address, and either stores the row and returns Close, or shows one dialog and returns Stay.
 * abandoned stays true until a row is stored. AddPcDialog applies the same rules through its OK
 * button and two line edits.
 */
#include "logic/pclist/AddPcEntry.h"
#include "records/StudentPcTable.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "WindowChecks.h"
#include "windows/pclist/AddPcDialog.h"

#include <QLineEdit>
#include <QPushButton>

class AddPcTest : public TestDatabase {
protected:
    int rows() { return count(QStringLiteral("SELECT 1 FROM Survora")); }

    ScriptedDialogs dialogs;
    StudentPcTable pcs;
};

TEST_F(AddPcTest, BothFieldsEmptyAsksWhetherToGiveUp) {
    AddPcEntry entry(dialogs);
    dialogs.answers.enqueue(false);
    // Whitespace counts as empty, so an empty name with an IP of spaces asks whether to give up;
    // No keeps the dialog open.
    EXPECT_EQ(entry.confirm(QString(), QStringLiteral("  ")), AddPcEntry::Step::Stay);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("您尚未輸入任何資料，確定離開"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("放棄新增"));
    dialogs.answers.enqueue(true);
    // Yes closes without storing, and abandoned stays true.
    EXPECT_EQ(entry.confirm(QString(), QString()), AddPcEntry::Step::Close);
    EXPECT_TRUE(entry.abandoned());
    EXPECT_EQ(rows(), 0);
}

TEST_F(AddPcTest, BothFieldsFilledAddTheRowAndClearTheAbandonedFlag) {
    AddPcEntry entry(dialogs);
    EXPECT_TRUE(entry.abandoned());
    // The IP is trimmed before it is stored, and a new PC is stored as not linking.
    EXPECT_EQ(entry.confirm(QStringLiteral("PC-31"), QStringLiteral(" 192.168.1.31 ")),
              AddPcEntry::Step::Close);
    EXPECT_FALSE(entry.abandoned());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT LocalHostName FROM Survora WHERE IP_ADD = ?"),
                     {QStringLiteral("192.168.1.31")}),
              QStringLiteral("PC-31"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT IsLinking FROM Survora")).toInt(), 0);
}

// What was typed stays in the dialog until it can be stored.
TEST_F(AddPcTest, AnIncompleteOrKnownPcIsRefusedAndTheDialogStays) {
    pcs.addByHand(QStringLiteral("PC-01"), QStringLiteral("192.168.1.1"));
    const struct {
        const char* name;
        const char* ip;
        QString message;
    } cases[] = {
        {"PC-31", "", QStringLiteral("請輸入電腦IP位址")},
        {"", "192.168.1.31", QStringLiteral("請輸入電腦名稱")},
        {"PC-31", "192.168.1", QStringLiteral("電腦IP位址「192.168.1」格式不正確")},
        {"PC-01b", "192.168.1.1", QStringLiteral("電腦IP位址 192.168.1.1 已在學生電腦清單中")},
    };
    // Each case fails on exactly one rule: a missing IP, a missing name, an address of three
    // parts, or an address already listed. The known case uses a new name, so duplicates are found
    // by IP.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.message.toStdString());
        dialogs.clear();
        AddPcEntry entry(dialogs);
        EXPECT_EQ(entry.confirm(QString::fromUtf8(test.name), QString::fromUtf8(test.ip)),
                  AddPcEntry::Step::Stay);
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_TRUE(dialogs.last().text.startsWith(test.message))
            << dialogs.last().text.toStdString();
        EXPECT_TRUE(entry.abandoned());
    }
    // Only the PC added by hand was stored.
    EXPECT_EQ(rows(), 1);
}

TEST_F(AddPcTest, DialogAcceptsOnlyAStoredEntryAndRendersUncramped) {
    AddPcDialog dialog(dialogs);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("frm_Keyin_Send_AddPC"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("新增學生電腦"));
    renderAndCheck(&dialog, QStringLiteral("frm_Keyin_Send_AddPC"));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("Command1"));
    dialogs.answers.enqueue(false);
    ok->click(); // both empty, and No to giving up
    EXPECT_TRUE(dialog.isVisible());
    // Text1 takes the name and Text2 the IP; once both are valid, OK stores the row and accepts
    // the dialog.
    dialog.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("PC-32"));
    dialog.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("192.168.1.32"));
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.abandoned());
    EXPECT_EQ(rows(), 1);
}
