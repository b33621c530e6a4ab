/*
 * Tests MessageFramer and ControlMessage. MessageFramer cuts the byte stream from a student PC
 * into control messages at bracketed known keywords. ControlMessage parses one message into
 * keyword and parameters and converts its fields, throwing ProtocolFailure when they are bad. A
 * message is closed only when the next known keyword begins, so each framing test appends bytes,
 * drains takeMessage until it gives nothing, and reads the unclosed last message with takeRest.
 * tailWaits tells whether that last message still lacks bytes it needs. Other tests cover letter
 * case, code page 950 trail bytes, keywords split across reads, a flood of messages, and the range
 * and length caps on fields.
 */
#include "wire/MessageFramer.h"
#include "store/TextCodec.h"
#include "wire/ControlMessage.h"
#include "wire/ProtocolFailure.h"

#include <gtest/gtest.h>

namespace {
// Takes every message the framer can already close and stops at the first empty optional. The
// final, unclosed message stays in the framer for takeRest.
QList<QByteArray> drain(MessageFramer& framer) {
    QList<QByteArray> messages;
    while (const std::optional<QByteArray> message = framer.takeMessage())
        messages << *message;
    return messages;
}

// Gives the code page 950 bytes a student PC would send, so tests can feed multibyte characters
// exactly as they arrive.
QByteArray big5(const QString& text) {
    return TextCodec::cp950().encode(text);
}
} // namespace

TEST(MessageFramer, TwoMessagesInOneReadAreCutInOrder) {
    MessageFramer framer(MessageRules(ControlMessage::keywords()));
    // Two keywords arrive in one append. Only the first message is closed, because the second
    // keyword marks its end.
    framer.append("[UpdateState] 0101,主程式[CheckUserExit] ");
    EXPECT_EQ(drain(framer), QList<QByteArray>{"[UpdateState] 0101,主程式"});
    // The last one is complete only when the caller says so (settle time or end of stream).
    EXPECT_EQ(framer.takeRest(), QByteArray("[CheckUserExit] "));
    // takeRest removes what it returns, so nothing is left pending.
    EXPECT_EQ(framer.pendingSize(), 0);
}

TEST(MessageFramer, MessageSplitIntoSingleBytesComesOutWhole) {
    MessageFramer framer(MessageRules(ControlMessage::keywords()));
    const QByteArray first = "[EnterMode] x,A123,Name";
    const QByteArray second = "[AskSchoolCod] ";
    QList<QByteArray> messages;
    // Feeding one byte at a time checks two things. No message is cut before the next keyword's
    // closing bracket arrives, and a keyword split over appends is still found.
    for (const char byte : first + second) {
        framer.append(QByteArray(1, byte));
        messages += drain(framer);
    }
    // Only the first message comes out. The second has no keyword after it and waits for takeRest.
    EXPECT_EQ(messages, QList<QByteArray>{first});
    EXPECT_EQ(framer.takeRest(), second);
}

TEST(MessageFramer, KeywordsMatchInAnyLetterCase) {
    MessageFramer framer(MessageRules(ControlMessage::keywords()));
    // Lower-case and upper-case keywords both close the message before them. The trailing "[quit]
    // " has nothing after it and stays as the rest.
    framer.append("[checkuserexit] [UPDATESTATE] 1,2[quit] ");
    EXPECT_EQ(drain(framer), (QList<QByteArray>{"[checkuserexit] ", "[UPDATESTATE] 1,2"}));
    EXPECT_EQ(framer.takeRest(), QByteArray("[quit] "));
}

TEST(MessageFramer, OnlyWholeKnownKeywordsStartAMessage) {
    // None of these texts contain a second whole known keyword. They hold unknown bracketed words,
    // a keyword without its closing bracket, a longer or shorter word than a keyword, empty
    // brackets, a lone bracket and a truncated keyword at the end. So nothing is cut, and the
    // whole text comes back as the rest.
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
    // The assertion proves the name really contains 0x5B bytes, so the test does exercise brackets
    // inside a multibyte character.
    ASSERT_EQ(name, QByteArray("\xA5\x5B\xA4\x5B"));
    const QByteArray first = "[ClientSystemSet] PC-1,True,2,主程式," + name + ",7";
    // Even a trail byte followed by keyword letters cuts only with the closing bracket.
    const QByteArray second = "[ClientRecivedFiled] " + name + "QUIT" + name + "UpdateState";
    MessageFramer framer(MessageRules(ControlMessage::keywords()));
    QList<QByteArray> messages;
    // The final "[QUIT] " closes the second message, and the bytes arrive one at a time.
    for (const char byte : first + second + "[QUIT] ") {
        framer.append(QByteArray(1, byte));
        messages += drain(framer);
    }
    EXPECT_EQ(messages, (QList<QByteArray>{first, second}));
    // After splitting on commas, field 4 is the name. Decoding it back shows the trail bytes were
    // kept in the message intact.
    EXPECT_EQ(TextCodec::cp950().decode(messages[0]).section(QLatin1Char(','), 4, 4),
              QStringLiteral("加久"));
}

