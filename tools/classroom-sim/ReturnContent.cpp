/*
 * Produces a file's bytes from a 32-bit xorshift generator, seeded by mixing the run's seed with
 * the PC and file numbers. The bytes are handed out low byte first from each generated word.
 */
#include "ReturnContent.h"

#include "StudentProfile.h"

ReturnContent::ReturnContent(quint32 seed, int pcNumber, int fileNumber)
    : m_state(seed * 2654435761u ^ static_cast<quint32>(pcNumber) * 40503u ^
              static_cast<quint32>(fileNumber) * 2246822519u) {
    if (m_state == 0)
        m_state = 0x9e3779b9u; // xorshift never leaves zero
}

QByteArray ReturnContent::next(qint64 count) {
    QByteArray out(count, Qt::Uninitialized);
    for (qint64 i = 0; i < count; ++i) {
        // A word's unused bytes carry over to the next call, so next(3) followed by next(5) gives
        // the same eight bytes as next(8).
        if (m_wordBytesLeft == 0) {
            m_word = nextWord();
            m_wordBytesLeft = 4;
        }
        out[i] = static_cast<char>(m_word & 0xff);
        m_word >>= 8;
        --m_wordBytesLeft;
    }
    return out;
}

QByteArray ReturnContent::bytes(quint32 seed, int pcNumber, int fileNumber, qint64 size) {
    return ReturnContent(seed, pcNumber, fileNumber).next(size);
}

QString ReturnContent::fileName(const StudentProfile& student, int fileNumber) {
    return student.testNum + QStringLiteral("_測驗%1.dat").arg(fileNumber);
}

quint32 ReturnContent::nextWord() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}
