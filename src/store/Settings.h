#pragma once

#include "store/Failure.h"
#include "store/LogRotation.h"

#include <QByteArray>
#include <QString>

// The console's settings, read from score-monitor.ini in the data folder. Missing keys take their
// defaults; an unknown key (a misspelt one) or a bad value is refused with a message that names
// it, every one of them at once. The keys, their checks and their comments are SettingKey's
// table. Plain values, copied to whichever thread needs them.
class Settings {
public:
    static constexpr const char* kFileName = "score-monitor.ini";

    QString dataDir;
    QString drivePath; // where the fixed "C:\" files go; empty means the data folder
    quint16 controlPort = 690;
    quint16 filesPort = 700;
    quint16 studentPort = 580;
    quint16 oaPort = 390;
    QByteArray encoding = "CP950";
    int settleMs = 25;
    // How long a tail that cannot be a whole message yet waits for the rest of its bytes.
    int graceMs = 2000;
    qint64 bufferCap = 1024 * 1024;
    // Bytes a connection may leave unsent (a client that does not read its answers) before it is
    // closed.
    qint64 outputCap = 256 * 1024;
    // How long a message may take from its first byte to its last (a connection that trickles a
    // message byte by byte is closed after this).
    int messageMs = 30000;
    // Connections a listening socket serves from one address, and in total.
    int maxPerAddress = 8;
    int maxConnections = 2000;
    // The longest field a student PC may send, in characters.
    int fieldCap = 1024;
    // Failure records one student PC's address may add to the error log in a minute.
    int logPerMinute = 5;
    int dispatchParallel = 8;
    int boardColumns = 8; // seats in a row of the seat board
    QString databasePassword = QStringLiteral("R4T8W1");
    // The error log and the returned-files anomaly log start a new file past this size.
    qint64 logMaxBytes = LogRotation::kDefaultLimit;
    // How many of its own backups the console keeps in DIR/backups; 0 takes none.
    int backupKeep = 30;

    // The folder of the files the original system wrote to the root of drive C:.
    QString driveDir() const;

    // Defaults for the given data folder, without reading any file.
    static Settings defaults(const QString& dataDir);
    // Reads DIR/score-monitor.ini (a missing file gives the defaults). Refused with one line per
    // fault in the failure.
    static OrFailure<Settings> load(const QString& dataDir);

    static constexpr int kMostBoardColumns = 50;
    // Keeps the seat board's row width in DIR/score-monitor.ini, so the room looks the same the
    // next time. The failure when the file cannot be written.
    [[nodiscard]] static Failure saveBoardColumns(const QString& dataDir, int columns);
};
