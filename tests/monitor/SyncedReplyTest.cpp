#include "wire/SyncedReply.h"

#include <gtest/gtest.h>

#include <QDir>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const QByteArray kReply = QByteArrayLiteral("[ServerReciviedScore] ok");

int openDescriptors() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size());
}

// A connected pair of sockets: the console's end and the PC's.
class SyncedReplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        descriptorsBefore = openDescriptors();
    }
    void TearDown() override {
        // Whatever path a reply took, its duplicate of the socket is closed in the end.
        reply.reset();
        EXPECT_EQ(openDescriptors(), descriptorsBefore);
        ::close(ends[0]);
        ::close(ends[1]);
    }

    // Everything the PC can read now.
    QByteArray received() {
        QByteArray bytes;
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::recv(ends[1], buffer, sizeof buffer, MSG_DONTWAIT);
            if (got <= 0)
                return bytes;
            bytes.append(buffer, got);
        }
    }
    // Fills the console's end until the system takes nothing more; returns what was written.
    QByteArray fillConsoleEnd() {
        const QByteArray block(4096, 'x');
        QByteArray written;
        for (;;) {
            const ssize_t sent =
                ::send(ends[0], block.constData(), static_cast<size_t>(block.size()),
                       MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent <= 0)
                return written;
            written.append(block.constData(), sent);
        }
    }
    // The console's way of writing other bytes: straight in, and whether any had to wait.
    bool consoleWrite(const QByteArray& bytes) {
        return ::send(ends[0], bytes.constData(), static_cast<size_t>(bytes.size()),
                      MSG_DONTWAIT | MSG_NOSIGNAL) != bytes.size();
    }

    int ends[2] = {-1, -1};
    int descriptorsBefore = 0;
    std::shared_ptr<SyncedReply> reply;
};
} // namespace

TEST_F(SyncedReplyTest, OnDiskTheSyncThreadWritesItOnce) {
    reply = SyncedReply::prepare(ends[0], kReply);
    ASSERT_TRUE(reply);
    reply->settle(true);
    EXPECT_EQ(received(), kReply);
    EXPECT_EQ(reply->withdraw(), QByteArray());
    reply->settle(true);
    EXPECT_EQ(received(), QByteArray());
}

TEST_F(SyncedReplyTest, AFailedSyncWritesNothing) {
    reply = SyncedReply::prepare(ends[0], kReply);
    ASSERT_TRUE(reply);
    reply->settle(false);
    EXPECT_EQ(received(), QByteArray());
}

TEST_F(SyncedReplyTest, WithdrawnFirstItIsTheEventLoopsToSend) {
    reply = SyncedReply::prepare(ends[0], kReply);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->withdraw(), kReply);
    reply->settle(true);
    EXPECT_EQ(received(), QByteArray());
}

// The PC reads nothing: the system takes none or part of the reply, and the event loop is handed
// exactly the rest, so the PC reads every byte once and in order.
TEST_F(SyncedReplyTest, WhatTheSystemCannotTakeIsLeftToTheEventLoop) {
    const QByteArray filler = fillConsoleEnd();
    reply = SyncedReply::prepare(ends[0], kReply);
    ASSERT_TRUE(reply);
    reply->settle(true);
    const QByteArray rest = reply->withdraw();
    EXPECT_FALSE(rest.isEmpty());
    QByteArray stream = received();
    ASSERT_EQ(::send(ends[0], rest.constData(), static_cast<size_t>(rest.size()), MSG_NOSIGNAL),
              rest.size());
    stream += received();
    EXPECT_EQ(stream, filler + kReply);
}

TEST_F(SyncedReplyTest, OtherBytesGoBeforeAWaitingReply) {
    reply = SyncedReply::prepare(ends[0], kReply);
    ASSERT_TRUE(reply);
    reply->sendAlongside([&](const QByteArray& replyRest) {
        EXPECT_EQ(replyRest, QByteArray());
        return consoleWrite("[Notice] a");
    });
    reply->settle(true);
    EXPECT_EQ(received(), QByteArrayLiteral("[Notice] a") + kReply);
}

// Bytes that had to wait in the console: the sync thread must not write past them, the event loop
// sends the whole reply after them.
TEST_F(SyncedReplyTest, BytesWaitingInTheConsoleKeepTheReplyBehindThem) {
    reply = SyncedReply::prepare(ends[0], kReply);
    ASSERT_TRUE(reply);
    reply->sendAlongside([](const QByteArray&) { return true; });
    reply->settle(true);
    EXPECT_EQ(received(), QByteArray());
    EXPECT_EQ(reply->withdraw(), kReply);
}

// A reply the sync thread wrote in part is finished before anything else the event loop sends.
TEST_F(SyncedReplyTest, TheRestOfAPartWrittenReplyGoesFirst) {
    fillConsoleEnd();
    reply = SyncedReply::prepare(ends[0], kReply);
    ASSERT_TRUE(reply);
    reply->settle(true);
    QByteArray handedRest;
    reply->sendAlongside([&](const QByteArray& replyRest) {
        handedRest = replyRest;
        return true;
    });
    EXPECT_FALSE(handedRest.isEmpty());
    EXPECT_TRUE(kReply.endsWith(handedRest));
    EXPECT_EQ(reply->withdraw(), QByteArray());
}

TEST(SyncedReplyPrepare, NoSocketNoReply) {
    EXPECT_FALSE(SyncedReply::prepare(-1, kReply));
}
