/*
 * Tests OaCommands::handle, which turns one text from a PC into an OaOutcome. The outcome carries
 * replies to send, lines for the console panes, a tag to keep, whether to close the connection,
 * and values such as a confirmed paper, a computer name, a notice or an unknown command. No
 * network is used: each case builds a WorkMode and a SchoolIdentity, calls handle with a peer, the
 * text and the student flag, and compares the outcome field by field. A table covers the
 * catalogue's commands; separate tests cover student messages, unreadable texts and unknown
 * commands. The first test pins the framer's keyword list.
 */
#include "server/OaCommands.h"
#include "core/SchoolIdentity.h"
#include "core/WorkMode.h"
#include "wire/OaMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {
// A login tag of four comma-separated fields. The expected lines show the first field used as the
// computer name (PC-07) and the third as the student.
const QString kTag = QStringLiteral("PC-07,A123456789,陳小明,資訊一甲");
// kPeer already carries the tag. kUntagged has none and is used where the login itself is expected
// to set the tag.
const OaPeer kPeer{QStringLiteral("127.0.0.8"), kTag};
const OaPeer kUntagged{QStringLiteral("127.0.0.8"), QString()};

// Builds a red errors-pane line, the form each refusal in the table expects.
OaLine errorLine(const QString& text) {
    return {OaPane::Errors, OaColour::Red, text};
}
} // namespace

// Lets gtest print an OaLine in a failed comparison as pane number, colour number and text.
inline void PrintTo(const OaLine& line, std::ostream* out) {
    *out << static_cast<int>(line.pane) << "/" << static_cast<int>(line.colour) << " "
         << line.text.toStdString();
}

// Compared as a whole list, so the order of the keywords matters too.
TEST(OaMessageTest, FramerKeywordsAreTheCommandsOfTheCatalogue) {
    EXPECT_EQ(OaMessage::keywords(),
              (QList<QByteArray>{"AskSchoolCod", "GetTestDataSuccess", "ComputerName",
                                 "ConnectionMe", "Message", "HOST", "EnterMode", "QUIT"}));
}

