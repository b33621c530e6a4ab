/*
 * Tests CollectionSetup, which lists what a teacher may collect scores for and, on accept, records
 * the choice in the context, offers to clear leftover temporary scores, and for typing tests
 * creates result folders; it also tests ResultFolders' naming helpers. load() must succeed before
 * accept(). The sub-mode chooses the case: Keyin_Test lists sessions, while the other kinds list
 * classes and use a temporary table of their own. The subject index maps 0 to CHN, 1 to ENG and 3
 * to JPN; index 2 is the subject whose folder is NTest, and -1 gives no subject.
 */
#include "ClassesFixture.h"

#include "logic/classes/CollectionSetup.h"
#include "logic/classes/ResultFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
const QString kDate = QStringLiteral("2025-01-01 00:00:00");
// The exact question text for leftover scores, compared in several tests.
const QString kLeftover =
    QStringLiteral("系統偵到到資料庫中有上次收錄的暫存成績存在，請問是否清除這些暫存成績");
} // namespace

class ClassesCollectionSetup : public ClassesFixture {
protected:
    // Family comes from the prefix: "OA_Test" gives "OA" and "Keyin_Train" gives "Keyin", so both
    // mode fields change together.
    void useKind(const QString& kind) {
        context.mode.subMode = kind;
        context.mode.family =
            kind.startsWith(QStringLiteral("OA")) ? QStringLiteral("OA") : QStringLiteral("Keyin");
    }
    // Counts every row of the named table through the base class's count.
    int rows(const QString& table) { return count(QStringLiteral("SELECT * FROM ") + table); }
};

TEST_F(ClassesCollectionSetup, TypingPracticeCannotChooseTheNumericSubject) {
    useKind(QStringLiteral("Keyin_Train"));
    addClass(QStringLiteral("資一甲"), context.currentUser, kDate);
    CollectionSetup setup(context, dialogs);
    ASSERT_TRUE(setup.load());
    EXPECT_TRUE(setup.subjectsShown());
    EXPECT_TRUE(setup.subjectEnabled(0));
    EXPECT_TRUE(setup.subjectEnabled(1));
    EXPECT_FALSE(setup.subjectEnabled(2));
    EXPECT_TRUE(setup.subjectEnabled(3));
    // Accepting the disabled index still succeeds, but it stores an empty subject instead of the
    // numeric one.
    ASSERT_TRUE(setup.accept(2, QStringLiteral("資一甲")));
    EXPECT_EQ(context.collection.subject, QString()) << "a disabled option counts as none";
    ASSERT_TRUE(setup.accept(3, QStringLiteral("資一甲")));
    EXPECT_EQ(context.collection.subject, QStringLiteral("JPN"));
    EXPECT_EQ(context.collection.className, QStringLiteral("資一甲"));

    // subjectEnabled and subjectsShown read the current kind at call time, so changing the kind on
    // the same object changes the answers without a new load.
    useKind(QStringLiteral("Keyin_Test"));
    EXPECT_TRUE(setup.subjectEnabled(2));
    useKind(QStringLiteral("OA_Test"));
    EXPECT_FALSE(setup.subjectsShown());
}

// A database that refuses the query is not a database without sessions: the teacher is told
// what failed instead of being sent to create a session.
TEST_F(ClassesCollectionSetup, AFailingQueryIsNotAnEmptyList) {
    useKind(QStringLiteral("Keyin_Test"));
    // Dropping the table makes load's query fail. Exactly one Critical message, starting with the
    // read-failure prefix and naming the table, is expected, not the "no sessions" information
    // message.
    exec(QStringLiteral("DROP TABLE RemotTestNumTable"));
    CollectionSetup setup(context, dialogs);
    EXPECT_FALSE(setup.load());
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("資料讀取失敗：")))
        << dialogs.last().text.toStdString();
    EXPECT_TRUE(dialogs.last().text.contains(QStringLiteral("RemotTestNumTable")));
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Critical);
}

