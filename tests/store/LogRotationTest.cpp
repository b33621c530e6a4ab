#include "store/LogRotation.h"
#include "store/ErrorLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The record numbers a log file holds, in order (each test record carries its number as code).
QList<int> recordNumbers(const QString& path) {
    QList<int> numbers;
    static const QRegularExpression code(QStringLiteral("錯誤代碼：(\\d+)"));
    for (auto it = code.globalMatch(read(path)); it.hasNext();)
        numbers << it.next().captured(1).toInt();
    return numbers;
}
} // namespace

TEST(LogRotationTest, OldFilesAreNumberedBeforeTheExtension) {
    const struct {
        const char* name;
        int n;
        const char* old;
    } cases[] = {
        {"KeyinErrMsg.log", 1, "KeyinErrMsg.1.log"},
        {"測驗檔案收錄異常.txt", 5, "測驗檔案收錄異常.5.txt"},
        {"anomalies", 2, "anomalies.2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogRotation::oldFile(
                      QDir(QStringLiteral("/srv/logs")).filePath(QString::fromUtf8(c.name)), c.n),
                  QStringLiteral("/srv/logs/") + QString::fromUtf8(c.old));
    }
}

// Forty records into a log that holds about three: every file stays under the limit, the five
// old files hold the records just before the current file's, in order, and the oldest are gone.
TEST(LogRotationTest, TheErrorLogKeepsFiveOldFilesUnderTheLimit) {
    QTemporaryDir dir;
    constexpr qint64 kLimit = 700;
    const ErrorLog log(dir.path(), kLimit);
    for (int i = 1; i <= 40; ++i)
        log.write(QStringLiteral("Wsk1_Error_Error"), QStringLiteral("連線被重設"),
                  QString::number(i), QStringLiteral("無"));

    QList<int> kept;
    for (int n = LogRotation::kKeptFiles; n >= 1; --n) {
        const QString old = LogRotation::oldFile(log.path(), n);
        ASSERT_TRUE(QFileInfo::exists(old)) << n;
        EXPECT_LE(QFileInfo(old).size(), kLimit);
        kept << recordNumbers(old);
    }
    EXPECT_FALSE(QFileInfo::exists(LogRotation::oldFile(log.path(), LogRotation::kKeptFiles + 1)));
    EXPECT_LE(QFileInfo(log.path()).size(), kLimit);
    kept << recordNumbers(log.path());

    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(kept.last(), 40);
    EXPECT_GT(kept.first(), 1);
    for (qsizetype i = 1; i < kept.size(); ++i)
        EXPECT_EQ(kept[i], kept[i - 1] + 1) << "records lost or out of order at " << i;
    // Every file starts with a whole record.
    EXPECT_TRUE(read(log.path()).startsWith(QStringLiteral("\r\n") + QString(82, u'*')));
}

// A record larger than the limit is written whole into a file of its own.
TEST(LogRotationTest, ARecordLargerThanTheLimitIsNotSplit) {
    QTemporaryDir dir;
    const ErrorLog log(dir.path(), 4096);
    // Fields are cut at a length of their own, so the record is made large by all four.
    const QString big(1500, QLatin1Char('x'));
    log.write(big, big, QStringLiteral("1"), big + big);
    EXPECT_FALSE(QFileInfo::exists(LogRotation::oldFile(log.path(), 1)));
    log.write(QStringLiteral("m"), QStringLiteral("r"), QStringLiteral("2"), QStringLiteral("無"));
    EXPECT_EQ(recordNumbers(LogRotation::oldFile(log.path(), 1)), QList<int>{1});
    EXPECT_TRUE(read(LogRotation::oldFile(log.path(), 1)).contains(big));
    EXPECT_EQ(recordNumbers(log.path()), QList<int>{2});
}
