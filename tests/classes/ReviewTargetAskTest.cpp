/*
 * Tests ReviewTargetAsk, which builds the captions and choices of the review-target prompt from
 * the shared context and, on accept, writes the chosen target back into context.review. load()
 * fills view() and clears review.confirmed. In training mode it shows the current class, whose
 * batch list comes from MaxClass, and adds an unknown class with ten batches. In test mode it
 * shows the session and the separator hints. accept(custom, text1, batch, text2) validates the
 * custom entry or asks a confirming question, then sets the target and the confirmed flag.
 */
#include "ClassesFixture.h"

#include "logic/classes/ReviewTargetAsk.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {
// Creation date for seeded classes; none of these tests depend on its value.
const QString kDate = QStringLiteral("2025-01-01 00:00:00");
// Builds the expected batch list "1" to "last" as strings; it is empty when last is below 1.
QStringList oneTo(int last) {
    QStringList numbers;
    for (int n = 1; n <= last; ++n)
        numbers << QString::number(n);
    return numbers;
}
} // namespace

class ClassesReviewTarget : public ClassesFixture {
protected:
    // confirmed starts true, so each test can see load() reset it.
    void SetUp() override {
        ClassesFixture::SetUp();
        context.review.confirmed = true; // left over from an earlier review
    }
};

// For a class not yet in RemotClassTable, load() inserts it as visible, owned by the current user,
// dated at midnight on the day set through setToday, and with MaxClass 10. The default option then
// joins class and batch, so "資三丙" with batch "3" gives "資三丙_梯次3" without a dialog.
TEST_F(ClassesReviewTarget, TrainingReviewOfAnUnknownClassAddsItWithTenBatches) {
    context.mode.testMode = false;
    context.mode.subMode = QStringLiteral("Keyin_Train");
    context.currentUser = QStringLiteral("王老師");
    context.review.className = QStringLiteral("資三丙");
    ReviewTargetAsk ask(context, dialogs);
    ask.setToday(QDate(2026, 2, 1));
    ask.load();
    EXPECT_FALSE(context.review.confirmed);
    const ReviewTargetAsk::View& view = ask.view();
    EXPECT_EQ(view.windowCaption, QStringLiteral("覆核班級確認"));
    EXPECT_EQ(view.frameCaption, QStringLiteral("請選擇要覆核到那個班級"));
    EXPECT_EQ(view.option1Caption, QStringLiteral("預設班級"));
    EXPECT_EQ(view.option2Caption, QStringLiteral("自訂班級"));
    EXPECT_EQ(view.text1, QStringLiteral("資三丙"));
    EXPECT_EQ(view.batches, oneTo(10));
    EXPECT_TRUE(view.batchShown);
    EXPECT_FALSE(view.hintsShown);
    EXPECT_FALSE(view.choiceEnabled);

    ASSERT_EQ(count(QStringLiteral("SELECT * FROM RemotClassTable")), 1);
    QSqlQuery row;
    ASSERT_TRUE(row.exec(QStringLiteral(
        "SELECT ClassName, IsVisable, Teacher, CreateDate, MaxClass FROM RemotClassTable")));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("資三丙"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("是"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("王老師"));
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("2026-02-01 00:00:00"));
    EXPECT_EQ(row.value(4).toInt(), 10);

    EXPECT_TRUE(ask.accept(false, view.text1, QStringLiteral("3"), QString()));
    EXPECT_EQ(context.review.target, QStringLiteral("資三丙_梯次3"));
    EXPECT_TRUE(context.review.confirmed);
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(ClassesReviewTarget, TrainingReviewOfAKnownClassUsesItsBatches) {
    context.mode.testMode = false;
    addClass(QStringLiteral("資一甲"), QStringLiteral("李老師"), kDate, 3);
    struct Case {
        QString currentClass;
        QString text1;
    };
    // "*" (all classes) is reviewed across classes, which is then a class of its own.
    const Case cases[] = {{QStringLiteral("資一甲"), QStringLiteral("資一甲")},
                          {QStringLiteral("*"), QStringLiteral("跨班級覆核")}};
    // For "*", both the view and context.review.className switch to the cross-class label.
    for (const Case& c : cases) {
        context.review.className = c.currentClass;
        ReviewTargetAsk ask(context, dialogs);
        ask.load();
        EXPECT_EQ(ask.view().text1, c.text1);
        EXPECT_EQ(context.review.className, c.text1);
    }
    // The ask object is built before className changes, so load() must read the context at call
    // time. The count of 2 is the known class plus the cross-class label added on the loop's
    // second pass.
    ReviewTargetAsk ask(context, dialogs);
    context.review.className = QStringLiteral("資一甲");
    ask.load();
    EXPECT_EQ(ask.view().batches, oneTo(3));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM RemotClassTable")), 2);
}

// The custom option with an empty name is refused with an information message and stays
// unconfirmed. Once a name is given, it becomes the target exactly as typed.
TEST_F(ClassesReviewTarget, TrainingCustomTargetNeedsAName) {
    context.mode.testMode = false;
    context.review.className = QStringLiteral("資一甲");
    ReviewTargetAsk ask(context, dialogs);
    ask.load();
    EXPECT_FALSE(ask.accept(true, QStringLiteral("資一甲"), QStringLiteral("1"), QString()));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("請輸入你要覆核成績到班級那一梯次")});
    EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);
    EXPECT_FALSE(context.review.confirmed);
    EXPECT_TRUE(ask.accept(true, QStringLiteral("資一甲"), QStringLiteral("1"),
                           QStringLiteral("資一甲_梯次9")));
    EXPECT_EQ(context.review.target, QStringLiteral("資一甲_梯次9"));
    EXPECT_TRUE(context.review.confirmed);
}