// Classes are filtered by teacher equal to the current user and by visibility, then sorted by
// name. "Administrator" sees every teacher's visible classes, and hidden c班 is left out for
// everyone.
TEST_F(ClassesCollectionSetup, ClassListHoldsTheUsersVisibleClassesByName) {
    addClass(QStringLiteral("b班"), QStringLiteral("王老師"), kDate);
    addClass(QStringLiteral("a班"), QStringLiteral("王老師"), kDate);
    addClass(QStringLiteral("c班"), QStringLiteral("王老師"), kDate, 5, QStringLiteral("否"));
    addClass(QStringLiteral("d班"), QStringLiteral("李老師"), kDate);
    addClass(QStringLiteral("e班"), QStringLiteral("管理者"), kDate);
    struct Case {
        QString user;
        QStringList expected;
    };
    const Case cases[] = {
        {QStringLiteral("王老師"), {QStringLiteral("a班"), QStringLiteral("b班")}},
        // The built-in user is not "administrator": it sees its own classes only.
        {QStringLiteral("管理者"), {QStringLiteral("e班")}},
        {QStringLiteral("Administrator"),
         {QStringLiteral("a班"), QStringLiteral("b班"), QStringLiteral("d班"),
          QStringLiteral("e班")}},
    };
    // Every kind that lists classes gives the same list and caption.
    for (const QString& kind :
         {QStringLiteral("Keyin_Train"), QStringLiteral("OA_Train"), QStringLiteral("OA_Test")}) {
        useKind(kind);
        for (const Case& c : cases) {
            context.currentUser = c.user;
            CollectionSetup setup(context, dialogs);
            ASSERT_TRUE(setup.load());
            EXPECT_EQ(setup.items(), c.expected) << c.user.toStdString();
            EXPECT_EQ(setup.listCaption(), QStringLiteral("請選擇收錄班級"));
        }
    }
}

// Sessions are filtered only by visibility, not by teacher: session 03 of another teacher is
// offered, hidden 02 is not, and the order is by number.
TEST_F(ClassesCollectionSetup, SessionListHoldsEveryVisibleSessionByNumber) {
    useKind(QStringLiteral("Keyin_Test"));
    addSession(QStringLiteral("03"), QStringLiteral("李老師"), kDate);
    addSession(QStringLiteral("01"), QStringLiteral("王老師"), kDate);
    addSession(QStringLiteral("02"), QStringLiteral("王老師"), kDate, QStringLiteral("否"));
    context.currentUser = QStringLiteral("王老師");
    CollectionSetup setup(context, dialogs);
    ASSERT_TRUE(setup.load());
    EXPECT_EQ(setup.items(), (QStringList{"01", "03"}));
    EXPECT_EQ(setup.listCaption(), QStringLiteral("請選擇收錄場次"));
}

TEST_F(ClassesCollectionSetup, NothingToOfferSaysSoAndCloses) {
    struct Case {
        QString kind;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("Keyin_Train"), QStringLiteral("未建立可供收錄的班級，請先建立新班級")},
        {QStringLiteral("OA_Test"), QStringLiteral("未建立可供收錄的班級，請先建立新班級")},
        {QStringLiteral("Keyin_Test"), QStringLiteral("未建立可供收錄的場次，請先建立新場次")},
    };
    // A hidden class and another teacher's class are not offered either.
    addClass(QStringLiteral("x"), QStringLiteral("管理者"), kDate, 5, QStringLiteral("否"));
    addClass(QStringLiteral("y"), QStringLiteral("李老師"), kDate);
    for (const Case& c : cases) {
        useKind(c.kind);
        dialogs.clear();
        CollectionSetup setup(context, dialogs);
        EXPECT_FALSE(setup.load());
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.last().text, c.message);
        EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));
        EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);
    }
}

TEST_F(ClassesCollectionSetup, AnEmptyChoiceKeepsTheDialogOpen) {
    addClass(QStringLiteral("資一甲"), context.currentUser, kDate);
    addSession(QStringLiteral("01"), context.currentUser, kDate);
    struct Case {
        QString kind;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("Keyin_Test"), QStringLiteral("請選擇收錄的場次")},
        {QStringLiteral("Keyin_Train"), QStringLiteral("請選擇收錄的班級")},
        {QStringLiteral("OA_Train"), QStringLiteral("請選擇收錄的班級")},
    };
    for (const Case& c : cases) {
        useKind(c.kind);
        dialogs.clear();
        CollectionSetup setup(context, dialogs);
        ASSERT_TRUE(setup.load());
        // An empty name is refused with a kind-specific message, and no folder is made, even for a
        // typing test.
        EXPECT_FALSE(setup.accept(0, QString()));
        EXPECT_EQ(dialogs.texts(), QStringList{c.message});
        EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);
    }
    EXPECT_FALSE(QFileInfo::exists(dataDir() + QStringLiteral("/Test")));
}

