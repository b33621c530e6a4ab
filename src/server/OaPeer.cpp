/*
 * Splits the comma tag on every call; a missing field reads as empty.
 */
#include "server/OaPeer.h"

#include <QStringList>

QString OaPeer::computer() const {
    return tag.split(QLatin1Char(',')).value(0);
}

QString OaPeer::student() const {
    return tag.split(QLatin1Char(',')).value(2);
}
