/*
 * Checks the two dispatch windows through their Qt object names, as a user would drive them. It
 * fills a temporary drive with paper files and drives SendPaperDialog's four move buttons and its
 * confirm button. It runs a DispatchRun against a FakeClassroom and reads SendProcessWindow's
 * table, caption and progress bar while one PC is still pending. It also checks the static caption
 * helper on its own. Each window is shown and grabbed into SM_SCREENSHOT_DIR once it reaches the
 * state worth seeing.
 */
#include "FakeClassroom.h"

#include "server/DispatchRun.h"
#include "store/TextCodec.h"
#include "windows/monitor/SendPaperDialog.h"
#include "windows/monitor/SendProcessWindow.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// Writes `bytes` to `path`, replacing any earlier file. The ASSERT only returns from this helper,
// so a failed open does not stop the calling test.
void touch(const QString& path, const QByteArray& bytes = "x") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Shows the window and processes pending events before grabbing it, so the saved image has its
// laid-out contents; mkpath(".") creates the screenshot folder when it is missing.
void saveScreenshot(QWidget& window, const QString& name) {
    const QDir dir(QStringLiteral(SM_SCREENSHOT_DIR));
    dir.mkpath(QStringLiteral("."));
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(dir.filePath(name)));
}

// Collects the visible texts of a list widget in row order, so a whole list can be compared with
// one expectation.
QStringList itemTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}
} // namespace

