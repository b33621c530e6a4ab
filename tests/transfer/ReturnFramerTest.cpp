#include "wire/ReturnFramer.h"
#include "core/TypingSubjects.h"
#include "server/ReturnNames.h"
#include "wire/TransferProtocol.h"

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

namespace {
struct Taken {
    ReturnFramer::Item::Kind kind;
    QByteArray bytes;
    bool operator==(const Taken&) const = default;
};

// Everything ready, then what the quiet time completes, in order.
QList<Taken> takeAll(ReturnFramer& framer) {
    QList<Taken> taken;
    for (;;) {
        if (auto item = framer.takeReady()) {
            taken.append({item->kind, item->bytes});
        } else if (auto settled = framer.takeSettled()) {
            taken.append({settled->kind, settled->bytes});
        } else {
            return taken;
        }
    }
}
} // namespace

// A block cut short by a pause is provisional: what follows it, up to the block size and before
// the next "Command-Take" or "TheEnd", is its rest.
TEST(ReturnFramerTest, BytesAfterAShortBlockAreItsRest) {
    using Kind = ReturnFramer::Item::Kind;
    const QByteArray rest(523, 'r');
    struct Case {
        const char* name;
        QByteArray after; // what arrives after a 500-byte block was cut
        QList<Taken> taken;
    };
    const Case cases[] = {
        {"the rest fills the block, the next word follows",
         rest + "Command-Take",
         {{Kind::BlockRest, rest}, {Kind::Message, "Command-Take"}}},
        {"the rest of the last block, then the end",
         QByteArray(100, 'r') + "TheEnd",
         {{Kind::BlockRest, QByteArray(100, 'r')}, {Kind::Message, "TheEnd"}}},
        {"no rest: the block was the last", "TheEnd", {{Kind::Message, "TheEnd"}}},
        {"a word right after a short block is a word",
         "Command-Take",
         {{Kind::Message, "Command-Take"}}},
        {"a rest holding words stays one piece (the exchange refuses it)",
         QByteArray("TheEndCommand-Take") + QByteArray(505, 'r'),
         {{Kind::BlockRest, QByteArray("TheEndCommand-Take") + QByteArray(505, 'r')}}},
        {"more than the block holds: the excess is text",
         rest + "junk",
         {{Kind::BlockRest, rest}, {Kind::Message, "junk"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReturnFramer framer;
        framer.setMode(ReturnFramer::Mode::Block);
        framer.append(QByteArray(500, 'b'));
        EXPECT_FALSE(framer.takeReady());
        const auto block = framer.takeSettled();
        ASSERT_TRUE(block);
        EXPECT_EQ(block->kind, Kind::Block);
        framer.expectBlockRest(transfer::kBlockSize - block->bytes.size());
        framer.append(c.after);
        EXPECT_EQ(takeAll(framer), c.taken);
        EXPECT_FALSE(framer.inBlockRest());
    }
}

// A rest that itself arrives in pieces keeps the room it has left.
TEST(ReturnFramerTest, RestInPiecesKeepsItsRoom) {
    using Kind = ReturnFramer::Item::Kind;
    ReturnFramer framer;
    framer.expectBlockRest(300);
    framer.append(QByteArray(100, 'a'));
    EXPECT_EQ(takeAll(framer), (QList<Taken>{{Kind::BlockRest, QByteArray(100, 'a')}}));
    EXPECT_TRUE(framer.inBlockRest());
    framer.append(QByteArray(250, 'b'));
    EXPECT_EQ(takeAll(framer), (QList<Taken>{{Kind::BlockRest, QByteArray(200, 'b')},
                                             {Kind::Message, QByteArray(50, 'b')}}));
}

// Back-to-back words cost time in proportion to their bytes: two megabytes of "TheEnd" are cut
// at once (a framer that lower-cases and searches the whole buffer for every word takes hours).
TEST(ReturnFramerTest, FloodOfWordsIsCutInOnePass) {
    ReturnFramer framer;
    const int count = 2 * 1024 * 1024 / 6;
    framer.append(QByteArray("TheEnd").repeated(count));
    int words = 0;
    while (const auto item = framer.takeReady()) {
        ASSERT_EQ(item->bytes, QByteArray("TheEnd"));
        ++words;
    }
    EXPECT_EQ(words, count);
    EXPECT_EQ(framer.buffered(), 0);
}

// After a short block the word alone is the word at once: the block was the last one. Only where
// the same bytes could be the block's rest (a word exactly as long as the room left, or the first
// bytes of a word) does the quiet decide.
TEST(ReturnFramerTest, AWordAloneAfterAShortBlockIsTakenAtOnce) {
    using Kind = ReturnFramer::Item::Kind;
    struct Case {
        const char* name;
        qsizetype room;
        QByteArray after;
        QList<Taken> ready;   // without waiting
        QList<Taken> settled; // once the stream is quiet
    };
    const Case cases[] = {
        {"\"TheEnd\" with more room", 523, "TheEnd", {{Kind::Message, "TheEnd"}}, {}},
        {"\"TheEnd\" with less room", 1, "TheEnd", {{Kind::Message, "TheEnd"}}, {}},
        {"\"Command-Take\"", 100, "command-take", {{Kind::Message, "command-take"}}, {}},
        {"\"TheEnd\" exactly as long as the room", 6, "TheEnd", {}, {{Kind::Message, "TheEnd"}}},
        {"the first bytes of \"TheEnd\"", 3, "The", {}, {{Kind::BlockRest, "The"}}},
        {"rest bytes, then the word",
         523,
         "xyzTheEnd",
         {},
         {{Kind::BlockRest, "xyz"}, {Kind::Message, "TheEnd"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReturnFramer framer;
        framer.expectBlockRest(c.room);
        framer.append(c.after);
        QList<Taken> ready;
        while (const auto item = framer.takeReady())
            ready.append({item->kind, item->bytes});
        EXPECT_EQ(ready, c.ready);
        EXPECT_EQ(takeAll(framer), c.settled);
    }
}
