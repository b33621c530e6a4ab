#pragma once

#include <QByteArray>
#include <QString>

class StudentProfile;

// The bytes and names of the files a simulated PC returns: derived only from the run's seed, the
// PC and the file's number, so a test or a benchmark can rebuild what should have arrived.
// The bytes are produced a piece at a time, so a large file never has to be held whole.
class ReturnContent {
public:
    ReturnContent(quint32 seed, int pcNumber, int fileNumber);

    // The next `count` bytes of the file.
    QByteArray next(qint64 count);

    // The first `size` bytes of a file, whole.
    static QByteArray bytes(quint32 seed, int pcNumber, int fileNumber, qint64 size);
    // "0105_測驗2.dat": the seat, then the file's number.
    static QString fileName(const StudentProfile& student, int fileNumber);

private:
    quint32 nextWord();

    quint32 m_state;
    quint32 m_word = 0;
    int m_wordBytesLeft = 0;
};
