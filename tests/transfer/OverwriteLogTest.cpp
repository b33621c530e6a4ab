/*
 * Checks that the overwrite recorder rotates its log at a 1000-byte limit. Twelve landings of one
 * file name in one seat folder, each from a different loopback address, must push earlier entries
 * into the first rotated file. Both the current and the rotated file must stay within the limit
 * and still hold the expected entry fields.
 */
#include "server/OverwriteRecorder.h"
#include "store/LogRotation.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
QString read(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, which fails the startsWith and contains checks.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

// PCs taking turns in one seat folder fill the anomaly log past its limit.
TEST(OverwriteLogTest, RotatesAtItsLimit) {
    QTemporaryDir dir;
    OverwriteRecorder recorder(dir.path(), 1000);
    const QString folder = dir.filePath(QStringLiteral("Test/CTest/01/0101"));
    for (int i = 0; i < 12; ++i)
        recorder.fileLanded(folder, QStringLiteral("0101"), QStringLiteral("a.doc"),
                            QStringLiteral("127.0.0.%1").arg(2 + i));
    const QString first = LogRotation::oldFile(recorder.path(), 1);
    ASSERT_TRUE(QFileInfo::exists(first));
    EXPECT_LE(QFileInfo(recorder.path()).size(), 1000);
    EXPECT_LE(QFileInfo(first).size(), 1000);
    EXPECT_TRUE(read(recorder.path()).startsWith(QStringLiteral("發生日期：")));
    EXPECT_TRUE(read(first).contains(QStringLiteral("覆蓋者IP：127.0.0.")));
}
