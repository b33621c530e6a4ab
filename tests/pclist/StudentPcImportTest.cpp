/*
 * Tests StudentPcImport against a recording console and scripted dialogs. importList asks a
 * question and, on yes, drops the console's connections and asks for a file. Once a file is chosen
 * it clears the console's PC list and reads the file with StudentIpList into the pending model. At
 * the first faulty line it warns and opens an editor on the file. connectAll refuses while the
 * console is not listening; otherwise it clears and drops on the console and opens one connection
 * per pending address at the console's port, tracking each in the states model. Answers are queued
 * in ScriptedDialogs before each call, and the dialogs it shows are checked afterwards in order.
 */
#include "logic/pclist/StudentPcImport.h"
#include "core/OfficeConsole.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// The dispatch console as the PC list sees it, recording what was asked of it.
class FakeConsole : public OfficeConsole {
public:
    // What isListening() reports; connectAll refuses while it is false.
    bool listening = true;
    // The port connectAll connects each PC on; a test sets it to a real server's port.
    quint16 listenPort = 0;
    // Names of the console methods called, in call order, so tests check both which were called
    // and in what sequence.
    QStringList calls;

    bool isListening() const override { return listening; }
    quint16 port() const override { return listenPort; }
    void dropConnections() override { calls << QStringLiteral("drop"); }
    void clearPcList() override { calls << QStringLiteral("clear"); }
};
} // namespace

class StudentPcImportTest : public ::testing::Test {
protected:
    // Writes stuip.txt in the temporary directory, replacing any earlier list, and returns its
    // path to be queued as the file dialog's answer. The QFile closes when it leaves scope, before
    // importList reads the file.
    QString writeList(const QByteArray& text) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("stuip.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // The directory each StudentPcImport here is built with, and where writeList puts the list.
    QTemporaryDir dir;
    FakeConsole console;
    ScriptedDialogs dialogs;
};

// A no to the question ends importList at once: one dialog is shown and the console is not
// touched.
TEST_F(StudentPcImportTest, NoToTheQuestionLeavesTheConnectionsAlone) {
    StudentPcImport import(console, dialogs, dir.path());
    dialogs.answers.enqueue(false);
    import.importList();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().kind, QStringLiteral("question"));
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("此作業需要連線所有學生電腦，所以必須中斷目前所有連線中的學生電腦\n\n"
                             "是否確定執行"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("匯入學生電腦清單"));
    EXPECT_TRUE(console.calls.isEmpty());
}

