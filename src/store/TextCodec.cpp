/*
 * Wraps a pair of iconv handles, one decoding the code page into UTF-32LE and one encoding back,
 * both kept in Handles and closed in the destructor. Decoding feeds the bytes through iconv in
 * chunks of 256 characters and turns each byte iconv rejects into the escape character 0xF700 plus
 * that byte. Encoding goes one code point at a time: ASCII is copied directly when the code page
 * keeps it unchanged, escape characters become their byte again, and everything else goes through
 * iconv. Every conversion first resets the handle's shift state, so no call depends on the one
 * before it.
 */
#include "store/TextCodec.h"

#include <QList>

#include <cerrno>
#include <iconv.h>

namespace {
constexpr char32_t kByteEscapeBase = 0xF700;
// iconv_open returns (iconv_t)-1 on failure; the same value marks a handle that was never opened.
const iconv_t kInvalidHandle = reinterpret_cast<iconv_t>(-1);

void resetState(iconv_t handle) {
    // Null buffers return the handle to its initial shift state and convert nothing.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
}
} // namespace

struct TextCodec::Handles {
    iconv_t toUnicode = kInvalidHandle;
    iconv_t fromUnicode = kInvalidHandle;
    // Every ASCII character is its own single byte, so encoding can skip iconv for it.
    bool asciiCompatible = false;
};

TextCodec::TextCodec(const QByteArray& encoding)
    : m_name(encoding.toUpper()), m_handles(std::make_unique<Handles>()) {
    m_handles->toUnicode = iconv_open("UTF-32LE", m_name.constData());
    m_handles->fromUnicode = iconv_open(m_name.constData(), "UTF-32LE");
    // Runs all 128 ASCII characters through encode and enables the ASCII shortcut only if the same
    // bytes come back; asciiCompatible is still false during this call, so the test itself goes
    // through iconv.
    if (isValid()) {
        QByteArray ascii;
        for (int c = 0; c < 0x80; ++c)
            ascii += static_cast<char>(c);
        m_handles->asciiCompatible = encode(QString::fromLatin1(ascii)) == ascii;
    }
}

TextCodec::~TextCodec() {
    if (m_handles->toUnicode != kInvalidHandle)
        iconv_close(m_handles->toUnicode);
    if (m_handles->fromUnicode != kInvalidHandle)
        iconv_close(m_handles->fromUnicode);
}

bool TextCodec::isValid() const {
    return m_handles->toUnicode != kInvalidHandle && m_handles->fromUnicode != kInvalidHandle;
}

bool TextCodec::isSupported(const QByteArray& encoding) {
    return !encoding.trimmed().isEmpty() && TextCodec(encoding).isValid();
}

const TextCodec& TextCodec::cp950() {
    static const TextCodec codec("CP950");
    return codec;
}

QString TextCodec::decode(const QByteArray& bytes) const {
    return decode(bytes, nullptr);
}

QString TextCodec::decode(const QByteArray& bytes, bool* cutInCharacter) const {
    if (cutInCharacter)
        *cutInCharacter = false;
    if (bytes.isEmpty() || !isValid())
        return QString();
    resetState(m_handles->toUnicode);
    std::u32string out;
    // Each decoded character, escapes included, uses at least one input byte, so the byte count is
    // enough room.
    out.reserve(static_cast<size_t>(bytes.size()));
    // iconv advances a non-const pointer, so it works on a copy of the bytes.
    QByteArray input = bytes;
    char* in = input.data();
    size_t inLeft = static_cast<size_t>(input.size());
    char32_t buffer[256];
    while (inLeft > 0) {
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof(buffer);
        const size_t rc = iconv(m_handles->toUnicode, &in, &inLeft, &outPtr, &outLeft);
        // Keeps whatever iconv converted before it stopped, even when it stopped on an error.
        out.append(buffer, (sizeof(buffer) - outLeft) / sizeof(char32_t));
        // E2BIG only means the chunk buffer is full, so the loop continues with an empty buffer.
        // For example, a rejected byte 0x81 becomes U+F781.
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // EINVAL: the input ends inside a character.
            if (errno == EINVAL && cutInCharacter)
                *cutInCharacter = true;
            // EILSEQ or EINVAL: keep the byte as an escape character and go on after it.
            out.push_back(kByteEscapeBase + static_cast<unsigned char>(*in));
            ++in;
            --inLeft;
            // After skipping the bad byte, the state is reset so the next byte is read as the
            // start of a character.
            resetState(m_handles->toUnicode);
        }
    }
    return QString::fromUcs4(out.data(), static_cast<qsizetype>(out.size()));
}

QByteArray TextCodec::encode(const QString& text) const {
    if (text.isEmpty() || !isValid())
        return QByteArray();
    resetState(m_handles->fromUnicode);
    QByteArray out;
    out.reserve(text.size() * 2);
    char buffer[512];
    for (const uint ch : text.toUcs4()) {
        if (ch < 0x80 && m_handles->asciiCompatible) {
            out.append(static_cast<char>(ch));
            continue;
        }
        // This is the reverse of the decode escape: U+F781 is written back as byte 0x81, so decode
        // followed by encode returns the original bytes.
        if (ch >= kByteEscapeBase && ch <= kByteEscapeBase + 0xFF) {
            out.append(static_cast<char>(ch - kByteEscapeBase));
            continue;
        }
        // Each code point is converted alone, and the 512-byte buffer holds far more than one
        // character needs.
        char32_t single = static_cast<char32_t>(ch);
        char* in = reinterpret_cast<char*>(&single);
        size_t inLeft = sizeof(single);
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t rc = iconv(m_handles->fromUnicode, &in, &inLeft, &outPtr, &outLeft);
        // The character is written as '?' and the handle is reset so the next character starts
        // clean.
        if (rc == static_cast<size_t>(-1)) {
            out.append('?');
            resetState(m_handles->fromUnicode);
            continue;
        }
        out.append(buffer, static_cast<qsizetype>(sizeof(buffer) - outLeft));
    }
    return out;
}
