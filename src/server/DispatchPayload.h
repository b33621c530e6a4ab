#pragma once

#include "store/Failure.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TextCodec;

// One file ready to go out: read whole once and shared by every student PC it is sent to.
struct DispatchFile {
    QString path;        // where it was read from
    QString name;        // the name the student PC stores it under
    QByteArray wireName; // the name in the wire encoding
    QByteArray bytes;
};

// Turns the teacher's chosen files into what is sent.
class DispatchPayload {
public:
    // The files in sending order: every ".LIB" is followed by the ".INI" of the same name when
    // one exists next to it (a missing one is not sent: an empty file would overwrite the
    // student's copy), and a file that would be sent twice is sent once.
    static QStringList expand(const QStringList& chosenPaths);

    // Reads every file whole; the failure names the file when one cannot be read.
    static OrFailure<QList<DispatchFile>> load(const QStringList& paths, const TextCodec& codec);
};