TEST_F(ClassesCollectionSetup, LeftoversOfAnotherClassAskNothing) {
    useKind(QStringLiteral("Keyin_Train"));
    addClass(QStringLiteral("資一甲"), context.currentUser, kDate);
    // Leftovers only trigger the question when the class and the chosen subject (index 0, CHN)
    // both match; here neither row does, so both rows stay.
    addPracticeScore(QStringLiteral("資一乙"), QStringLiteral("CHN"));
    addPracticeScore(QStringLiteral("資一甲"), QStringLiteral("ENG")); // another subject
    CollectionSetup setup(context, dialogs);
    ASSERT_TRUE(setup.load());
    EXPECT_TRUE(setup.accept(0, QStringLiteral("資一甲")));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("Temp_Homescore")), 2);
    EXPECT_EQ(context.collection.subject, QStringLiteral("CHN"));
}

TEST_F(ClassesCollectionSetup, YesClearsTheSubjectOfEveryClassAndNoKeepsIt) {
    useKind(QStringLiteral("Keyin_Train"));
    addClass(QStringLiteral("資一甲"), context.currentUser, kDate);
    // Lowercase "chn" under the chosen class matches CHN, so the question is asked. Answering no
    // keeps all 5 rows and accept still returns true.
    addPracticeScore(QStringLiteral("資一甲"), QStringLiteral("chn"));
    addPracticeScore(QStringLiteral("資一乙"), QVariant()); // no subject: belongs to none
    addPracticeScore(QStringLiteral("資一乙"), QStringLiteral("CHN"));
    addPracticeScore(QStringLiteral("資一甲"), QStringLiteral("ENG"));
    addPracticeScore(QStringLiteral("資一乙"), QStringLiteral("JPN"));
    CollectionSetup setup(context, dialogs);
    ASSERT_TRUE(setup.load());

    dialogs.answers.enqueue(false);
    EXPECT_TRUE(setup.accept(0, QStringLiteral("資一甲")));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.last().kind, QStringLiteral("question"));
    EXPECT_EQ(dialogs.last().text, kLeftover);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("是否刪除"));
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Question);
    EXPECT_EQ(rows(QStringLiteral("Temp_Homescore")), 5);

    dialogs.answers.enqueue(true);
    // Answering yes deletes the subject's rows of every class, both "chn" and CHN, leaving 3: the
    // null row, ENG and JPN.
    EXPECT_TRUE(setup.accept(0, QStringLiteral("資一甲")));
    EXPECT_EQ(count(QStringLiteral("SELECT Keyin FROM Temp_Homescore ORDER BY Keyin")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_Homescore WHERE Keyin IN ('ENG', 'JPN')")),
              2);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_Homescore WHERE Keyin IS NULL")), 1);
}

// The leftovers go only after a copy of the database holding them has been taken.
TEST_F(ClassesCollectionSetup, ClearedLeftoversAreInTheBackupTakenJustBefore) {
    useKind(QStringLiteral("Keyin_Train"));
    addClass(QStringLiteral("資一甲"), context.currentUser, kDate);
    addPracticeScore(QStringLiteral("資一甲"), QStringLiteral("CHN"));
    addPracticeScore(QStringLiteral("資一乙"), QStringLiteral("CHN"));
    CollectionSetup setup(context, dialogs);
    ASSERT_TRUE(setup.load());
    // One backup file ending in "-clearing.rer" is expected, and it still holds both CHN rows that
    // the live table no longer has.
    dialogs.answers.enqueue(true);
    EXPECT_TRUE(setup.accept(0, QStringLiteral("資一甲")));
    EXPECT_EQ(rows(QStringLiteral("Temp_Homescore")), 0);
    ASSERT_EQ(backups().size(), 1);
    EXPECT_TRUE(backups().first().endsWith(QStringLiteral("-clearing.rer")));
    EXPECT_EQ(countIn(backups().first(), QStringLiteral("SELECT * FROM Temp_Homescore")), 2);
}

