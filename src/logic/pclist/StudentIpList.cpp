/*
 * Checks and reads address lists. check only splits at dots and tests the part count and
 * emptiness. message turns a fault into the text shown when an import stops. read applies check to
 * each nonblank line.
 */
#include "logic/pclist/StudentIpList.h"

#include <QIODevice>

namespace StudentIpList {

Fault check(const QString& line) {
    // For example, "192.168.1" gives three parts and fails with Format, while "192..1.2" gives
    // four parts with one empty and fails with EmptyPart.
    const QStringList parts = line.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return Fault::Format;
    for (const QString& part : parts) {
        if (part.isEmpty())
            return Fault::EmptyPart;
    }
    return Fault::None;
}

QString message(Fault fault) {
    switch (fault) {
    case Fault::Format:
        return QStringLiteral("清單中有錯誤 IP 格式，匯入作業中止");
    case Fault::EmptyPart:
        return QStringLiteral("清單中發現有IP為空值，匯入作業中止");
    case Fault::None:
        break;
    }
    return QString();
}

Read read(QIODevice& file) {
    Read result;
    int number = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // The line is counted before the blank-line skip, so faultLine matches the file's own line
        // numbers.
        ++number;
        if (line.isEmpty())
            continue;
        const Fault fault = check(line);
        if (fault != Fault::None) {
            result.fault = fault;
            result.faultLine = number;
            return result;
        }
        result.addresses << line;
    }
    return result;
}

} // namespace StudentIpList
