/*
 * Tests DispatchPicker, a two-list file selection model. files() lists the current folder's files
 * that match the kind's pattern regardless of case and are not already chosen. chosen() holds full
 * paths in the order they were added, kept across folder changes. Ticks are set by name or chosen
 * path and moved with the add and remove calls. startFolder picks the drive's lib folder for test
 * papers when it exists.
 */
#include "logic/monitor/DispatchPicker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class DispatchPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        drive.setPath(dir.path());
        // The subfolder lib/old must never appear in a listing; the files include a lower-case
        // extension, an INI beside the paper and an extensionless README.
        drive.mkpath("lib/old");
        for (const char* name : {"lib/A.LIB", "lib/b.lib", "lib/A.INI", "lib/notes.txt",
                                 "score.RPT", "README", "x.CUS"})
            touch(drive.filePath(name));
    }
    QTemporaryDir dir;
    QDir drive;
    const DispatchKind papers = *DispatchKind::forMenuCaption(QStringLiteral("派送測驗試卷"));
    const DispatchKind anyFile = *DispatchKind::forMenuCaption(QStringLiteral("派送一般檔案"));
};
} // namespace

TEST_F(DispatchPickerTest, TestPapersStartInTheLibFolder) {
    EXPECT_EQ(DispatchPicker::startFolder(papers, drive.path()), drive.filePath("lib"));
    EXPECT_EQ(DispatchPicker::startFolder(anyFile, drive.path()), drive.path());
    QTemporaryDir bare;
    // A drive without a lib folder falls back to the drive itself.
    EXPECT_EQ(DispatchPicker::startFolder(papers, bare.path()), bare.path());
}

TEST_F(DispatchPickerTest, ListsFilesOfThePatternIgnoringCase) {
    DispatchPicker picker(papers);
    picker.setFolder(drive.filePath("lib"));
    EXPECT_EQ(picker.files(), (QStringList{"A.LIB", "b.lib"}));
    DispatchPicker all(anyFile);
    all.setFolder(drive.path());
    // "*.*" includes files without an extension, and never folders.
    EXPECT_EQ(all.files(), (QStringList{"README", "score.RPT", "x.CUS"}));
}

TEST_F(DispatchPickerTest, MovesTickedOrAllFilesAndBack) {
    DispatchPicker picker(papers);
    picker.setFolder(drive.filePath("lib"));
    picker.addTicked();
    EXPECT_TRUE(picker.chosen().isEmpty());

    picker.setTicked("b.lib", true);
    // A tick on a name that is not listed is ignored when adding.
    picker.setTicked("nothere.LIB", true);
    picker.addTicked();
    EXPECT_EQ(picker.chosen(), QStringList{drive.filePath("lib/b.lib")});
    EXPECT_EQ(picker.files(), QStringList{"A.LIB"});

    // addAll appends after the earlier choice, so b.lib stays first.
    picker.addAll();
    EXPECT_EQ(picker.chosen(),
              (QStringList{drive.filePath("lib/b.lib"), drive.filePath("lib/A.LIB")}));
    EXPECT_TRUE(picker.files().isEmpty());

    // Chosen entries are ticked by full path, and removed files return to the folder listing.
    picker.setChosenTicked(drive.filePath("lib/b.lib"), true);
    picker.removeTicked();
    EXPECT_EQ(picker.chosen(), QStringList{drive.filePath("lib/A.LIB")});
    EXPECT_EQ(picker.files(), QStringList{"b.lib"});

    picker.removeAll();
    EXPECT_TRUE(picker.chosen().isEmpty());
    EXPECT_EQ(picker.files(), (QStringList{"A.LIB", "b.lib"}));
}

// The dispatch list keeps files across folder changes, but never two files of one name: the
// student PC would keep only one of them.
TEST_F(DispatchPickerTest, OneFileNamePerDispatchList) {
    touch(drive.filePath("lib/old/a.lib"));
    touch(drive.filePath("lib/old/old.LIB"));
    DispatchPicker picker(papers);
    picker.setFolder(drive.filePath("lib"));
    picker.setTicked("A.LIB", true);
    picker.addTicked();
    picker.setFolder(drive.filePath("lib/old"));
    EXPECT_EQ(picker.files(), (QStringList{"a.lib", "old.LIB"}));
    // a.lib is still listed here, but addAll skips it because its name matches the chosen A.LIB
    // when case is ignored; only old.LIB is added.
    picker.addAll();
    EXPECT_EQ(picker.chosen(),
              (QStringList{drive.filePath("lib/A.LIB"), drive.filePath("lib/old/old.LIB")}));
}