// The drive holds a subfolder and four files, but only the two files ending in LIB or lib are
// expected in File1. The INI file, the txt file and the 104學年 folder stay out, and the extension
// is matched without regard to case.
TEST(SendPaperDialogTest, CaptionsListsAndMoves) {
    QTemporaryDir dir;
    const QDir drive(dir.path());
    drive.mkpath(QStringLiteral("LIB/104學年"));
    drive.mkpath(QStringLiteral("報表"));
    for (const QString& name :
         {QStringLiteral("LIB/中打測驗一.LIB"), QStringLiteral("LIB/中打測驗一.INI"),
          QStringLiteral("LIB/英打測驗.lib"), QStringLiteral("LIB/readme.txt")})
        touch(drive.filePath(name));
    // forMenuCaption returns something dereferenced with `*`; the test expects this caption to be
    // known.
    const DispatchKind kind = *DispatchKind::forMenuCaption(QStringLiteral("派送測驗試卷"));
    SendPaperDialog dialog(kind, dir.path());

    EXPECT_EQ(dialog.objectName(), QStringLiteral("frm_Keyin_Send_Paper"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("派送測驗試卷"));
    EXPECT_EQ(dialog.findChild<QGroupBox*>("Frame1")->title(),
              QStringLiteral("一、指定測驗試卷所在目錄"));
    EXPECT_EQ(dialog.findChild<QGroupBox*>("Frame2")->title(),
              QStringLiteral("二、請勾選要派送的測驗試卷"));
    EXPECT_EQ(dialog.findChild<QLabel*>("Label1")->text(), QStringLiteral("副檔名：*.LIB"));
    // With no folder given, the picker opens in the drive's LIB folder.
    EXPECT_EQ(dialog.picker().folder(), drive.filePath("LIB"));

    auto* files = dialog.findChild<QListWidget*>("File1");
    auto* chosen = dialog.findChild<QListWidget*>("List1");
    auto* confirm = dialog.findChild<QPushButton*>("cmdOK");
    ASSERT_TRUE(files && chosen && confirm);
    EXPECT_EQ(itemTexts(files),
              (QStringList{QStringLiteral("中打測驗一.LIB"), QStringLiteral("英打測驗.lib")}));
    // Confirm stays disabled while the chosen list is empty.
    EXPECT_FALSE(confirm->isEnabled());

    // Checking row 1 and pressing Command1 moves only the checked file out of File1 and into
    // List1.
    files->item(1)->setCheckState(Qt::Checked);
    dialog.findChild<QPushButton*>("Command1")->click();
    EXPECT_EQ(itemTexts(chosen), QStringList{QStringLiteral("英打測驗.lib")});
    EXPECT_EQ(itemTexts(files), QStringList{QStringLiteral("中打測驗一.LIB")});
    EXPECT_TRUE(confirm->isEnabled());
    saveScreenshot(dialog, QStringLiteral("frm_Keyin_Send_Paper.png"));

    // Command2 moves every remaining file and appends it, so chosenFiles lists full paths in List1
    // order: 英打 first, then 中打.
    dialog.findChild<QPushButton*>("Command2")->click();
    EXPECT_EQ(chosen->count(), 2);
    EXPECT_EQ(dialog.chosenFiles(),
              (QStringList{drive.filePath(QStringLiteral("LIB/英打測驗.lib")),
                           drive.filePath(QStringLiteral("LIB/中打測驗一.LIB"))}));
    // Command3 removes only the checked rows from List1, and Command4 then empties it, which
    // disables confirm again.
    chosen->item(0)->setCheckState(Qt::Checked);
    dialog.findChild<QPushButton*>("Command3")->click();
    EXPECT_EQ(itemTexts(chosen), QStringList{QStringLiteral("中打測驗一.LIB")});
    dialog.findChild<QPushButton*>("Command4")->click();
    EXPECT_EQ(chosen->count(), 0);
    EXPECT_FALSE(confirm->isEnabled());

    // Switching to the empty 報表 folder leaves File1 with no rows.
    dialog.showFolder(drive.filePath(QStringLiteral("報表")));
    EXPECT_EQ(dialog.picker().folder(), drive.filePath(QStringLiteral("報表")));
    EXPECT_EQ(files->count(), 0);
}

// Three PCs at once: one done, one refused, one still silent; the window shows each, names the
// PC in flight in its caption, and closes when the teacher stops the dispatch.
TEST(SendProcessWindowTest, ShowsEachPcAndStops) {
    FakeClassroom room;
    ASSERT_TRUE(room.open(2, 3, {{4, FakeReceiver::Behaviour::Silent}}, {3}));
    const QList<DispatchFile> files = {
        DispatchFile{"a.LIB", "a.LIB", "a.LIB", QByteArray(3000, 'a')},
        DispatchFile{"a.INI", "a.INI", "a.INI", QByteArray(10, 'i')}};
    DispatchRun::Options options;
    options.port = room.port();
    // With parallel set to 3, all three PCs are sent to at once instead of one after another.
    options.parallel = 3;
    DispatchRun run(room.addresses(), files, options);
    SendProcessWindow window(run);
    EXPECT_EQ(window.objectName(), QStringLiteral("frm_Keyin_Send_Process"));
    run.start();
    // The wait stops as soon as two PCs have finished, so the silent one is still in flight when
    // the window is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.finishedCount() == 2; }, 10000));

    EXPECT_EQ(window.windowTitle(), QStringLiteral("目前正在派送試卷至 127.0.0.4"));
    auto* table = window.findChild<QTableWidget*>("PcList");
    ASSERT_TRUE(table);
    // Rows follow the address order: row 0 finished, row 1 shows 派送失敗 followed by the reason, and
    // row 2 shows 派送中.
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("派送完成"));
    EXPECT_TRUE(table->item(1, 2)->text().startsWith(QStringLiteral("派送失敗")));
    EXPECT_EQ(table->item(2, 2)->text(), QStringLiteral("派送中"));
    // The progress bar counts finished PCs, including the failed one, so it reads 2.
    EXPECT_EQ(window.findChild<QProgressBar*>("ProgressBar1")->value(), 2);
    saveScreenshot(window, QStringLiteral("frm_Keyin_Send_Process.png"));

    // The spy is created before the click, and the count is read right after it, so cancelling
    // must emit finished within the click itself.
    QSignalSpy finished(&run, &DispatchRun::finished);
    window.findChild<QPushButton*>("cmdCancel")->click();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(window.isVisible());
}

// Several addresses are joined with 、 after the fixed caption prefix.
TEST(SendProcessWindowTest, CaptionNamesTheAddresses) {
    EXPECT_EQ(SendProcessWindow::captionFor({"127.0.0.2"}),
              QStringLiteral("目前正在派送試卷至 127.0.0.2"));
    EXPECT_EQ(SendProcessWindow::captionFor({"127.0.0.2", "127.0.0.3"}),
              QStringLiteral("目前正在派送試卷至 127.0.0.2、127.0.0.3"));
}
