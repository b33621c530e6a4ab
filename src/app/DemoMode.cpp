#include "DemoMode.h"

#include "oa/DemoPapers.h"
#include "store/Database.h"
#include "store/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTcpServer>

namespace {
bool isFree(quint16 port) {
    QTcpServer probe;
    return port != 0 && probe.listen(QHostAddress(QHostAddress::LocalHost), port);
}

quint16 anyFreePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress(QHostAddress::LocalHost), 0) ? probe.serverPort() : 0;
}

// The port the settings give for `key`, or `preferred`; another free one when it is taken.
quint16 freePort(const QSettings& ini, const QString& key, quint16 preferred, quint16 other) {
    const quint16 configured = static_cast<quint16>(ini.value(key, preferred).toUInt());
    if (configured != other && isFree(configured))
        return configured;
    quint16 port = anyFreePort();
    while (port == other)
        port = anyFreePort();
    return port;
}
} // namespace

bool DemoMode::prepare(const QString& folder, QString* error) {
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("無法建立示範資料夾 %1").arg(folder);
        return false;
    }
    if (!QFileInfo::exists(Database::filePath(folder))) {
        // The office-test papers have something to show: a catalogue and two papers.
        const bool created = Database::create(folder, error) && demopapers::add(error);
        Database::close();
        if (!created)
            return false;
    }
    QSettings ini(QDir(folder).filePath(QString::fromLatin1(Settings::kFileName)),
                  QSettings::IniFormat);
    const quint16 control = freePort(ini, QStringLiteral("ports/control"), kControlPort, 0);
    const quint16 files = freePort(ini, QStringLiteral("ports/files"), kFilesPort, control);
    ini.setValue(QStringLiteral("ports/control"), control);
    ini.setValue(QStringLiteral("ports/files"), files);
    ini.sync();
    if (ini.status() != QSettings::NoError || control == 0 || files == 0) {
        *error = QStringLiteral("無法寫入示範設定檔 %1").arg(ini.fileName());
        return false;
    }
    return true;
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