TEST_F(ClassesCollectionSetup, TypingTestLeftoversAreLookedForBySessionAndSubject) {
    useKind(QStringLiteral("Keyin_Test"));
    addSession(QStringLiteral("01"), context.currentUser, kDate);
    // Session 02's English row and session 01's Chinese row match neither the session nor the
    // subject together, so accepting English for 01 asks nothing.
    addTestScore(QStringLiteral("02"), QStringLiteral("ENG"));
    addTestScore(QStringLiteral("01"), QStringLiteral("CHN"));
    CollectionSetup setup(context, dialogs);
    ASSERT_TRUE(setup.load());
    EXPECT_TRUE(setup.accept(1, QStringLiteral("01")));
    EXPECT_TRUE(dialogs.shown.isEmpty()) << "English leftovers are of another session";

    addTestScore(QStringLiteral("01"), QStringLiteral("ENG"));
    // Once 01 has an English row, yes deletes English rows of every session, both 01 and 02,
    // leaving the single Chinese row.
    dialogs.answers.enqueue(true);
    EXPECT_TRUE(setup.accept(1, QStringLiteral("01")));
    EXPECT_EQ(dialogs.texts(), QStringList{kLeftover});
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Temp_TestScore_Collection")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Keyin FROM Temp_TestScore_Collection")).toString(),
              QStringLiteral("CHN"));
    EXPECT_EQ(context.collection.session, QStringLiteral("01"));
    // The session is stored both as the current and as the saved collection session.
    EXPECT_EQ(context.collection.savedSession, QStringLiteral("01"));
    EXPECT_EQ(context.collection.subject, QStringLiteral("ENG"));
}

TEST_F(ClassesCollectionSetup, OfficeLeftoversOfTheClassClearTheWholeTable) {
    struct Case {
        QString kind;
        QString table;
    };
    const Case cases[] = {
        {QStringLiteral("OA_Train"), QStringLiteral("Temp_STD_SCORE_Collection")},
        {QStringLiteral("OA_Test"), QStringLiteral("Temp_STD_TestScore_Collection")},
    };
    addClass(QStringLiteral("資一甲"), context.currentUser, kDate);
    for (const Case& c : cases) {
        useKind(c.kind);
        // Office kinds map to a temporary table of their own and take no subject index, so -1 is
        // passed.
        EXPECT_EQ(CollectionSetup::temporaryTable(c.kind), c.table);
        // A row of another class alone raises no question.
        exec(QStringLiteral("INSERT INTO %1 (ID, ClassNameB) VALUES ('a', '資一乙')").arg(c.table));
        CollectionSetup setup(context, dialogs);
        ASSERT_TRUE(setup.load());
        dialogs.clear();
        EXPECT_TRUE(setup.accept(-1, QStringLiteral("資一甲")));
        EXPECT_TRUE(dialogs.shown.isEmpty());

        // One row of the chosen class raises the question, and yes empties the whole table, the
        // other class's row included. dialogs was cleared before the first accept, so only this
        // question is listed.
        exec(QStringLiteral("INSERT INTO %1 (ID, ClassNameB) VALUES ('b', '資一甲')").arg(c.table));
        dialogs.answers.enqueue(true);
        EXPECT_TRUE(setup.accept(-1, QStringLiteral("資一甲")));
        EXPECT_EQ(dialogs.texts(), QStringList{kLeftover});
        EXPECT_EQ(rows(c.table), 0);
        EXPECT_EQ(context.collection.subject, QString());
    }
    EXPECT_FALSE(QFileInfo::exists(dataDir() + QStringLiteral("/Test")))
        << "only typing tests get result folders";
}

