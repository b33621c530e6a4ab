/*
 * Tests the receive-files window against a running control server, with test PCs connected from
 * loopback addresses. It covers what the window shows, how its timer refills the list of connected
 * PCs, and how a receiving run disables and restores the controls. It also checks that leaving
 * asks first, and that the window registry opens the window only while the shared control server
 * is running. Replies to dialogs come from the scripted queues of the fixture's dialogs.
 */
#include "ServerFixture.h"

#include "logic/shell/WindowRegistry.h"
#include "logic/testfiles/TestFileReceiver.h"
#include "server/ControlServerHub.h"
#include "windows/testfiles/ReceiveFilesWindow.h"
#include "windows/testfiles/TestfilesWindows.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
// Builds the line a PC sends to enter a mode. The name fills one field, and the seat is placed
// twice: after A and on its own.
QString enterMode(const QString& name, int seat) {
    return QStringLiteral("[EnterMode] OA_Keyin,A%2,%1,一年一班,%2,11001,王老師,男,2010/01/02,"
                          "CHN,123456")
        .arg(name)
        .arg(seat);
}

QStringList itemTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}
} // namespace

class ReceiveWindow : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        startServer();
    }
    void TearDown() override {
        // The window is destroyed before the fixture tears down the server it was made over.
        window.reset();
        ServerFixture::TearDown();
    }

    ReceiveFilesWindow& open() {
        window = std::make_unique<ReceiveFilesWindow>(context, dialogs, *server);
        window->show();
        return *window;
    }
    // Finds a child by object name and records a failure naming it when none is found.
    template <typename T> T* child(const char* name) {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QListWidget* list() { return child<QListWidget>("List1"); }
    QPushButton* start() { return child<QPushButton>("Command1"); }
    QTimer* timer() { return child<QTimer>("Timer1"); }

    std::unique_ptr<ReceiveFilesWindow> window;
};

TEST_F(ReceiveWindow, ShowsItsControlsAndTheConnectedPcs) {
    // The first PC enters a mode with a name and seat before the window opens, so its list entry
    // carries them; the second PC stays bare.
    TestClient& named = connectPc(QStringLiteral("127.0.0.2"));
    named.send(enterMode(QStringLiteral("陳小明"), 7));
    ASSERT_TRUE(named.waitFor(QStringLiteral("[EnterSeccess]")));
    connectPc(QStringLiteral("127.0.0.3"));
    open();

    EXPECT_EQ(window->objectName(), QStringLiteral("frm_RecivieFile"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("接收檔案中"));
    EXPECT_TRUE(window->isModal());
    auto* frame = qobject_cast<QGroupBox*>(list()->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), QStringLiteral("準備接收下列電腦的檔案"));
    EXPECT_EQ(itemTexts(list()),
              (QStringList{QStringLiteral("127.0.0.2　陳小明,7"), QStringLiteral("127.0.0.3")}));
    EXPECT_NE(child<QProgressBar>("PB1"), nullptr);
    EXPECT_EQ(start()->text(), QStringLiteral("開始接收檔案"));
    EXPECT_EQ(child<QPushButton>("Command2")->text(), QStringLiteral("離開"));
    bool hintShown = false;
    for (const QLabel* label : window->findChildren<QLabel*>())
        hintShown = hintShown ||
                    label->text() ==
                        QStringLiteral("※若有學生尚未完成測驗，可再點　　選一次「接收檔案」即可");
    EXPECT_TRUE(hintShown);
    // The refresh timer runs from the moment the window is shown.
    EXPECT_TRUE(timer()->isActive());

    const QDir dir(QStringLiteral(SM_SCREENSHOT_DIR));
    dir.mkpath(QStringLiteral("."));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(dir.filePath(QStringLiteral("frm_RecivieFile.png"))));
}

