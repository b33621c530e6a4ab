#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// Converts between QString and a multibyte code page (CP950 by default) through iconv.
// Bytes the code page cannot decode map to private-use characters U+F700..U+F7FF and back, so
// decode followed by encode returns the original bytes (the scrambled school identity relies on
// that). Characters the code page cannot encode become '?'.
class TextCodec {
public:
    explicit TextCodec(const QByteArray& encoding = "CP950");
    ~TextCodec();
    TextCodec(const TextCodec&) = delete;
    TextCodec& operator=(const TextCodec&) = delete;

    bool isValid() const;
    QByteArray name() const { return m_name; }

    QByteArray encode(const QString& text) const;
    QString decode(const QByteArray& bytes) const;
    // The same; `cutInCharacter` tells whether the bytes end inside a multibyte character (a
    // lead byte whose rest has not arrived): such text cannot be a whole message yet.
    QString decode(const QByteArray& bytes, bool* cutInCharacter) const;

    // Whether iconv knows the encoding and it is one the console can speak.
    static bool isSupported(const QByteArray& encoding);

    // The shared CP950 codec, for files and the scrambling routine.
    static const TextCodec& cp950();

private:
    struct Handles;
    QByteArray m_name;
    std::unique_ptr<Handles> m_handles;
};