TEST_F(ClassesCollectionSetup, TypingTestMakesMissingResultFoldersOnce) {
    useKind(QStringLiteral("Keyin_Test"));
    addSession(QStringLiteral("01"), context.currentUser, kDate);
    const QString session = dataDir() + QStringLiteral("/Test/NTest/01");
    // A seat folder that is already there is left as it is, with what it holds.
    ASSERT_TRUE(QDir().mkpath(session + QStringLiteral("/0105")));
    QFile kept(session + QStringLiteral("/0105/answer.txt"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("kept");
    kept.close();

    CollectionSetup setup(context, dialogs);
    ASSERT_TRUE(setup.load());
    ASSERT_TRUE(setup.accept(2, QStringLiteral("01")));
    EXPECT_TRUE(setup.folders().ok);
    // Index 2 gives NTest. Seats 0101 to 0199 are 99 folders, one already existed, so 98 are
    // reported as created and the kept file survives.
    EXPECT_EQ(setup.folders().created.size(), 98);
    QStringList seats = QDir(session).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_EQ(seats.size(), 99);
    EXPECT_EQ(seats.first(), QStringLiteral("0101"));
    // Seat numbers are zero-padded to two digits, so 0109 sorts ninth by name.
    EXPECT_EQ(seats.at(8), QStringLiteral("0109"));
    EXPECT_EQ(seats.last(), QStringLiteral("0199"));
    EXPECT_TRUE(QFileInfo::exists(session + QStringLiteral("/0105/answer.txt")));

    // A second accept for the same session and subject finds every folder present and creates
    // none.
    ASSERT_TRUE(setup.accept(2, QStringLiteral("01")));
    EXPECT_TRUE(setup.folders().created.isEmpty());

    // Another subject gets its own tree: Test exists, the rest is new.
    ASSERT_TRUE(setup.accept(0, QStringLiteral("01")));
    // CHN needs CTest, its session folder and 99 seats, 101 in all, with the parent listed first
    // and Test not counted.
    EXPECT_EQ(setup.folders().created.size(), 1 + 1 + 99);
    EXPECT_EQ(setup.folders().created.first(), dataDir() + QStringLiteral("/Test/CTest"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ClassesCollectionSetup, ASessionThatCannotNameAFolderIsRefused) {
    useKind(QStringLiteral("Keyin_Test"));
    // Written around the session window, which takes digits only.
    addSession(QStringLiteral("../x"), context.currentUser, kDate);
    CollectionSetup setup(context, dialogs);
    ASSERT_TRUE(setup.load());
    // The refusal happens before anything is created: neither the escaped path nor the subject
    // folder exists afterwards.
    EXPECT_FALSE(setup.accept(0, QStringLiteral("../x")));
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Critical);
    EXPECT_FALSE(QFileInfo::exists(dataDir() + QStringLiteral("/Test/x")));
    EXPECT_FALSE(QFileInfo::exists(dataDir() + QStringLiteral("/Test/CTest")));
}

TEST(ClassesResultFolders, NamesFollowSubjectSessionAndSeat) {
    // A subject's first letter plus "Test" names its folder, so JPN gives JTest; an empty subject
    // drops that level.
    EXPECT_EQ(ResultFolders::sessionPath(QStringLiteral("/d"), QStringLiteral("JPN"),
                                         QStringLiteral("07")),
              QStringLiteral("/d/Test/JTest/07"));
    EXPECT_EQ(ResultFolders::sessionPath(QStringLiteral("/d"), QString(), QStringLiteral("07")),
              QStringLiteral("/d/Test/07"));
    // A seat name is the session followed by the seat number padded to two digits: 07 and 3 give
    // 0703.
    EXPECT_EQ(ResultFolders::seatName(QStringLiteral("07"), 3), QStringLiteral("0703"));
    EXPECT_EQ(ResultFolders::seatName(QStringLiteral("07"), 99), QStringLiteral("0799"));
    // Empty names, dot names, either path separator, a drive-like colon and a newline are all
    // rejected, while a plain two-digit session is accepted.
    for (const QString& bad :
         {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
          QStringLiteral("a\\b"), QStringLiteral("C:"), QStringLiteral("a\nb")})
        EXPECT_FALSE(ResultFolders::isSafeName(bad)) << bad.toStdString();
    EXPECT_TRUE(ResultFolders::isSafeName(QStringLiteral("01")));
}
