#include "monitor/MessageFramer.h"
#include "monitor/ControlMessage.h"
#include "monitor/ProtocolFailure.h"
#include "store/TextCodec.h"

#include <gtest/gtest.h>

namespace {
QList<QByteArray> drain(MessageFramer& framer) {
    QList<QByteArray> messages;
    while (const std::optional<QByteArray> message = framer.takeMessage())
        messages << *message;
    return messages;
}

QByteArray big5(const QString& text) {
    return TextCodec::cp950().encode(text);
}
} // namespace

TEST(MessageFramer, TwoMessagesInOneReadAreCutInOrder) {
    MessageFramer framer(MessageRules(ControlMessage::keywords()));
    framer.append("[UpdateState] 0101,主程式[CheckUserExit] ");
    EXPECT_EQ(drain(framer), QList<QByteArray>{"[UpdateState] 0101,主程式"});
    // The last one is complete only when the caller says so (settle time or end of stream).
    EXPECT_EQ(framer.takeRest(), QByteArray("[CheckUserExit] "));
    EXPECT_EQ(framer.pendingSize(), 0);
}

TEST(MessageFramer, MessageSplitIntoSingleBytesComesOutWhole) {
    MessageFramer framer(MessageRules(ControlMessage::keywords()));
    const QByteArray first = "[EnterMode] x,A123,Name";
    const QByteArray second = "[AskSchoolCod] ";
    QList<QByteArray> messages;
    for (const char byte : first + second) {
        framer.append(QByteArray(1, byte));
        messages += drain(framer);
    }
    EXPECT_EQ(messages, QList<QByteArray>{first});
    EXPECT_EQ(framer.takeRest(), second);
}

TEST(MessageFramer, KeywordsMatchInAnyLetterCase) {
    MessageFramer framer(MessageRules(ControlMessage::keywords()));
    framer.append("[checkuserexit] [UPDATESTATE] 1,2[quit] ");
    EXPECT_EQ(drain(framer), (QList<QByteArray>{"[checkuserexit] ", "[UPDATESTATE] 1,2"}));
    EXPECT_EQ(framer.takeRest(), QByteArray("[quit] "));
}

TEST(MessageFramer, OnlyWholeKnownKeywordsStartAMessage) {
    const QByteArray cases[] = {
        "[ClientRecivedFiled] memo [not a keyword] and [UpdateState without bracket",
        "[ClientRecivedFiled] [UpdateStateX] [Update] [] [",
        "[ClientRecivedFiled] [ScoreSendFromClien]",
    };
    for (const QByteArray& text : cases) {
        MessageFramer framer(MessageRules(ControlMessage::keywords()));
        framer.append(text);
        EXPECT_TRUE(drain(framer).isEmpty()) << text.constData();
        EXPECT_EQ(framer.takeRest(), text);
    }
}

TEST(MessageFramer, BigFiveTrailByteBracketDoesNotCut) {
    // 加 is A5 5B and 久 is A4 5B in code page 950: their second byte is '['.
    const QByteArray name = big5(QStringLiteral("加久"));
    ASSERT_EQ(name, QByteArray("\xA5\x5B\xA4\x5B"));
    const QByteArray first = "[ClientSystemSet] PC-1,True,2,主程式," + name + ",7";
    // Even a trail byte followed by keyword letters cuts only with the closing bracket.
    const QByteArray second = "[ClientRecivedFiled] " + name + "QUIT" + name + "UpdateState";
    MessageFramer framer(MessageRules(ControlMessage::keywords()));
    QList<QByteArray> messages;
    for (const char byte : first + second + "[QUIT] ") {
        framer.append(QByteArray(1, byte));
        messages += drain(framer);
    }
    EXPECT_EQ(messages, (QList<QByteArray>{first, second}));
    EXPECT_EQ(TextCodec::cp950().decode(messages[0]).section(QLatin1Char(','), 4, 4),
              QStringLiteral("加久"));
}

TEST(MessageFramer, KeywordCutAcrossReadsIsFoundLater) {
    MessageFramer framer(MessageRules(ControlMessage::keywords()));
    framer.append("[UpdateState] 1,2[Score");
    EXPECT_FALSE(framer.takeMessage());
    framer.append("SendFromClient] OA_Keyin|x");
    EXPECT_EQ(framer.takeMessage(), QByteArray("[UpdateState] 1,2"));
    EXPECT_EQ(framer.takeRest(), QByteArray("[ScoreSendFromClient] OA_Keyin|x"));
}

TEST(ControlMessage, ParsesKeywordAndParameters) {
    const ControlMessage message =
        ControlMessage::parse(QStringLiteral("[updatestate] 0101,準備 進行"));
    EXPECT_EQ(message.command, ControlCommand::UpdateState);
    EXPECT_EQ(message.keyword, QStringLiteral("updatestate"));
    EXPECT_EQ(message.parameters, QStringLiteral("0101,準備 進行"));
    EXPECT_EQ(ControlMessage::parse(QStringLiteral("[Other] x")).command, ControlCommand::Unknown);
}

TEST(ControlMessage, TotalParsingThrowsFailures) {
    const struct {
        std::function<void()> action;
        ProtocolFailure::Code code;
    } cases[] = {
        {[] { ControlMessage::parse(QStringLiteral("[CheckUserExit]")); },
         ProtocolFailure::MissingBlank},
        {[] { ControlMessage::parse(QStringLiteral("[EnterMode] a,b")).fields(u',', 11); },
         ProtocolFailure::TooFewFields},
        {[] { ControlMessage::number(QStringLiteral("12a"), QStringLiteral("Score")); },
         ProtocolFailure::BadValue},
        {[] { ControlMessage::number(QStringLiteral("nan"), QStringLiteral("Score")); },
         ProtocolFailure::BadValue},
        {[] { ControlMessage::truth(QStringLiteral("yes"), QStringLiteral("flag")); },
         ProtocolFailure::BadValue},
    };
    for (const auto& testCase : cases) {
        try {
            testCase.action();
            ADD_FAILURE() << "no failure for code " << testCase.code;
        } catch (const ProtocolFailure& failure) {
            EXPECT_EQ(failure.code, testCase.code);
            EXPECT_FALSE(failure.reason.isEmpty());
        }
    }
    EXPECT_TRUE(ControlMessage::truth(QStringLiteral("TRUE"), QString()));
    EXPECT_FALSE(ControlMessage::truth(QStringLiteral("false"), QString()));
    EXPECT_TRUE(ControlMessage::truth(QStringLiteral("-1"), QString()));
    EXPECT_FALSE(ControlMessage::truth(QStringLiteral("0"), QString()));
}