// An empty file name ends the import. The connections dropped on yes stay dropped, clearPcList is
// not called and pending stays empty.
TEST_F(StudentPcImportTest, NoFileChosenStopsAfterTheConnectionsWereDropped) {
    StudentPcImport import(console, dialogs, dir.path());
    dialogs.answers.enqueue(true);
    dialogs.fileNames.enqueue(QString());
    import.importList();
    EXPECT_EQ(console.calls, QStringList{QStringLiteral("drop")});
    EXPECT_EQ(dialogs.last().kind, QStringLiteral("open"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("匯入學生電腦清單"));
    EXPECT_EQ(import.pending()->rowCount(), 0);
}

TEST_F(StudentPcImportTest, AGoodListFillsThePendingListInFileOrder) {
    StudentPcImport import(console, dialogs, dir.path());
    dialogs.answers.enqueue(true);
    dialogs.fileNames.enqueue(writeList("192.168.1.21\r\n\r\n999.168.1.22\r\n192.168.1.23\r\n"));
    import.importList();
    EXPECT_EQ(import.pending()->stringList(),
              (QStringList{QStringLiteral("192.168.1.21"), QStringLiteral("999.168.1.22"),
                           QStringLiteral("192.168.1.23")}));
    EXPECT_EQ(console.calls, (QStringList{QStringLiteral("drop"), QStringLiteral("clear")}));
    EXPECT_EQ(dialogs.shown.size(), 2); // the question and the file dialog
}

// A second file adds its addresses after those of the first, as a third list would; an address
// already listed is not listed again.
TEST_F(StudentPcImportTest, ASecondFileAddsToTheList) {
    StudentPcImport import(console, dialogs, dir.path());
    const struct {
        QByteArray text;
        QStringList listed;
    } imports[] = {
        {"10.0.0.1\n10.0.0.2\n", {"10.0.0.1", "10.0.0.2"}},
        {"10.0.1.1\n10.0.0.2\n10.0.1.2\n", {"10.0.0.1", "10.0.0.2", "10.0.1.1", "10.0.1.2"}},
        {"10.0.2.1\n10.0..9\n", {"10.0.0.1", "10.0.0.2", "10.0.1.1", "10.0.1.2", "10.0.2.1"}},
    };
    for (const auto& step : imports) {
        SCOPED_TRACE(step.text.toStdString());
        dialogs.clear();
        dialogs.answers.enqueue(true);
        dialogs.fileNames.enqueue(writeList(step.text));
        import.importList();
        EXPECT_EQ(import.pending()->stringList(), step.listed);
    }
}

// The refusal stops at the faulty line; the lines before it stay and the file opens for
// correcting.
TEST_F(StudentPcImportTest, AFaultyLineStopsTheImportAndOpensTheFile) {
    const struct {
        QByteArray text;
        QString message;
    } cases[] = {
        {"10.0.0.1\n10.0.0\n10.0.0.3\n", QStringLiteral("清單中有錯誤 IP 格式，匯入作業中止")},
        {"10.0.0.1\n10.0..3\n10.0.0.3\n", QStringLiteral("清單中發現有IP為空值，匯入作業中止")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.message.toStdString());
        dialogs.clear();
        console.calls.clear();
        // A fresh import per case starts pending empty. The shown dialogs are, in order, the
        // question, the file dialog, the warning and the editor on the list's path.
        StudentPcImport import(console, dialogs, dir.path());
        const QString path = writeList(test.text);
        dialogs.answers.enqueue(true);
        dialogs.fileNames.enqueue(path);
        import.importList();
        EXPECT_EQ(import.pending()->stringList(), QStringList{QStringLiteral("10.0.0.1")});
        ASSERT_EQ(dialogs.shown.size(), 4);
        EXPECT_EQ(dialogs.shown.at(2).text, test.message);
        EXPECT_EQ(dialogs.shown.at(2).title, QStringLiteral("系統訊息"));
        EXPECT_EQ(dialogs.shown.at(2).icon, Dialogs::Icon::Warning);
        EXPECT_EQ(dialogs.shown.at(3).kind, QStringLiteral("editor"));
        EXPECT_EQ(dialogs.shown.at(3).text, path);
        EXPECT_EQ(console.calls, (QStringList{QStringLiteral("drop"), QStringLiteral("clear")}));
    }
}

// A refusal shows the information message, emits closeRequested once, and calls nothing on the
// console.
TEST_F(StudentPcImportTest, ConnectAllRefusesWhileTheConsoleDoesNotListen) {
    console.listening = false;
    StudentPcImport import(console, dialogs, dir.path());
    int closes = 0;
    QObject::connect(&import, &StudentPcImport::closeRequested, [&closes] { ++closes; });
    import.connectAll();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("您尚未啟動網路監控功能，學生端連不上教師端")});
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(console.calls.isEmpty());
}

// Each listed PC gets its own connection at the console's port; the states follow each one.
TEST_F(StudentPcImportTest, ConnectAllShowsEachAttemptAsItEnds) {
    QTcpServer pc;
    ASSERT_TRUE(pc.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    console.listenPort = pc.serverPort();
    StudentPcImport import(console, dialogs, dir.path());
    import.pending()->setStringList({QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")});
    import.connectAll();
    // connectAll returns with its done message before the attempts end. Here the console is
    // cleared before it is dropped, the reverse of the import.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("連線作業完成")});
    EXPECT_EQ(console.calls, (QStringList{QStringLiteral("clear"), QStringLiteral("drop")}));
    PcConnectionModel* states = import.states();
    ASSERT_EQ(states->rowCount(), 2);
    EXPECT_EQ(states->index(0, 0).data().toString(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(states->headerData(1, Qt::Horizontal).toString(), QStringLiteral("已連線"));
    // Spins the event loop until no row is still Connecting. The reached PC then reads 是, the
    // other reads 否 with a non-empty tooltip.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return states->count(PcConnectionModel::State::Connecting) == 0; }, 10000));
    EXPECT_EQ(states->index(0, 1).data().toString(), QStringLiteral("是"));
    EXPECT_EQ(states->index(1, 1).data().toString(), QStringLiteral("否"));
    EXPECT_FALSE(states->index(1, 1).data(Qt::ToolTipRole).toString().isEmpty());
    // Confirms the server side really received the connection.
    EXPECT_TRUE(pc.hasPendingConnections() || pc.waitForNewConnection(10000));

    // A second press closes the earlier attempts first and starts again.
    import.connectAll();
    // Right after the second press, before the event loop runs, the first row is back to
    // Connecting.
    EXPECT_EQ(states->state(0), PcConnectionModel::State::Connecting);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return states->state(0) == PcConnectionModel::State::Yes; }, 10000));
}