TEST(MessageFramer, KeywordCutAcrossReadsIsFoundLater) {
    MessageFramer framer(MessageRules(ControlMessage::keywords()));
    // "[Score" may be the start of a keyword, so the framer cannot yet tell whether the first
    // message has ended.
    framer.append("[UpdateState] 1,2[Score");
    // The first message is not released while the keyword after it is still incomplete.
    EXPECT_FALSE(framer.takeMessage());
    framer.append("SendFromClient] OA_Keyin|x");
    // Once the rest of the keyword arrives, it closes the earlier message.
    EXPECT_EQ(framer.takeMessage(), QByteArray("[UpdateState] 1,2"));
    EXPECT_EQ(framer.takeRest(), QByteArray("[ScoreSendFromClient] OA_Keyin|x"));
}

TEST(ControlMessage, ParsesKeywordAndParameters) {
    // The keyword is matched to its command regardless of case but keeps the case it was sent in.
    // The parameters are everything after the first blank, inner blanks included.
    const ControlMessage message =
        ControlMessage::parse(QStringLiteral("[updatestate] 0101,準備 進行"));
    EXPECT_EQ(message.command, ControlCommand::UpdateState);
    EXPECT_EQ(message.keyword, QStringLiteral("updatestate"));
    EXPECT_EQ(message.parameters, QStringLiteral("0101,準備 進行"));
    // An unrecognized keyword parses to Unknown instead of throwing.
    EXPECT_EQ(ControlMessage::parse(QStringLiteral("[Other] x")).command, ControlCommand::Unknown);
}

TEST(ControlMessage, TotalParsingThrowsFailures) {
    // Each action should throw one failure code. A keyword with no blank gives MissingBlank.
    // Asking for 11 comma fields when only 2 exist gives TooFewFields. Trailing letters in a
    // number, "nan", and a truth word other than the accepted ones give BadValue.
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
            // Reached only when the action returned without throwing.
            ADD_FAILURE() << "no failure for code " << testCase.code;
        } catch (const ProtocolFailure& failure) {
            EXPECT_EQ(failure.code, testCase.code);
            // Every failure also carries a non-empty reason text.
            EXPECT_FALSE(failure.reason.isEmpty());
        }
    }
    // truth accepts true and false in any letter case, and also "-1" for true and "0" for false.
    EXPECT_TRUE(ControlMessage::truth(QStringLiteral("TRUE"), QString()));
    EXPECT_FALSE(ControlMessage::truth(QStringLiteral("false"), QString()));
    EXPECT_TRUE(ControlMessage::truth(QStringLiteral("-1"), QString()));
    EXPECT_FALSE(ControlMessage::truth(QStringLiteral("0"), QString()));
}

namespace {
// The control channel's rules as the console uses them: typing test records of 19 fields.
MessageRules controlRules() {
    // The record-size function tells the framer how many '|' fields a score record needs before it
    // can be whole. It asks for 2 while the record kind is not yet known, 19 for OA_Keyin, and 0
    // for any other kind, so that such a tail does not wait.
    return ControlMessage::framingRules(std::make_shared<TextCodec>("CP950"),
                                        [](const QStringList& record) -> qsizetype {
                                            if (record.size() < 2)
                                                return 2;
                                            return record[0] == "OA_Keyin" ? 19 : 0;
                                        });
}
} // namespace

