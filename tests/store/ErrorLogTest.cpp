#include "store/ErrorLog.h"
#include "store/LogRateLimiter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <functional>

#include <unistd.h>

#include <gtest/gtest.h>

TEST(ErrorLogTest, AppendsOneRecordPerCallInTheFixedLayout) {
    QTemporaryDir dir;
    const ErrorLog log(dir.path());
    log.write(QStringLiteral("Wsk1_Error_Error"), QStringLiteral("連線被重設"), QStringLiteral("0"),
              QStringLiteral("無"));
    log.write(QStringLiteral("Wsk1_DataArrival_Err"), QStringLiteral("欄位不足"),
              QStringLiteral("9"), QStringLiteral("無"));

    QFile file(log.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 15); // two records of seven lines and the final line end
    for (int record = 0; record < 2; ++record) {
        const int base = record * 7;
        EXPECT_TRUE(lines[base].isEmpty());
        EXPECT_EQ(lines[base + 1], QString(82, QLatin1Char('*')));
        EXPECT_TRUE(lines[base + 2].startsWith(QStringLiteral("觸發時間：")));
        EXPECT_GT(lines[base + 2].size(), 10);
    }
    EXPECT_EQ(lines[3], QStringLiteral("錯誤模組：Wsk1_Error_Error"));
    EXPECT_EQ(lines[4], QStringLiteral("錯誤原因：連線被重設"));
    EXPECT_EQ(lines[5], QStringLiteral("錯誤代碼：0"));
    EXPECT_EQ(lines[6], QStringLiteral("補充說明：無"));
    EXPECT_EQ(lines[10], QStringLiteral("錯誤模組：Wsk1_DataArrival_Err"));
    EXPECT_EQ(lines[12], QStringLiteral("錯誤代碼：9"));
    EXPECT_TRUE(lines[14].isEmpty());
}

namespace {
// What `work` writes to standard error.
QByteArray standardErrorOf(const std::function<void()>& work) {
    QTemporaryFile capture;
    if (!capture.open())
        return "(cannot capture)";
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    work();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    capture.seek(0);
    return capture.readAll();
}
} // namespace

// A log that cannot be written (a full disk, a folder gone) loses no record: it goes to standard
// error, and the caller goes on.
TEST(ErrorLogTest, ARecordTheLogCannotTakeGoesToStandardError) {
    QTemporaryDir dir;
    const ErrorLog full(dir.path());
    // Every write to /dev/full fails for lack of room, as on a full disk.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), full.path()));
    const ErrorLog gone(QStringLiteral("/proc/no-such-folder"));
    for (const ErrorLog* log : {&full, &gone}) {
        SCOPED_TRACE(log->path().toStdString());
        const QString said = QString::fromUtf8(standardErrorOf([log] {
            log->write(QStringLiteral("Wsk1_DataArrival_Err"), QStringLiteral("磁碟已滿時的紀錄"),
                       QStringLiteral("4"), QStringLiteral("無"));
        }));
        EXPECT_TRUE(said.contains(log->path())) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("錯誤原因：磁碟已滿時的紀錄")));
        EXPECT_TRUE(said.contains(QStringLiteral("錯誤代碼：4")));
    }
    EXPECT_FALSE(QFileInfo::exists(gone.path()));
}

namespace {
QStringList logLines(const ErrorLog& log) {
    QFile file(log.path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
}
} // namespace

// A student's text can never add a line, let alone a record of its own; an overlong one is cut.
TEST(ErrorLogTest, PeerTextStaysOnItsOwnLine) {
    QTemporaryDir dir;
    const ErrorLog log(dir.path());
    const QString forged = QStringLiteral("x\r\n\r\n") + QString(82, QLatin1Char('*')) +
                           QStringLiteral("\r\n錯誤模組：偽造\n\x1b[2J\t\\ \u2028end");
    log.write(QStringLiteral("Wsk1_DataArrival_Err"), forged, QStringLiteral("0"),
              QString(5000, QLatin1Char('y')));
    const QStringList lines = logLines(log);
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[4], QStringLiteral("錯誤原因：x\\r\\n\\r\\n") + QString(82, QLatin1Char('*')) +
                            QStringLiteral("\\r\\n錯誤模組：偽造\\n\\u001b[2J\\t\\\\ \\u2028end"));
    EXPECT_EQ(lines[6].size(), QStringLiteral("補充說明：").size() + ErrorLog::kMaxFieldChars +
                                   QStringLiteral("…（共 5000 字）").size());
    EXPECT_TRUE(lines[6].endsWith(QStringLiteral("…（共 5000 字）")));
}

// Failures of one address: a handful a minute, then one record saying how many were left out;
// other addresses are not held back.
TEST(ErrorLogTest, PeerRecordsAreLimitedPerAddressAndCounted) {
    QTemporaryDir dir;
    qint64 now = 0;
    const auto limiter = std::make_shared<LogRateLimiter>(3, [&now] { return now; });
    const ErrorLog log(dir.path(), LogRotation::kDefaultLimit, limiter);
    const auto fail = [&log](const char* address) {
        log.writeFromPeer(QString::fromLatin1(address), QStringLiteral("Wsk1_DataArrival_Err"),
                          QStringLiteral("bad"), QStringLiteral("1"), QStringLiteral("無"));
    };
    const auto records = [&log] {
        return static_cast<int>(logLines(log).count(QString(82, QLatin1Char('*'))));
    };
    for (int i = 0; i < 50; ++i)
        fail("10.0.0.5");
    fail("10.0.0.6");
    EXPECT_EQ(records(), 4);
    now += 59 * 1000;
    log.flushSuppressed();
    fail("10.0.0.5");
    EXPECT_EQ(records(), 4) << "the minute is not over yet";
    now += 2 * 1000;
    log.flushSuppressed();
    EXPECT_EQ(records(), 5);
    EXPECT_TRUE(logLines(log).contains(
        QStringLiteral("錯誤原因：來自 10.0.0.5 的錯誤紀錄一分鐘內超過 3 筆，另有 48 筆未寫入")));
    // A new minute: written again.
    fail("10.0.0.5");
    EXPECT_EQ(records(), 6);
    fail("10.0.0.5");
    fail("10.0.0.5");
    fail("10.0.0.5");
    log.flushSuppressed(true);
    EXPECT_EQ(records(), 9);
    EXPECT_TRUE(logLines(log).last(4).first().contains(QStringLiteral("另有 1 筆未寫入")));
}
