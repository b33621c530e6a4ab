/*
 * Runs the catalogue subcommand: checks its two arguments, opens the database in the given data
 * folder, hands the path to CatalogueFiles and maps the outcome's status to an exit code, printing
 * the message to standard output on success and to standard error otherwise.
 */
#include "logic/oa/CatalogueSubcommand.h"

#include "core/ExitCode.h"
#include "logic/oa/CatalogueFiles.h"
#include "logic/shell/SubcommandDatabase.h"

#include <QTextStream>

QStringList CatalogueSubcommand::usage() const {
    return {QStringLiteral("catalogue import FILE.csv  匯入題目清單（題號,FileNum,題目標題；"
                           "UTF-8 或 Big5）：新題號加入、已有的題號更新"),
            QStringLiteral("catalogue export FILE.csv  匯出題目清單（UTF-8）；檔案已存在時拒絕")};
}

int CatalogueSubcommand::run(const SubcommandRun& run) {
    const QStringList& arguments = run.arguments;
    // This is false both for "export" and for any other word; the next test tells those apart.
    const bool import = arguments.value(0) == QLatin1String("import");
    // Exactly two arguments are needed: "catalogue import" alone has size 1 and gets the usage
    // line with the Refused exit code.
    if (arguments.size() != 2 || (!import && arguments.value(0) != QLatin1String("export")) ||
        arguments.value(1).isEmpty()) {
        run.err << QStringLiteral("用法：score-monitor [--data-dir DIR] catalogue import|export "
                                  "FILE.csv")
                << Qt::endl;
        return ExitCode::Refused;
    }
    SubcommandDatabase database;
    // The database has to be open before either import or export, which reach it through
    // QuestionCatalogue.
    if (!database.open(run.dataDir, run.err))
        return ExitCode::Failed;
    const CatalogueFiles::Outcome outcome = import ? CatalogueFiles::importFile(arguments.at(1))
                                                   : CatalogueFiles::exportFile(arguments.at(1));
    switch (outcome.status) {
    case CatalogueFiles::Outcome::Status::Done:
        run.out << outcome.message << Qt::endl;
        return ExitCode::Normal;
    case CatalogueFiles::Outcome::Status::Refused:
        run.err << outcome.message << Qt::endl;
        return ExitCode::Refused;
    case CatalogueFiles::Outcome::Status::Failed:
        run.err << outcome.message << Qt::endl;
        return ExitCode::Failed;
    }
    // Reached only if the status held a value outside the enum, as the switch covers all three.
    return ExitCode::Failed;
}
