/*
 * Substitutes CP950 bytes one at a time. mapByRange swaps paired ranges: 161–205 with 209–253,
 * 48–55 with 56–63, and the halves of each letter range. A printable result that follows a raw
 * byte below 127 is written as marker 144 or 145 plus a shifted byte. On the way back, bytes
 * 144–159 are dropped but remembered, and the byte after a marker is shifted back before it is
 * mapped.
 */
#include "store/TextScrambler.h"

#include "store/TextCodec.h"

namespace {
// Marker bytes that announce a shifted ASCII byte in the scrambled form.
constexpr int kLowMarker = 144;
constexpr int kHighMarker = 145;

// Each pair of ranges is swapped, so applying the map twice gives the original byte: 161→209→161,
// and 65→79→65.
int mapByRange(int b) {
    if (b >= 161 && b <= 205)
        return b + 48;
    if (b >= 209 && b <= 253)
        return b - 48;
    if (b >= 48 && b <= 55)
        return b + 8;
    if (b >= 56 && b <= 63)
        return b - 8;
    if (b >= 65 && b <= 78)
        return b + 14;
    if (b >= 79 && b <= 92)
        return b - 14;
    if (b >= 97 && b <= 110)
        return b + 14;
    if (b >= 111 && b <= 124)
        return b - 14;
    return b;
}
} // namespace

QByteArray TextScrambler::scrambleBytes(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size() * 2);
    int previous = 0;
    for (const char raw : bytes) {
        const int c = static_cast<unsigned char>(raw);
        int b = c;
        if (previous == kLowMarker)
            b -= 144;
        else if (previous == kHighMarker)
            b -= 96;
        b &= 0xFF;
        if (b >= 144 && b <= 159) {
            previous = c;
            continue;
        }
        b = mapByRange(b);
        // Trace: 'A' (65) at the start (previous 0) maps to 79 and is written as 144, 223. Going
        // back, 144 is dropped and remembered, and 223−144 gives 79, which maps to 65. The test
        // uses the raw previous byte c, not the mapped one.
        if (previous < 127 && b >= 32 && b <= 79) {
            out.append(static_cast<char>(kLowMarker));
            out.append(static_cast<char>(b + 144));
        } else if (previous < 127 && b >= 80 && b <= 126) {
            out.append(static_cast<char>(kHighMarker));
            out.append(static_cast<char>(b + 96));
        } else {
            out.append(static_cast<char>(b));
        }
        previous = c;
    }
    return out;
}

QString TextScrambler::unscramble(const QString& text) {
    if (text.isEmpty())
        return QString();
    const TextCodec& codec = TextCodec::cp950();
    // Text the code page cannot encode comes out as '?' before the substitution runs.
    return codec.decode(scrambleBytes(codec.encode(text)));
}
