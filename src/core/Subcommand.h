#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// What a subcommand is given: the data folder, its own arguments (those after its name) and the
// two streams it reports on.
struct SubcommandRun {
    QString dataDir;
    QStringList arguments;
    QTextStream& out;
    QTextStream& err;
};

// Work done from the command line without a display:
// `score-monitor [--data-dir DIR] NAME ARGUMENTS...`. It runs the same logic as the windows,
// prints what it did and returns ExitCode::Normal, ExitCode::Refused (a bad option, nothing to
// do, a file that would be overwritten) or ExitCode::Failed (database, disk). Each module
// registers its subcommands in the SubcommandRegistry.
class Subcommand {
public:
    virtual ~Subcommand() = default;

    virtual QString name() const = 0;
    // The usage lines for --help, each starting with the name, e.g.
    // "backup FILE  寫入資料庫的一致備份".
    virtual QStringList usage() const = 0;
    virtual int run(const SubcommandRun& run) = 0;
};