// testMode is not set here, so the fixture's context is in test mode. "*" shows the cross-session
// label in the view, but unlike the class case the context's session keeps "*". Test mode adds no
// class rows.
TEST_F(ClassesReviewTarget, TestModeShowsTheSessionAndTheSeparatorHints) {
    struct Case {
        QString session;
        QString text1;
    };
    const Case cases[] = {{QStringLiteral("04"), QStringLiteral("04")},
                          {QStringLiteral("*"), QStringLiteral("跨場次覆核")}};
    for (const Case& c : cases) {
        context.review.session = c.session;
        ReviewTargetAsk ask(context, dialogs);
        ask.load();
        const ReviewTargetAsk::View& view = ask.view();
        EXPECT_EQ(view.windowCaption, QStringLiteral("覆核場次確認"));
        EXPECT_EQ(view.frameCaption, QStringLiteral("請選擇要覆核到那個場次"));
        EXPECT_EQ(view.option1Caption, QStringLiteral("一般覆核"));
        EXPECT_EQ(view.option2Caption, QStringLiteral("班際排名覆核"));
        EXPECT_EQ(view.text1, c.text1);
        EXPECT_EQ(context.review.session, c.session);
        EXPECT_FALSE(view.batchShown);
        EXPECT_TRUE(view.hintsShown);
        EXPECT_TRUE(view.choiceEnabled);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM RemotClassTable")), 0);
}

// A custom session must be non-empty and contain an underscore. While refused, the session stays
// "04" and unconfirmed. On acceptance, the typed text replaces the session.
TEST_F(ClassesReviewTarget, CustomSessionNeedsAnUnderscore) {
    context.review.session = QStringLiteral("04");
    ReviewTargetAsk ask(context, dialogs);
    ask.load();
    struct Case {
        QString text2;
        QString message; // empty when accepted
    };
    const Case cases[] = {
        {QString(), QStringLiteral("請輸入你要覆核成績到那個場次")},
        {QStringLiteral("大會考"),
         QStringLiteral("請以底線「_」區隔開「會考名稱」及「班級識別名稱」，例：大會考_資一甲")},
        {QStringLiteral("大會考_資一甲"), QString()},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        // accept returns true only for the case that expects no message.
        EXPECT_EQ(ask.accept(true, QStringLiteral("04"), QString(), c.text2), c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.shown.isEmpty());
        } else {
            EXPECT_EQ(dialogs.texts(), QStringList{c.message});
            EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));
            EXPECT_EQ(dialogs.last().icon, Dialogs::Icon::Information);
            EXPECT_FALSE(context.review.confirmed);
            EXPECT_EQ(context.review.session, QStringLiteral("04"));
        }
    }
    EXPECT_EQ(context.review.session, QStringLiteral("大會考_資一甲"));
    EXPECT_TRUE(context.review.confirmed);
}

// Under Keyin_Test, the default option first asks a question. Answering no returns false and
// leaves the review unconfirmed. Answering yes sets the target to the session plus "_梯次", so "04"
// gives "04_梯次".
TEST_F(ClassesReviewTarget, DefaultTargetOfATypingTestAsksFirst) {
    context.mode.subMode = QStringLiteral("Keyin_Test");
    context.review.session = QStringLiteral("04");
    ReviewTargetAsk ask(context, dialogs);
    ask.load();
    dialogs.answers.enqueue(false);
    EXPECT_FALSE(ask.accept(false, QStringLiteral("04"), QString(), QString()));
    EXPECT_EQ(dialogs.last().kind, QStringLiteral("question"));
    EXPECT_EQ(dialogs.last().text,
              QStringLiteral("一般覆核的成績將無法進行班際排名，是否確定覆核"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("是否覆核"));
    EXPECT_FALSE(context.review.confirmed);

    dialogs.answers.enqueue(true);
    EXPECT_TRUE(ask.accept(false, QStringLiteral("04"), QString(), QString()));
    EXPECT_EQ(context.review.target, QStringLiteral("04_梯次"));
    EXPECT_TRUE(context.review.confirmed);

    // Other kinds take the default target without asking.
    context.mode.subMode = QStringLiteral("OA_Test");
    dialogs.clear();
    // The prompt is reloaded after the sub mode changes and the recorded dialogs are cleared, so
    // the final check sees only this accept.
    ask.load();
    EXPECT_TRUE(ask.accept(false, QStringLiteral("04"), QString(), QString()));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}
