#include "store/ErrorLog.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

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

TEST(ErrorLogTest, AnUnwritableLogIsIgnored) {
    const ErrorLog log(QStringLiteral("/proc/no-such-folder"));
    log.write(QStringLiteral("m"), QStringLiteral("r"), QStringLiteral("0"), QStringLiteral("無"));
    EXPECT_FALSE(QFileInfo::exists(log.path()));
}
