/*
 * Tests Settings::load(), which reads the settings file named by Settings::kFileName in a folder
 * and returns either the values or one failure message. The file is written by
 * Settings::saveBoardColumns() and SettingsFile, and those are tested here too. Each test works in
 * its own temporary folder, writing the text directly with writeIni() and reading it back with
 * readIni(). The checks cover defaults, every key, refusal of bad values with all faults in one
 * message, comment lines, the commented file listing each SettingKey at its default, and saving
 * the board width without disturbing the rest of the file.
 */
#include "store/Settings.h"
#include "store/SettingKey.h"
#include "store/SettingsFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QString readIni(const QTemporaryDir& dir) {
    QFile file(dir.filePath(QString::fromLatin1(Settings::kFileName)));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeIni(const QTemporaryDir& dir, const QByteArray& content) {
    QFile file(dir.filePath(QString::fromLatin1(Settings::kFileName)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}
} // namespace

TEST(SettingsTest, MissingFileGivesTheDefaults) {
    QTemporaryDir dir;
    // With no file, load() still succeeds; the truth test checks for a value, and failure() holds
    // the message otherwise.
    const auto settings = Settings::load(dir.path());
    ASSERT_TRUE(settings) << settings.failure().toStdString();
    EXPECT_EQ(settings->controlPort, 690);
    EXPECT_EQ(settings->filesPort, 700);
    EXPECT_EQ(settings->studentPort, 580);
    EXPECT_EQ(settings->oaPort, 390);
    EXPECT_EQ(settings->encoding, QByteArray("CP950"));
    EXPECT_EQ(settings->databasePassword, QStringLiteral("R4T8W1"));
    // The drive folder defaults to the folder the settings were loaded from.
    EXPECT_EQ(settings->driveDir(), dir.path());
    // The log size limit defaults to 10 × 1024 × 1024 = 10485760 bytes.
    EXPECT_EQ(settings->logMaxBytes, 10 * 1024 * 1024);
    EXPECT_EQ(settings->backupKeep, 30);
    EXPECT_EQ(settings->boardColumns, 8);
}

TEST(SettingsTest, ReadsEveryKey) {
    QTemporaryDir dir;
    // Every section with one value per key; control=0 and keep=0 load without complaint, so both
    // ranges include zero.
    writeIni(dir, "[ports]\ncontrol=0\nfiles=7000\nstudent=5800\noa=3900\n"
                  "[network]\nencoding=utf-8\ngraceMs=500\nmaxPerAddress=3\n"
                  "maxConnections=1200\nfieldCap=2048\n[paths]\ndrive=/srv/drive\n"
                  "[database]\npassword=s3cret\n[logs]\nmaxBytes=65536\n"
                  "peerRecordsPerMinute=9\n[backup]\nkeep=0\n[board]\ncolumns=12\n");
    const auto settings = Settings::load(dir.path());
    ASSERT_TRUE(settings) << settings.failure().toStdString();
    EXPECT_EQ(settings->controlPort, 0);
    EXPECT_EQ(settings->filesPort, 7000);
    EXPECT_EQ(settings->studentPort, 5800);
    EXPECT_EQ(settings->oaPort, 3900);
    // The encoding name is matched without regard to case and reported in capitals.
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
    // Each case is a file with one bad value and the section/key the failure must name. Columns is
    // refused at 0 and 51 but accepted elsewhere at 12, 10, 9 and 7.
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
        const auto settings = Settings::load(dir.path());
        EXPECT_FALSE(settings) << c.key;
        EXPECT_TRUE(settings.failure().contains(QString::fromLatin1(c.key)))
            << settings.failure().toStdString();
    }
}

TEST(SettingsTest, TheBoardWidthIsKeptBesideTheOtherSettings) {
    QTemporaryDir dir;
    writeIni(dir, "[ports]\ncontrol=1690\n");
    // saveBoardColumns() returns an empty Failure on success and keeps the control port already in
    // the file.
    const Failure saved = Settings::saveBoardColumns(dir.path(), 10);
    ASSERT_FALSE(saved) << saved->toStdString();
    const auto settings = Settings::load(dir.path());
    ASSERT_TRUE(settings) << settings.failure().toStdString();
    EXPECT_EQ(settings->boardColumns, 10);
    EXPECT_EQ(settings->controlPort, 1690);
}

TEST(SettingsTest, AnUnwritableFolderRefusesTheBoardWidth) {
    // A folder under /proc cannot take a new file, so the save fails and the message names the
    // settings file.
    const Failure saved = Settings::saveBoardColumns(QStringLiteral("/proc/no-such-folder"), 10);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->contains(QString::fromLatin1(Settings::kFileName))) << saved->toStdString();
}

// A misspelt key and every bad value are named in one refusal, the misspelt key with the key it
// was probably meant to be.
TEST(SettingsTest, EveryFaultIsNamedAtOnce) {
    QTemporaryDir dir;
    // Five faults: two misspelt keys, two out-of-range values and an unknown key under General.
    // load() collects all of them instead of stopping at the first.
    writeIni(dir, "[ports]\ncontorl=6900\nfiles=70000\n[board]\ncolumns=0\n"
                  "[network]\nsettlems=30\n[General]\nbogus=1\n");
    const auto settings = Settings::load(dir.path());
    EXPECT_FALSE(settings);
    const QString error = settings.failure();
    // settlems is matched to settleMs despite the difference in case, while bogus is reported as
    // an unknown setting with no suggestion.
    for (const char* part :
         {"5 處錯誤", "ports/contorl（是不是 ports/control？）", "ports/files", "board/columns",
          "network/settlems（是不是 network/settleMs？）", "不明的設定 bogus"})
        EXPECT_TRUE(error.contains(QString::fromUtf8(part))) << part << ": " << error.toStdString();
    EXPECT_EQ(error.count(QLatin1Char('\n')), 5) << "one line per fault";
}