// Each tick of Timer1 shows the PCs connected now and sets the waiting caption.
TEST_F(ReceiveWindow, TimerRefillsTheListWithThePcsConnectedNow) {
    TestClient& leaving = connectPc(QStringLiteral("127.0.0.2"));
    open();
    ASSERT_EQ(list()->count(), 1);
    leaving.close();
    connectPc(QStringLiteral("127.0.0.4"));
    connectPc(QStringLiteral("127.0.0.5"));
    // Listed in element order; which element each new PC takes depends on when the console
    // noticed the close.
    const auto listed = [&] {
        QStringList texts = itemTexts(list());
        texts.sort();
        return texts;
    };
    // Waits up to ten seconds for a tick to replace the first PC's entry with the two new ones.
    // Sorting makes the comparison independent of element order.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return listed() ==
                       QStringList{QStringLiteral("127.0.0.4"), QStringLiteral("127.0.0.5")} &&
                   window->windowTitle() == QStringLiteral("準備接收檔案");
        },
        10000))
        << listed().join(" ").toStdString();
}

// Command1 stops the timer and waits disabled while a PC is awaited; the end message, the
// button and the timer come back when the run ends.
TEST_F(ReceiveWindow, ReceivingDisablesTheButtonUntilTheEnd) {
    TestClient& pc = connectPc(QStringLiteral("127.0.0.2"));
    open();
    QSignalSpy finished(&window->receiver(), &TestFileReceiver::finished);
    QTest::mouseClick(start(), Qt::LeftButton);
    // Once the PC has received this line, the run is waiting on it.
    ASSERT_TRUE(pc.waitFor(QStringLiteral("ServerReciviedScore")));
    EXPECT_FALSE(start()->isEnabled());
    EXPECT_FALSE(timer()->isActive());
    // No dialog appears while the run waits.
    EXPECT_TRUE(dialogs.shown.isEmpty());

    pc.close();
    // Closing the only awaited PC ends the run; the finished signal must arrive within ten
    // seconds.
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("測驗檔案接收完畢")});
    EXPECT_TRUE(start()->isEnabled());
    EXPECT_TRUE(timer()->isActive());
    auto* bar = child<QProgressBar>("PB1");
    // The progress bar ends full.
    EXPECT_EQ(bar->value(), bar->maximum());

    // With nobody connected the run ends inside the click.
    QTest::mouseClick(start(), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(start()->isEnabled());
}

TEST_F(ReceiveWindow, LeavingNeedsAYes) {
    open();
    auto* leave = child<QPushButton>("Command2");
    // The No answer is queued before the click because the question is asked inside it; the window
    // stays open.
    dialogs.answers.enqueue(false);
    QTest::mouseClick(leave, Qt::LeftButton);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs.last().kind, QStringLiteral("question"));

    // The window's close box asks the same.
    dialogs.answers.enqueue(false);
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs.shown.size(), 2);

    dialogs.answers.enqueue(true);
    QTest::mouseClick(leave, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // Leaving with Yes closes the dialog as rejected.
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

// The registered window works over the shared control server while a window runs it; while
// none does it says so and opens nothing.
TEST_F(ReceiveWindow, RegistryOpensItOverTheRunningServer) {
    WindowRegistry registry;
    ControlServerHub hub(context, dialogs, QHostAddress(QHostAddress::LocalHost));
    registerTestfilesWindows(registry, context, dialogs, hub);
    ASSERT_TRUE(registry.contains(QStringLiteral("receive-files")));

    QWidget frame;
    // While no window holds the server, create returns null and shows one message.
    EXPECT_EQ(registry.create(QStringLiteral("receive-files"), &frame), nullptr);
    EXPECT_EQ(dialogs.shown.size(), 1);

    SettingsOwner running;
    // Once an owner has taken the hub, create returns the window and shows no further message.
    ASSERT_TRUE(hub.take(running));
    std::unique_ptr<QWidget> opened(registry.create(QStringLiteral("receive-files"), &frame));
    auto* receiveWindow = qobject_cast<ReceiveFilesWindow*>(opened.get());
    ASSERT_NE(receiveWindow, nullptr);
    EXPECT_EQ(receiveWindow->objectName(), QStringLiteral("frm_RecivieFile"));
    EXPECT_EQ(dialogs.shown.size(), 1);
    // The window is destroyed before release, so it never outlives the running server it was made
    // over.
    opened.reset();
    hub.release(running);
}
