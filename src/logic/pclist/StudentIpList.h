#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

// A file of student PC addresses: plain text, one dotted IPv4 address per line. Empty lines are
// skipped; a line must split into exactly four parts at "." and no part may be empty. The parts
// are not checked for being numbers or for their range.
namespace StudentIpList {
enum class Fault { None, Format, EmptyPart };

// `line` without its line end; blanks around it do not count.
Fault check(const QString& line);
QString message(Fault fault);

struct Read {
    QStringList addresses; // the lines accepted, in file order, up to the first faulty one
    Fault fault = Fault::None;
    int faultLine = 0; // 1-based
};
// Reads line by line and stops at the first faulty line.
Read read(QIODevice& file);
} // namespace StudentIpList
