#include "shell/SingleInstance.h"

#include "UnwritableFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// The pid of a process that has already ended.
qint64 deadProcessId() {
    QProcess process;
    process.start(QStringLiteral("true"), {});
    if (!process.waitForStarted(30000))
        return 0;
    const qint64 pid = process.processId();
    process.waitForFinished(30000);
    return pid;
}
} // namespace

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

TEST(SingleInstance, TakesOverALockLeftByADeadProcess) {
    QTemporaryDir dir;
    const QString lockPath = QDir(dir.path()).filePath(QStringLiteral("score-monitor.lock"));
    // Write a lock in QLockFile's own format, then make it name a process that is gone.
    QByteArray content;
    {
        QLockFile lock(lockPath);
        ASSERT_TRUE(lock.tryLock(0));
        QFile file(lockPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        content = file.readAll();
    }
    const qint64 dead = deadProcessId();
    ASSERT_NE(dead, 0);
    content = QByteArray::number(dead) + content.mid(content.indexOf('\n'));
    QFile stale(lockPath);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(content);
    stale.close();

    SingleInstance instance(dir.path());
    EXPECT_EQ(instance.acquire(), SingleInstance::Result::Acquired);
    qint64 owner = 0;
    QString host, app;
    ASSERT_TRUE(QLockFile(lockPath).getLockInfo(&owner, &host, &app));
    EXPECT_EQ(owner, QCoreApplication::applicationPid());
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
