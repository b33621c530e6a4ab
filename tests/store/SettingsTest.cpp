#include "store/Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
void writeIni(const QTemporaryDir& dir, const QByteArray& content) {
    QFile file(dir.filePath(QString::fromLatin1(Settings::kFileName)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

TEST(SettingsTest, MissingFileGivesTheDefaults) {
    QTemporaryDir dir;
    QString error;
    const auto settings = Settings::load(dir.path(), &error);
    ASSERT_TRUE(settings.has_value()) << error.toStdString();
    EXPECT_EQ(settings->controlPort, 690);
    EXPECT_EQ(settings->filesPort, 700);
    EXPECT_EQ(settings->studentPort, 580);
    EXPECT_EQ(settings->oaPort, 390);
    EXPECT_EQ(settings->encoding, QByteArray("CP950"));
    EXPECT_EQ(settings->databasePassword, QStringLiteral("R4T8W1"));
    EXPECT_EQ(settings->driveDir(), dir.path());
    EXPECT_EQ(settings->logMaxBytes, 10 * 1024 * 1024);
    EXPECT_EQ(settings->backupKeep, 30);
    EXPECT_EQ(settings->boardColumns, 8);
}

TEST(SettingsTest, ReadsEveryKey) {
    QTemporaryDir dir;
    writeIni(dir, "[ports]\ncontrol=0\nfiles=7000\nstudent=5800\noa=3900\n"
                  "[network]\nencoding=utf-8\ngraceMs=500\nmaxPerAddress=3\n"
                  "maxConnections=1200\nfieldCap=2048\n[paths]\ndrive=/srv/drive\n"
                  "[database]\npassword=s3cret\n[logs]\nmaxBytes=65536\n"
                  "peerRecordsPerMinute=9\n[backup]\nkeep=0\n[board]\ncolumns=12\n");
    QString error;
    const auto settings = Settings::load(dir.path(), &error);
    ASSERT_TRUE(settings.has_value()) << error.toStdString();
    EXPECT_EQ(settings->controlPort, 0);
    EXPECT_EQ(settings->filesPort, 7000);
    EXPECT_EQ(settings->studentPort, 5800);
    EXPECT_EQ(settings->oaPort, 3900);
    EXPECT_EQ(settings->encoding, QByteArray("UTF-8"));
    EXPECT_EQ(settings->graceMs, 500);
    EXPECT_EQ(settings->maxPerAddress, 3);
    EXPECT_EQ(settings->maxConnections, 1200);
    EXPECT_EQ(settings->fieldCap, 2048);
    EXPECT_EQ(settings->logPerMinute, 9);
    EXPECT_EQ(settings->driveDir(), QStringLiteral("/srv/drive"));
    EXPECT_EQ(settings->databasePassword, QStringLiteral("s3cret"));
    EXPECT_EQ(settings->logMaxBytes, 65536);
    EXPECT_EQ(settings->backupKeep, 0);
    EXPECT_EQ(settings->boardColumns, 12);
}

TEST(SettingsTest, BadValuesAreRefusedNamingTheKey) {
    const struct {
        QByteArray ini;
        const char* key;
    } cases[] = {
        {"[ports]\ncontrol=70000\n", "ports/control"},
        {"[ports]\nfiles=-1\n", "ports/files"},
        {"[ports]\nstudent=abc\n", "ports/student"},
        {"[ports]\noa=\n", "ports/oa"},
        {"[network]\nencoding=KLINGON-8\n", "network/encoding"},
        {"[network]\ngraceMs=0\n", "network/graceMs"},
        {"[network]\nmaxPerAddress=many\n", "network/maxPerAddress"},
        {"[network]\nmaxConnections=0\n", "network/maxConnections"},
        {"[network]\nfieldCap=8\n", "network/fieldCap"},
        {"[logs]\npeerRecordsPerMinute=-3\n", "logs/peerRecordsPerMinute"},
        {"[logs]\nmaxBytes=10\n", "logs/maxBytes"},
        {"[backup]\nkeep=-1\n", "backup/keep"},
        {"[board]\ncolumns=0\n", "board/columns"},
        {"[board]\ncolumns=51\n", "board/columns"},
        {"[board]\ncolumns=wide\n", "board/columns"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        writeIni(dir, c.ini);
        QString error;
        EXPECT_FALSE(Settings::load(dir.path(), &error).has_value()) << c.key;
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.key))) << error.toStdString();
    }
}

TEST(SettingsTest, TheBoardWidthIsKeptBesideTheOtherSettings) {
    QTemporaryDir dir;
    writeIni(dir, "[ports]\ncontrol=1690\n");
    QString error;
    ASSERT_TRUE(Settings::saveBoardColumns(dir.path(), 10, &error)) << error.toStdString();
    const auto settings = Settings::load(dir.path(), &error);
    ASSERT_TRUE(settings.has_value()) << error.toStdString();
    EXPECT_EQ(settings->boardColumns, 10);
    EXPECT_EQ(settings->controlPort, 1690);
}

TEST(SettingsTest, AnUnwritableFolderRefusesTheBoardWidth) {
    QString error;
    EXPECT_FALSE(Settings::saveBoardColumns(QStringLiteral("/proc/no-such-folder"), 10, &error));
    EXPECT_TRUE(error.contains(QString::fromLatin1(Settings::kFileName))) << error.toStdString();
}
