#include "app/DemoMode.h"

#include "core/AppContext.h"
#include "logic/classes/RecordEditor.h"
#include "logic/oa/DemoPapers.h"
#include "store/Database.h"
#include "store/SettingsFile.h"
#include "store/Sql.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTcpServer>

namespace {
const QString kDemoClass = QStringLiteral("資訊一甲");

bool isFree(quint16 port) {
    QTcpServer probe;
    return probe.listen(QHostAddress(QHostAddress::LocalHost), port);
}

quint16 anyFreePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress(QHostAddress::LocalHost), 0) ? probe.serverPort() : 0;
}

// The port the settings give for `key`, or `preferred`; another free one when it is taken or
// is one of the `others`. 0 stays 0: the console listens on whichever port the system gives it
// and says which (scripts and tests that run demos side by side ask for that).
quint16 freePort(const QSettings& ini, const QString& key, quint16 preferred,
                 const QList<quint16>& others) {
    const quint16 configured = static_cast<quint16>(ini.value(key, preferred).toUInt());
    if (configured == 0 || (!others.contains(configured) && isFree(configured)))
        return configured;
    quint16 port = anyFreePort();
    while (port != 0 && others.contains(port))
        port = anyFreePort();
    return port;
}

// The class the demo's students belong to, so the windows that collect by class open on it.
void addDemoClass() {
    if (!Sql::firstRow(QStringLiteral("SELECT 1 FROM RemotClassTable WHERE ClassName = ?"),
                       {kDemoClass}))
        RecordEditor::addClass(kDemoClass, AppContext::administrator(), QDate::currentDate(), 1);
}

Failure openDatabase(const QString& folder, bool fresh) {
    if (fresh)
        return Database::create(folder);
    QString detail;
    if (Database::open(folder, &detail) == Database::OpenResult::Ok)
        return std::nullopt;
    return detail.isEmpty()
               ? QStringLiteral("無法開啟示範資料庫 %1").arg(Database::filePath(folder))
               : detail;
}

Failure prepareDatabase(const QString& folder) {
    const bool fresh = !QFileInfo::exists(Database::filePath(folder));
    Failure failure = openDatabase(folder, fresh);
    if (!failure) {
        try {
            // The office-test papers have something to show: a catalogue and two papers.
            if (fresh)
                failure = demopapers::add();
            if (!failure)
                addDemoClass();
        } catch (const SqlError& error) {
            failure = QStringLiteral("無法寫入示範班級：%1").arg(error.text());
        }
    }
    Database::close();
    return failure;
}
} // namespace

Failure DemoMode::prepare(const QString& folder) {
    if (!QDir().mkpath(folder))
        return QStringLiteral("無法建立示範資料夾 %1").arg(folder);
    if (Failure failure = prepareDatabase(folder))
        return failure;
    SettingsFile file(folder);
    if (const OrFailure<bool> written = file.writeWhenMissing(); !written)
        return written.failure();
    const QSettings ini(file.path(), QSettings::IniFormat);
    const quint16 control = freePort(ini, QStringLiteral("ports/control"), kControlPort, {});
    const quint16 files = freePort(ini, QStringLiteral("ports/files"), kFilesPort, {control});
    const quint16 office = freePort(ini, QStringLiteral("ports/oa"), kOaPort, {control, files});
    const QList<std::pair<QString, quint16>> ports{{QStringLiteral("ports/control"), control},
                                                   {QStringLiteral("ports/files"), files},
                                                   {QStringLiteral("ports/oa"), office}};
    for (const auto& [key, port] : ports) {
        if (Failure failure = file.setValue(key, QString::number(port)))
            return failure;
    }
    return std::nullopt;
}

QString DemoMode::simulatorPath(const QString& programDir) {
    const QDir dir(programDir);
    for (const QString& candidate :
         {dir.filePath(QStringLiteral("classroom-sim")),
          dir.filePath(QStringLiteral("../" SCORE_MONITOR_PRIVATE_DIR "/classroom-sim")),
          dir.filePath(QStringLiteral("../../tools/classroom-sim/classroom-sim"))}) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable())
            return file.canonicalFilePath();
    }
    return QString();
}