// A tail that cannot be whole yet waits for its rest; a whole one (or any other text) is complete
// after the quiet time as before.
TEST(MessageFramer, TailsThatCannotBeWholeWait) {
    // This is a whole OA_Keyin record of 19 fields. Dropping its last ten characters leaves the
    // record ending in a separator and short of the 19.
    const QString score = QStringLiteral(
        "[ScoreSendFromClient] OA_Keyin|TestScore|A1|陳小明|0105|CHN001|CHN|80|1|90|2|2024/05/01|"
        "85|3|2|錯|字|PC-5|01");
    // A tail waits while it could still grow into a whole message. That covers a prefix of a
    // keyword or of its head, a score record short of its fields, comma lists short of their
    // count, and a truth word cut mid-way such as "TR" or "Fal". A tail does not wait once it is
    // whole, when it takes no parameters, or when it cannot start any known keyword, as with
    // "[Unknown" or plain text.
    const struct {
        QString tail;
        bool waits;
    } cases[] = {
        {QStringLiteral("["), true},
        {QStringLiteral("[Score"), true},
        {QStringLiteral("[scoresendfromclient"), true},
        {QStringLiteral("[ScoreSendFromClient]"), true}, // the blank is part of the head
        {QStringLiteral("[ScoreSendFromClient] OA_Keyin"), true},
        {score.left(score.size() - 10), true},
        {score, false},
        {QStringLiteral("[ScoreSendFromClient] OA_CAI|x"), false}, // refused: nothing more needed
        {QStringLiteral("[ClientSystemSet] PC-1,True,2,主程式,陳小明"), true},
        {QStringLiteral("[ClientSystemSet] PC-1,True,2,主程式,陳小明,7"), false},
        {QStringLiteral("[EnterMode] OA_Keyin,A1,陳小明,一年一班,7"), true},
        {QStringLiteral("[ClientReadytoSendScore] x,TR"), true},
        {QStringLiteral("[ClientReadytoSendScore] x,"), true},
        {QStringLiteral("[ClientReadytoSendScore] x,TRUE"), false},
        {QStringLiteral("[DisableZYSuccess] Fal"), true},
        {QStringLiteral("[DisableZYSuccess] False"), false},
        {QStringLiteral("[UpdateState] 0107"), true},
        {QStringLiteral("[UpdateState] 0107,測驗中"), false},
        {QStringLiteral("[CheckUserExit] "), false},
        {QStringLiteral("[ClientRecivedFiled] "), false},
        {QStringLiteral("[Unknown"), false},
        {QStringLiteral("x"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail.toStdString());
        MessageFramer framer(controlRules());
        framer.append(big5(c.tail));
        // A single tail never has a keyword after it, so takeMessage gives nothing. tailWaits is
        // the only verdict.
        EXPECT_FALSE(framer.takeMessage());
        EXPECT_EQ(framer.tailWaits(), c.waits);
    }
}

// Back-to-back messages cost time in proportion to their bytes: eight megabytes of them are cut
// at once (a framer that moves the rest of the buffer for every message takes minutes).
TEST(MessageFramer, FloodOfMessagesIsCutInOnePass) {
    MessageFramer framer(controlRules());
    const QByteArray word = "[AskSchoolCod] ";
    // "[AskSchoolCod] " is 15 bytes, so count is 8388608 / 15 = 559240 copies.
    const int count = 8 * 1024 * 1024 / static_cast<int>(word.size());
    framer.append(word.repeated(count));
    int messages = 0;
    while (const std::optional<QByteArray> message = framer.takeMessage()) {
        ASSERT_EQ(*message, word);
        ++messages;
    }
    // Every copy but the last is closed by the one after it, giving 559239 messages. The last
    // stays for takeRest.
    EXPECT_EQ(messages, count - 1);
    EXPECT_EQ(framer.takeRest(), word);
}

// Numbers from a student PC are checked before they are converted.
TEST(ControlMessage, NumbersAreRangeCheckedBeforeConversion) {
    // Each of these is refused by isNumber and by integer. Some exponents are too large for the
    // range, "1e400" overflows, "inf" and "nan" are not finite, and hexadecimal is not accepted.
    const QString bad[] = {QStringLiteral("1e20"), QStringLiteral("-1e10"), QStringLiteral("1e400"),
                           QStringLiteral("inf"),  QStringLiteral("nan"),   QStringLiteral("0x10")};
    for (const QString& text : bad) {
        EXPECT_FALSE(ControlMessage::isNumber(text)) << text.toStdString();
        EXPECT_THROW(ControlMessage::integer(text, QStringLiteral("ClassNum"), 0, 99999),
                     ProtocolFailure)
            << text.toStdString();
    }
    // The bounds 0 and 99999 are inclusive, so one step past either end throws.
    EXPECT_THROW(ControlMessage::integer(QStringLiteral("100000"), QString(), 0, 99999),
                 ProtocolFailure);
    EXPECT_THROW(ControlMessage::integer(QStringLiteral("-1"), QString(), 0, 99999),
                 ProtocolFailure);
    // Surrounding blanks and leading zeros are accepted, so " 07 " gives 7.
    EXPECT_EQ(ControlMessage::integer(QStringLiteral(" 07 "), QString(), 0, 99999), 7);
    // A fraction is rounded to the nearest integer: 6.6 gives 7.
    EXPECT_EQ(ControlMessage::integer(QStringLiteral("6.6"), QString(), 0, 99999), 7);
    // An exponent inside the range is accepted: 1e9 passes even though 1e20 fails.
    EXPECT_EQ(ControlMessage::number(QStringLiteral("1e9"), QString()), 1e9);
}

// Every field has a length cap: one character more takes the failure path.
TEST(ControlMessage, FieldsPastTheCapAreRefused) {
    const QString atCap(16, QLatin1Char('a'));
    const QString pastCap = atCap + QLatin1Char('a');
    const ControlMessage list =
        ControlMessage::parse(QStringLiteral("[UpdateState] ") + atCap + "," + pastCap, 16);
    try {
        list.fields();
        ADD_FAILURE() << "a field past the cap was taken";
    } catch (const ProtocolFailure& failure) {
        EXPECT_EQ(failure.code, ProtocolFailure::FieldTooLong);
    }
    EXPECT_EQ(ControlMessage::parse(QStringLiteral("[UpdateState] ") + atCap + "," + atCap, 16)
                  .fields()
                  .size(),
              2);
    // value() takes all the parameters as one field, and the same cap applies to it.
    EXPECT_THROW(
        ControlMessage::parse(QStringLiteral("[ClientRecivedFiled] ") + pastCap, 16).value(),
        ProtocolFailure);
    EXPECT_EQ(ControlMessage::parse(QStringLiteral("[ClientRecivedFiled] ") + atCap, 16).value(),
              atCap);
}
