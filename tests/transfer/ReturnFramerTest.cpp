#include "monitor/transfer/ReturnFramer.h"
#include "monitor/transfer/ReturnNames.h"
#include "shell/TypingSubjects.h"

#include <QList>

#include <gtest/gtest.h>

namespace {
QList<QByteArray> readyTexts(ReturnFramer& framer) {
    QList<QByteArray> texts;
    while (auto item = framer.takeReady())
        texts << item->bytes;
    return texts;
}
} // namespace

// Messages that arrive together are cut where the next word begins; a whole word that no other
// word starts with needs no waiting, and "SendFile" waits because "SendFileName" might follow.
TEST(ReturnFramerTest, CutsMessagesAtTheNextWord) {
    struct Case {
        const char* name;
        QByteArray arrival;
        QList<QByteArray> ready;
        QByteArray settled; // what the quiet time completes afterwards
    };
    const Case cases[] = {
        {"two words",
         "Can_I_Sending_Now?FileSendedSucess",
         {"Can_I_Sending_Now?", "FileSendedSucess"},
         ""},
        {"prefix waits", "SendFile", {}, "SendFile"},
        {"prefix then longer", "SendFileSendFileName", {"SendFile", "SendFileName"}, ""},
        // A whole word starts here even though a longer word could still be arriving.
        {"word that starts a longer one ends the arrival",
         "Can_I_Sending_Now?SendFile",
         {"Can_I_Sending_Now?"},
         "SendFile"},
        {"bracketed record then word",
         "[EnterMode] a,b,c[EndProcess]",
         {"[EnterMode] a,b,c"},
         "[EndProcess]"},
        {"letter case ignored", "theendENDPROCESS", {"theend", "ENDPROCESS"}, ""},
        {"parameters wait", "OpenFileToWrite,0105", {}, "OpenFileToWrite,0105"},
        {"parameters may still come", "OpenFileToWrite", {}, "OpenFileToWrite"},
        {"unknown text waits", "hello", {}, "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReturnFramer framer;
        framer.append(c.arrival);
        EXPECT_EQ(readyTexts(framer), c.ready);
        const auto rest = framer.takeSettled();
        EXPECT_EQ(rest ? rest->bytes : QByteArray(), c.settled);
        EXPECT_EQ(framer.buffered(), 0);
    }
}

TEST(ReturnFramerTest, WordSplitOverReadsIsJoined) {
    ReturnFramer framer;
    framer.append("Comm");
    EXPECT_FALSE(framer.takeReady());
    framer.append("and-Ta");
    EXPECT_FALSE(framer.takeReady());
    framer.append("ke");
    const auto item = framer.takeReady();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->bytes, QByteArray("Command-Take"));
}

// After "Command-Take" the bytes are a block, even when they look like words: complete at 1023
// bytes (the rest is the next message) or, for the last block, when the sender goes quiet.
TEST(ReturnFramerTest, BlocksAreBinaryAndWholeAt1023Bytes) {
    ReturnFramer framer;
    framer.setMode(ReturnFramer::Mode::Block);
    QByteArray block = QByteArray("TheEnd") + QByteArray(1017, '\0');
    framer.append(block.left(500));
    EXPECT_FALSE(framer.takeReady());
    framer.append(block.mid(500) + "Command-Take");
    auto item = framer.takeReady();
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isBlock());
    EXPECT_EQ(item->bytes, block);
    EXPECT_EQ(framer.mode(), ReturnFramer::Mode::Text);
    item = framer.takeReady();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->bytes, QByteArray("Command-Take"));

    framer.setMode(ReturnFramer::Mode::Block);
    EXPECT_FALSE(framer.takeSettled()); // nothing arrived yet: keep waiting for the block
    framer.append("SendFile");
    EXPECT_FALSE(framer.takeReady());
    item = framer.takeSettled();
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isBlock());
    EXPECT_EQ(item->bytes, QByteArray("SendFile"));
}

// A file name is taken whole when the sender goes quiet, words inside it included.
TEST(ReturnFramerTest, FileNameIsNotCutAtWords) {
    ReturnFramer framer;
    framer.setMode(ReturnFramer::Mode::Name);
    framer.append("report_TheEnd_SendFile.txt");
    EXPECT_FALSE(framer.takeReady());
    const auto item = framer.takeSettled();
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->isBlock());
    EXPECT_EQ(item->bytes, QByteArray("report_TheEnd_SendFile.txt"));
}

TEST(ReturnNamesTest, OnlyPlainSingleComponentsAreSafe) {
    const QString safe[] = {"0105", "CHN001.TXT", QStringLiteral("測驗一.doc"), "a.b.c", "a b"};
    const QString unsafe[] = {"",
                              "..",
                              ".",
                              "../../x",
                              "/etc/x",
                              "a/b",
                              "a\\b",
                              "C:",
                              "C:x.txt",
                              "\\\\server\\x",
                              "x\ny",
                              "x\ty",
                              QString(201, QLatin1Char('a')),
                              QString(70, QChar(0x6e2c)),
                              "a..b"};
    QString why;
    for (const QString& name : safe)
        EXPECT_TRUE(transfer::isSafeReturnName(name, &why)) << name.toStdString();
    for (const QString& name : unsafe) {
        why.clear();
        EXPECT_FALSE(transfer::isSafeReturnName(name, &why)) << name.toStdString();
        EXPECT_FALSE(why.isEmpty());
    }
}

TEST(ReturnNamesTest, SubjectFolders) {
    EXPECT_EQ(TypingSubjects::returnFolderOf("CHN"), "CTest");
    EXPECT_EQ(TypingSubjects::returnFolderOf("eng"), "ETest");
    EXPECT_EQ(TypingSubjects::returnFolderOf("NUM"), "NTest");
    EXPECT_EQ(TypingSubjects::returnFolderOf(" jpn"), "JTest");
    EXPECT_EQ(TypingSubjects::returnFolderOf(""), "CTest");
    EXPECT_EQ(TypingSubjects::returnFolderOf("XYZ"), "CTest");
}
