/*
 * Builds the console pieces that the fuzz drivers feed: a fresh database in the data folder,
 * default settings with a school filled in, score filing, commands and commits over shared tables,
 * and a ReturnService that calls back into this object as its ReturnHost. clear() empties what the
 * inputs filed, and strayFiles() lists anything written outside the allowed places.
 */
#include "FuzzWorld.h"

#include "server/OverwriteRecorder.h"
#include "store/Database.h"
#include "store/ErrorLog.h"
#include "store/LogRateLimiter.h"
#include "store/Sql.h"
#include "wire/ControlMessage.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

#include <stdexcept>

FuzzWorld::FuzzWorld(const QString& dataDir)
    : dataDir(dataDir), context(Settings::defaults(dataDir)),
      codec(std::make_shared<TextCodec>("CP950")), scores(context.mode, pcs),
      commands(context, pcs, scores, students, classes), commits(scores) {
    // All members are already built when the database is made; a failure becomes a
    // std::runtime_error carrying its text.
    if (const Failure failure = Database::create(dataDir))
        throw std::runtime_error(failure->toStdString());
    context.school.name = QStringLiteral("市立測試國中");
    context.school.code = QStringLiteral("123456");
    // The service is made last, after the school fields are set, with this object as its host and
    // an error log rate-limited by the settings' per-minute value.
    returns = std::make_unique<ReturnService>(
        context, *this, codec,
        ErrorLog(context.settings,
                 std::make_shared<LogRateLimiter>(context.settings.logPerMinute)));
}

FuzzWorld::~FuzzWorld() {
    // The service is released while the shared connection is still open, and only then is the
    // database closed.
    returns.reset();
    Database::close();
}

std::optional<QString> FuzzWorld::registerStudent(const QStringList& fields, const QString&) {
    // Too few fields for what EnterMode reads is refused with a message before any insert; the ip
    // argument is not used.
    if (fields.size() < ControlMessage::fieldsRead(ControlCommand::EnterMode))
        return QStringLiteral("登入資料欄位不足");
    try {
        students.registerStudent(fields);
    } catch (const SqlError& failure) {
        return failure.text();
    }
    return std::nullopt;
}

void FuzzWorld::clear() {
    for (const char* table :
         {"Survora", "Personal_Collection", "Temp_Homescore", "Temp_TestScore_Collection",
          "Temp_STD_SCORE_Collection", "Temp_STD_TestScore_Collection"})
        Sql::exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // Besides the tables, this removes the Test folder of returned files, the overwrite record and
    // the error log.
    QDir(QDir(dataDir).filePath(QStringLiteral("Test"))).removeRecursively();
    QFile::remove(QDir(dataDir).filePath(QString::fromUtf8(OverwriteRecorder::kFileName)));
    QFile::remove(ErrorLog(dataDir).path());
}

QStringList FuzzWorld::strayFiles() const {
    const QDir root(dataDir);
    QStringList stray;
    // Hidden and system files are listed too, in every subfolder.
    QDirIterator it(dataDir, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        // Allowed paths are names starting with Zovidizi.rer, the error log and the overwrite
        // record at the top level, and anything under Test/CTest, Test/ETest, Test/NTest or
        // Test/JTest. Every other path is returned, relative to the data folder.
        const bool own = relative.startsWith(QLatin1String("Zovidizi.rer")) ||
                         relative == QLatin1String(ErrorLog::kFileName) ||
                         relative == QString::fromUtf8(OverwriteRecorder::kFileName);
        static const QRegularExpression returned(QStringLiteral("^Test/[CENJ]Test/"));
        if (!own && !returned.match(relative).hasMatch())
            stray << relative;
    }
    return stray;
}
