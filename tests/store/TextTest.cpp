#include "store/QuoteCheck.h"
#include "store/TextCodec.h"
#include "store/TextScrambler.h"

#include <QList>

#include <gtest/gtest.h>

namespace {
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

bool isMarkerRange(int b) {
    return b >= 144 && b <= 159;
}
} // namespace

TEST(TextCodecTest, Cp950RoundTripsChineseAndAscii) {
    const TextCodec& codec = TextCodec::cp950();
    const QString text = QStringLiteral("測試 ABC 123 學生：王小明");
    const QByteArray encoded = codec.encode(text);
    EXPECT_EQ(encoded.left(4), bytes({0xB4, 0xFA, 0xB8, 0xD5}));
    EXPECT_EQ(codec.decode(encoded), text);
}

TEST(TextCodecTest, UndecodableBytesSurviveDecodeAndEncode) {
    const TextCodec& codec = TextCodec::cp950();
    const QByteArray raw = bytes({0x90, 0xDF, 0x41, 0xFF, 0xB4, 0xFA, 0x81});
    EXPECT_EQ(codec.encode(codec.decode(raw)), raw);
}

// Bytes that end inside a multibyte character are told apart from bytes that end between two
// characters, at every position: a message cut there cannot be whole yet.
TEST(TextCodecTest, TellsBytesThatEndInsideACharacter) {
    const QString text = QStringLiteral("[EnterMode] 陳小明,A1|資訊一甲");
    for (const QByteArray& encoding : {QByteArray("CP950"), QByteArray("UTF-8")}) {
        SCOPED_TRACE(encoding.toStdString());
        const TextCodec codec(encoding);
        QList<qsizetype> boundaries{0};
        QByteArray bytes;
        for (const QChar c : text) {
            bytes += codec.encode(QString(c));
            boundaries << bytes.size();
        }
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            bool cutInCharacter = !boundaries.contains(cut);
            const QString decoded = codec.decode(bytes.left(cut), &cutInCharacter);
            EXPECT_EQ(cutInCharacter, !boundaries.contains(cut)) << cut;
            if (!cutInCharacter) {
                EXPECT_TRUE(text.startsWith(decoded)) << cut;
            }
        }
    }
    // Bytes that are no character at all are not cut: more bytes would not mend them.
    bool cutInCharacter = true;
    TextCodec::cp950().decode(QByteArray("\xff\x30"), &cutInCharacter);
    EXPECT_FALSE(cutInCharacter);
}

TEST(TextCodecTest, UnencodableCharactersBecomeQuestionMarks) {
    EXPECT_EQ(TextCodec::cp950().encode(QStringLiteral("a😀b")), QByteArray("a?b"));
}

TEST(TextCodecTest, AsciiTakesTheEncodingsOwnBytes) {
    // ASCII goes straight to bytes only where the encoding writes it so.
    EXPECT_EQ(TextCodec("UTF-16LE").encode(QStringLiteral("A1")), bytes({0x41, 0, 0x31, 0}));
    EXPECT_EQ(TextCodec("UTF-8").encode(QStringLiteral("A學")), bytes({0x41, 0xE5, 0xAD, 0xB8}));
}

TEST(TextCodecTest, KnowsWhichEncodingsExist) {
    EXPECT_TRUE(TextCodec::isSupported("CP950"));
    EXPECT_TRUE(TextCodec::isSupported("UTF-8"));
    EXPECT_FALSE(TextCodec::isSupported("NO-SUCH-CODEPAGE"));
    EXPECT_FALSE(TextCodec::isSupported(""));
}

// Vectors worked out by hand from the substitution rules.
TEST(TextScramblerTest, KnownVectors) {
    struct Case {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {QByteArray(), QByteArray()},
        // 'A' 65 -> 79, after a byte below 127 written as marker 144 and 79 + 144.
        {QByteArray("A"), bytes({144, 223})},
        // 'B' after 'A' -> 80, marker 145 and 80 + 96.
        {QByteArray("AB"), bytes({144, 223, 145, 176})},
        // '0' 48 -> 56; '9' 57 -> 49.
        {QByteArray("09"), bytes({144, 200, 144, 193})},
        // A Big5 character: lead 0xB4 -> 228, trail 0xFA (after a lead byte) -> 202.
        {bytes({0xB4, 0xFA}), bytes({228, 202})},
        // An ASCII trail byte after a lead byte is written alone: '@' stays, 'A' -> 79.
        {bytes({0xA4, 0x40, 0xA4, 0x41}), bytes({212, 64, 212, 79})},
        // Control characters stay.
        {bytes({10, 13}), bytes({10, 13})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextScrambler::scrambleBytes(c.in), c.out) << c.in.toHex().toStdString();
}

TEST(TextScramblerTest, IsItsOwnInverseOnEveryByteAndBytePair) {
    for (int first = 0; first < 256; ++first) {
        if (isMarkerRange(first))
            continue;
        const QByteArray single = bytes({first});
        ASSERT_EQ(TextScrambler::scrambleBytes(TextScrambler::scrambleBytes(single)), single)
            << first;
        for (int second = 0; second < 256; ++second) {
            if (isMarkerRange(second))
                continue;
            const QByteArray pair = bytes({first, second});
            ASSERT_EQ(TextScrambler::scrambleBytes(TextScrambler::scrambleBytes(pair)), pair)
                << first << "," << second;
        }
    }
}

TEST(TextScramblerTest, DropsTheMarkerBytesWhenUnscrambling) {
    EXPECT_EQ(TextScrambler::scrambleBytes(bytes({144})), QByteArray());
    EXPECT_EQ(TextScrambler::scrambleBytes(bytes({159, 10})), bytes({10}));
}

TEST(TextScramblerTest, TextsRoundTrip) {
    const QString texts[] = {QString(), QStringLiteral("國立台北商業大學"),
                             QStringLiteral("Taipei Commercial 123"),
                             QStringLiteral("台北市立第一高職 School 0325"),
                             QStringLiteral("身分證 A123456789，成績 85.5")};
    for (const QString& text : texts) {
        const QString scrambled = TextScrambler::unscramble(text);
        if (!text.isEmpty()) {
            EXPECT_NE(scrambled, text);
        }
        EXPECT_EQ(TextScrambler::unscramble(scrambled), text) << text.toStdString();
    }
}

TEST(QuoteCheckTest, RefusesOnlyTheSingleQuote) {
    EXPECT_TRUE(store::quoteCheck(QString()));
    EXPECT_TRUE(store::quoteCheck(QStringLiteral("資一甲")));
    EXPECT_FALSE(store::quoteCheck(QStringLiteral("O'Brien")));
    EXPECT_FALSE(store::quoteCheck(QStringLiteral("'")));
}