// Every command of the catalogue in one table: what the console answers, logs and does. Each
// row fills in the outcome it expects; what it leaves alone is expected empty.
TEST(OaCommandsTest, EachCommandAnswersLogsAndActsAsItsRowSays) {
    using Expect = std::function<void(OaOutcome&)>;
    struct Case {
        const char* name;
        QString workMode;
        // When true, the logged lines name the student and computer taken from the tag, as in the
        // rows named for the student.
        bool withStudent;
        SchoolIdentity school;
        OaPeer peer;
        QString text;
        // Fills a default OaOutcome with only the fields its row changes; every other field is
        // expected at its default.
        Expect expect;
    };
    const QString office = WorkMode::office();
    const QString typing = WorkMode::typing();
    const SchoolIdentity school{QStringLiteral("市立高中"), QStringLiteral("123456")};
    const QString officeOnly = QStringLiteral("[Error] 僅接受 ZRB_OA 網路會考模式連線");
    const QString keyinOnly = QStringLiteral("[Error] 僅接受 中文輸入模式連線");
    const QString forced = QStringLiteral("   電腦IP位址：127.0.0.8 發生連線錯誤，連線強制關閉");
    // The named form has three spaces before the address field, while the named accepted-login
    // line has two; lines are compared as exact text.
    const QString forcedNamed = QStringLiteral(
        "   學生：陳小明  電腦名稱：PC-07   電腦IP位址：127.0.0.8 發生連線錯誤，連線強制關閉");
    const OaLine accepted{OaPane::Online, OaColour::Black,
                          QStringLiteral("   電腦IP位址：127.0.0.8 已連線...")};
    // Builds a refusal: one reply, the given lines, the optional tag, and the connection closed.
    const auto refused = [](const QString& reply, QList<OaLine> lines,
                            std::optional<QString> tag = std::nullopt) -> Expect {
        return [=](OaOutcome& o) {
            o.replies = {reply};
            o.lines = lines;
            // Rows that log in with a tag expect it kept even when refused; rows without a tag in
            // the text pass none.
            o.tag = tag;
            o.closeConnection = true;
        };
    };
    const Case cases[] = {
        {"school", office, false, school, kPeer, QStringLiteral("[AskSchoolCod] "),
         [](OaOutcome& o) {
             o.replies = {QStringLiteral("[SchoolName] 市立高中,123456")};
         }},
        {"school without a code",
         office,
         false,
         {QStringLiteral("市立高中"), QString()},
         kPeer,
         QStringLiteral("[AskSchoolCod] whatever"),
         [](OaOutcome& o) {
             // The school needs both a name and a code: with either one empty, the answer is
             // Nothing,Nothing.
             o.replies = {QStringLiteral("[SchoolName] Nothing,Nothing")};
         }},
        {"school without a name",
         office,
         false,
         {QString(), QStringLiteral("123456")},
         kPeer,
         QStringLiteral("[askschoolcod] "),
         [](OaOutcome& o) {
             // The lowercase keyword is still recognised, so the keyword match ignores case. The
             // mode name does not: the oa_cai row further down counts as an unknown mode.
             o.replies = {QStringLiteral("[SchoolName] Nothing,Nothing")};
         }},
        {"accepted login", office, false, school, kUntagged,
         QStringLiteral("[EnterMode] OA_CAI,") + kTag,
         [&](OaOutcome& o) {
             o.lines = {accepted};
             // The tag is the text after the mode name and its comma.
             o.tag = kTag;
         }},
        {"accepted login naming the student", office, true, school, kUntagged,
         QStringLiteral("[EnterMode] OA_CAI,") + kTag,
         [](OaOutcome& o) {
             o.lines = {{OaPane::Online, OaColour::Black,
                         QStringLiteral(
                             "   學生：陳小明  電腦名稱：PC-07  電腦IP位址：127.0.0.8 已連線...")}};
             o.tag = kTag;
         }},
        {"login without a tag keeps the old one", office, false, school, kPeer,
         QStringLiteral("[EnterMode] OA_CAI"),
         [&](OaOutcome& o) {
             // No tag follows the mode, so the outcome's tag stays empty and the peer keeps the
             // one it has.
             o.lines = {accepted};
         }},
        {"typing client refused by the office console", office, false, school, kUntagged,
         QStringLiteral("[EnterMode] OA_Keyin,") + kTag,
         refused(officeOnly,
                 {errorLine(QStringLiteral("   電腦IP位址：127.0.0.8 連線模式錯誤，因為電腦位址以 "
                                           "中文輸入模式登入")),
                  errorLine(forced)},
                 kTag)},
        {"typing client refused, naming the student", office, true, school, kUntagged,
         QStringLiteral("[EnterMode] OA_Keyin,") + kTag,
         refused(
             officeOnly,
             {errorLine(QStringLiteral("   學生：陳小明  電腦名稱：PC-07   電腦IP位址：127.0.0.8 "
                                       "連線模式錯誤，因為電腦位址以 中文輸入模式登入")),
              errorLine(forcedNamed)},
             kTag)},
        {"unknown mode refused by the office console", office, false, school, kPeer,
         QStringLiteral("[EnterMode] OA_XYZ"),
         refused(officeOnly, {errorLine(QStringLiteral("   電腦IP位址：127.0.0.8 "
                                                       "連線發生錯誤，因為電腦位址以不明模式登入")),
                              errorLine(forced)})},
        {"office client refused while typing", typing, false, school, kPeer,
         QStringLiteral("[EnterMode] OA_CAI"),
         refused(keyinOnly,
                 {errorLine(QStringLiteral("   電腦IP位址：127.0.0.8 連線模式錯誤，因為電腦位址以 "
                                           "OA 網路會考模式登入")),
                  errorLine(forced)})},
        {"unknown mode refused while typing", typing, false, school, kPeer,
         QStringLiteral("[EnterMode] oa_cai"),
         refused(keyinOnly, {errorLine(QStringLiteral("   電腦IP位址：127.0.0.8 "
                                                      "連線發生錯誤，因為電腦位址以不明模式登入")),
                             errorLine(forced)})},
        {"typing client accepted while typing", typing, false, school, kPeer,
         QStringLiteral("[EnterMode] OA_Keyin"),
         [&](OaOutcome& o) {
             // A typing client is accepted in typing mode with the same line an office client gets
             // in office mode.
             o.lines = {accepted};
         }},
        {"confirmation", office, false, school, kPeer,
         QStringLiteral("[GetTestDataSuccess] W03-0001"),
         [](OaOutcome& o) {
             o.lines = {
                 {OaPane::Sent, OaColour::Green,
                  QStringLiteral("   試卷編號：W03-0001 已確實被派送到 IP位址：127.0.0.8 的電腦")}};
             // The paper number after the keyword is reported so the console can count the
             // confirmation.
             o.confirmedPaper = QStringLiteral("W03-0001");
         }},
        {"confirmation naming the student", office, true, school, kPeer,
         QStringLiteral("[GetTestDataSuccess] W03-0001"),
         [](OaOutcome& o) {
             o.lines = {{OaPane::Sent, OaColour::Green,
                         QStringLiteral("   試卷編號：W03-0001 已確實被派送到 學生：陳小明   "
                                        "IP位址：127.0.0.8 的電腦")}};
             o.confirmedPaper = QStringLiteral("W03-0001");
         }},
        {"computer name", office, false, school, kPeer, QStringLiteral("[ComputerName] PC-07"),
         [](OaOutcome& o) {
             // Reported as address, comma, name.
             o.computerName = QStringLiteral("127.0.0.8,PC-07");
         }},
        {"connection check", office, false, school, kPeer, QStringLiteral("[ConnectionMe] "),
         [](OaOutcome&) {
         }},
        {"host text", office, false, school, kPeer, QStringLiteral("[HOST] 192.168.1.1:690"),
         [](OaOutcome&) {
         }},
        {"quit", office, false, school, kPeer, QStringLiteral("[QUIT] "),
         [](OaOutcome& o) {
             // left is the only field set; closeConnection stays false.
             o.left = true;
         }},
        {"quit without brackets", office, false, school, kPeer, QStringLiteral("quit "),
         [](OaOutcome& o) {
             // Also recognised without brackets.
             o.left = true;
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        WorkMode mode;
        mode.workMode = test.workMode;
        // A fresh OaCommands per case, since each row may use its own mode and school.
        const OaCommands commands(mode, test.school);
        const OaOutcome outcome = commands.handle(test.peer, test.text, test.withStudent);
        OaOutcome expected;
        test.expect(expected);
        EXPECT_FALSE(outcome.failure) << outcome.failure->reason.toStdString();
        EXPECT_EQ(outcome.replies, expected.replies);
        EXPECT_EQ(outcome.lines, expected.lines);
        EXPECT_EQ(outcome.tag, expected.tag);
        EXPECT_EQ(outcome.closeConnection, expected.closeConnection);
        EXPECT_EQ(outcome.left, expected.left);
        EXPECT_EQ(outcome.confirmedPaper, expected.confirmedPaper);
        EXPECT_EQ(outcome.computerName, expected.computerName);
        // No table row expects a notice; student messages are tested on their own below.
        EXPECT_FALSE(outcome.notice);
    }
}

TEST(OaCommandsTest, AStudentMessageBecomesANoticeWithItsStyle) {
    WorkMode mode;
    mode.workMode = WorkMode::office();
    const SchoolIdentity school;
    const OaCommands commands(mode, school);
    // The text splits at the first colon. In the second case, 時間 10 is the message and the rest,
    // 30 到了嗎:32, is not a number, so the style is 0. An empty style also gives 0.
    const struct {
        QString text;
        QString said;
        int style;
    } cases[] = {
        {QStringLiteral("[Message] 老師，電腦當機了:48"), QStringLiteral("老師，電腦當機了"), 48},
        {QStringLiteral("[Message] 時間 10:30 到了嗎:32"), QStringLiteral("時間 10"), 0},
        {QStringLiteral("[Message] 沒有樣式:"), QStringLiteral("沒有樣式"), 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        const OaOutcome outcome = commands.handle(kPeer, test.text, false);
        ASSERT_TRUE(outcome.notice);
        EXPECT_EQ(outcome.notice->text, test.said);
        EXPECT_EQ(outcome.notice->style, test.style);
        // A notice is neither answered nor closed.
        EXPECT_TRUE(outcome.replies.isEmpty());
        EXPECT_FALSE(outcome.closeConnection);
    }
}

// What cannot be read takes the failure path: nothing is answered, the connection closes.
TEST(OaCommandsTest, UnreadableMessagesFail) {
    WorkMode mode;
    mode.workMode = WorkMode::office();
    const SchoolIdentity school{QStringLiteral("市立高中"), QStringLiteral("123456")};
    const OaCommands commands(mode, school);
    // [AskSchoolCod] without its trailing space fails, while the table accepts it with one.
    // Message and HOST need a colon, and an empty text is unreadable too.
    for (const QString& text :
         {QStringLiteral("[AskSchoolCod]"), QStringLiteral("garbage\x01\x02"),
          QStringLiteral("[Message] no colon"), QStringLiteral("[HOST] no colon"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        const OaOutcome outcome = commands.handle(kPeer, text, false);
        ASSERT_TRUE(outcome.failure);
        EXPECT_TRUE(outcome.replies.isEmpty());
        // A failure logs nothing itself; the dispatch server test shows the forced-close line
        // coming from the server.
        EXPECT_TRUE(outcome.lines.isEmpty());
    }
}

// A command the catalogue does not know is named for the error log and otherwise left alone:
// the protocol gives no handling for it, so the client keeps its connection.
TEST(OaCommandsTest, UnknownCommandsAreOnlyNamed) {
    WorkMode mode;
    mode.workMode = WorkMode::office();
    const SchoolIdentity school{QStringLiteral("市立高中"), QStringLiteral("123456")};
    const OaCommands commands(mode, school);
    const OaOutcome outcome = commands.handle(kPeer, QStringLiteral("[Unknown] x"), false);
    EXPECT_FALSE(outcome.failure);
    // Only the bracketed keyword is kept, without the argument that followed it.
    EXPECT_EQ(outcome.unknownCommand, QStringLiteral("[Unknown]"));
    EXPECT_TRUE(outcome.replies.isEmpty());
    EXPECT_TRUE(outcome.lines.isEmpty());
    EXPECT_FALSE(outcome.closeConnection);
}