TEST(SettingsTest, HashLinesAreComments) {
    QTemporaryDir dir;
    // The file-level note and the commented-out control line are both ignored, so the later
    // control=6900 is the value read.
    writeIni(dir, "# the school's own note\n[ports]\n# control=1\ncontrol=6900\n");
    const auto settings = Settings::load(dir.path());
    ASSERT_TRUE(settings) << settings.failure().toStdString();
    EXPECT_EQ(settings->controlPort, 6900);
}

// The file --init-db writes: every key of the table commented out at its default under its
// section, with what it is for; read back it gives the defaults, and a key taken out of its
// comment is in force.
TEST(SettingsTest, TheCommentedFileNamesEveryKeyAtItsDefault) {
    QTemporaryDir dir;
    SettingsFile file(dir.path());
    // writeWhenMissing() answers true when it created the file, and false when a file already
    // existed, which it leaves alone.
    const OrFailure<bool> first = file.writeWhenMissing();
    ASSERT_TRUE(first) << first.failure().toStdString();
    EXPECT_TRUE(*first);
    const OrFailure<bool> second = file.writeWhenMissing();
    ASSERT_TRUE(second) << second.failure().toStdString();
    EXPECT_FALSE(*second) << "an existing file is kept";
    const QString text = readIni(dir);
    for (const SettingKey& key : SettingKey::all()) {
        SCOPED_TRACE(key.name().toStdString());
        // Each key appears as a semicolon-commented line of entry and default, which load() does
        // not take as a setting.
        const QString line = QStringLiteral(";%1=%2\n").arg(key.entry(), key.defaultText());
        const qsizetype at = text.indexOf(line);
        ASSERT_GE(at, 0);
        EXPECT_GT(at, text.indexOf(QStringLiteral("[%1]\n").arg(key.section())));
        // The two lines above the key: what it is for, then its default and allowed values.
        const QStringList above = text.left(at).split(QLatin1Char('\n'));
        ASSERT_GE(above.size(), 3);
        EXPECT_EQ(above.at(above.size() - 3), QStringLiteral("; ") + key.comment());
        const QString values = above.at(above.size() - 2);
        EXPECT_TRUE(values.startsWith(QStringLiteral("; 預設：") + (key.defaultText().isEmpty()
                                                                        ? QStringLiteral("空白")
                                                                        : key.defaultText())))
            << values.toStdString();
        EXPECT_TRUE(values.endsWith(key.allowed())) << values.toStdString();
    }
    // Read back unedited, the file gives the same defaults as no file at all.
    auto settings = Settings::load(dir.path());
    ASSERT_TRUE(settings) << settings.failure().toStdString();
    EXPECT_EQ(settings->controlPort, 690);
    EXPECT_EQ(settings->boardColumns, 8);
    EXPECT_EQ(settings->driveDir(), dir.path());

    QString edited = text;
    edited.replace(QStringLiteral(";control=690"), QStringLiteral("control=6900"));
    writeIni(dir, edited.toUtf8());
    settings = Settings::load(dir.path());
    ASSERT_TRUE(settings) << settings.failure().toStdString();
    EXPECT_EQ(settings->controlPort, 6900);
}

// The board's width written from the window keeps the rest of the file as the teacher left it;
// a folder without a settings file gets the commented one.
TEST(SettingsTest, TheBoardWidthKeepsTheCommentsAndTheOtherKeys) {
    QTemporaryDir dir;
    // With no file, saving first writes the commented file and then replaces its commented columns
    // line with a live one.
    Failure saved = Settings::saveBoardColumns(dir.path(), 12);
    ASSERT_FALSE(saved) << saved->toStdString();
    QString text = readIni(dir);
    EXPECT_TRUE(text.contains(QStringLiteral("\ncolumns=12\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(";columns=")));
    EXPECT_TRUE(text.contains(QStringLiteral(";control=690")));

    // A teacher's edit with a trailing comment on the value line; load() later reads 1690, so the
    // text after ';' is not part of the value.
    text.replace(QStringLiteral(";control=690"), QStringLiteral("control=1690 ; ours"));
    writeIni(dir, text.toUtf8());
    saved = Settings::saveBoardColumns(dir.path(), 9);
    ASSERT_FALSE(saved) << saved->toStdString();
    const QString after = readIni(dir);
    // A second save changes only the columns value, and every other byte, comments included, stays
    // as written.
    EXPECT_EQ(after,
              QString(text).replace(QStringLiteral("columns=12"), QStringLiteral("columns=9")));
    const auto settings = Settings::load(dir.path());
    ASSERT_TRUE(settings) << settings.failure().toStdString();
    EXPECT_EQ(settings->boardColumns, 9);
    EXPECT_EQ(settings->controlPort, 1690);

    // A file without the board's section gets one.
    writeIni(dir, "[ports]\ncontrol=1690\n");
    ASSERT_FALSE(Settings::saveBoardColumns(dir.path(), 7));
    EXPECT_EQ(readIni(dir), QStringLiteral("[ports]\ncontrol=1690\n\n[board]\ncolumns=7\n"));
}
