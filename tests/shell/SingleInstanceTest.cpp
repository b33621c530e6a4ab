#include "logic/shell/SingleInstance.h"

#include "UnwritableFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

TEST(SingleInstance, OneHolderAtATime) {
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>(dir.path());
    ASSERT_EQ(first->acquire(), SingleInstance::Result::Acquired);
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("score-monitor.lock"))));
    EXPECT_EQ(first->acquire(), SingleInstance::Result::Acquired); // asking again keeps it

    SingleInstance second(dir.path());
    EXPECT_EQ(second.acquire(), SingleInstance::Result::AlreadyRunning);
    first.reset();
    EXPECT_EQ(second.acquire(), SingleInstance::Result::Acquired);
}

// The lock is the kernel's: whatever way its holder ended (here kill -9) and whatever the file
// still says, the next console takes the folder; while the holder lives, it does not.
TEST(SingleInstance, ALockDiesWithItsHolder) {
    QTemporaryDir dir;
    const QString lockPath = QDir(dir.path()).filePath(QStringLiteral("score-monitor.lock"));
    {
        // What an older console or a dead one left: a number that names nobody alive.
        QFile stale(lockPath);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("99999999\nscore-monitor\nhost\n");
    }
    // One process that takes the lock and keeps it: the shell opens the file, locks it and
    // becomes the sleep, which keeps the descriptor.
    QProcess holder;
    holder.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("exec 9>>\"$0\"; flock -x 9; echo locked; exec sleep 600"),
                  lockPath});
    ASSERT_TRUE(holder.waitForStarted(30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return holder.canReadLine(); }, 30000));
    SingleInstance instance(dir.path());
    EXPECT_EQ(instance.acquire(), SingleInstance::Result::AlreadyRunning);
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(30000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return instance.acquire() == SingleInstance::Result::Acquired; }, 30000));
    QFile file(lockPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readLine().trimmed().toLongLong(), QCoreApplication::applicationPid());
}

TEST(SingleInstance, ReportsAMissingOrUnwritableFolder) {
    QTemporaryDir dir;
    EXPECT_EQ(SingleInstance(QDir(dir.path()).filePath(QStringLiteral("absent"))).acquire(),
              SingleInstance::Result::NoFolder);
    const QString locked = QDir(dir.path()).filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    UnwritableFolder unwritable(locked);
    if (!unwritable.isUnwritable())
        GTEST_SKIP() << "cannot make a folder unwritable here";
    EXPECT_EQ(SingleInstance(locked).acquire(), SingleInstance::Result::Unwritable);
}
