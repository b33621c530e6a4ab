#include "FuzzDrivers.h"
#include "FuzzRun.h"
#include "FuzzSchedule.h"
#include "FuzzWorld.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
constexpr quint64 kSeed = 20240501;
constexpr quint64 kInputs = 5000;
} // namespace

// A short seeded run of every parser of a student PC's bytes: thousands of mutated sessions,
// floods and broken records, the same ones on every run. None may crash or hang, and none may
// break a promise (a returned file outside its folder, "TheEnd" for a file that is not there).
// The long run is bench/fuzz.sh, built with the sanitizers.
TEST(FuzzTest, EveryParserOfPeerBytesTakesMutatedInputs) {
    // On a memory file system where there is one: the syncs of every stored score cost nothing.
    const QString shm = QStringLiteral("/dev/shm");
    QTemporaryDir dir(QDir(QDir(shm).exists() ? shm : QDir::tempPath()).filePath("fuzz-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    FuzzWorld world(dir.path());
    for (const FuzzDriver& driver : FuzzDrivers(world).all()) {
        SCOPED_TRACE(driver.name.toStdString());
        const std::optional<FuzzRun::Finding> finding = FuzzRun(driver, kSeed).run(0, kInputs);
        EXPECT_FALSE(finding) << "input " << finding->index << ": " << finding->what.toStdString();
        EXPECT_EQ(world.strayFiles(), QStringList{});
    }
}

// The same input is always delivered the same way, and the marks put quiet times where they
// stand.
TEST(FuzzTest, ScheduleFollowsTheInputAndItsMarks) {
    const QByteArray input = FuzzSchedule::input(5, {"SendFile", "abc"});
    const FuzzSchedule schedule = FuzzSchedule::of(input);
    EXPECT_EQ(schedule.variant, 5);
    QByteArray stream;
    int quiet = 0;
    for (const FuzzSchedule::Arrival& arrival : schedule.arrivals) {
        stream += arrival.bytes;
        quiet += arrival.quiet != FuzzSchedule::Arrival::Quiet::None ? 1 : 0;
        if (arrival.bytes.endsWith("SendFile") || arrival.bytes.endsWith("abc")) {
            EXPECT_NE(arrival.quiet, FuzzSchedule::Arrival::Quiet::None);
        }
    }
    EXPECT_EQ(stream, QByteArray("SendFileabc"));
    EXPECT_GE(quiet, 2);
    EXPECT_EQ(FuzzSchedule::of(input).arrivals.size(), schedule.arrivals.size());
}
