/*
 * Tests the window that lists composed papers for editing, over three papers of kinds Word, Access
 * and Excel with three, one and two questions. PaperMaintenance.load fills a model and makes its
 * first row current. select copies a row into a fixed list of text boxes: number, kind, date,
 * question boxes and score boxes. toggleEdit enters or cancels editing, save checks the number and
 * scores before writing the row, and remove asks before deleting. The tests drive the window only
 * through these calls and read OAGRP directly to see what was stored.
 */
#include "OaFixture.h"

#include "logic/oa/PaperMaintenance.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Indices into the boxes list, used to set and read the paper number and the first question's
// score.
constexpr int kCaption = PaperMaintenance::kCaptionBox;
constexpr int kFirstScore = PaperMaintenance::kFirstScoreBox;
} // namespace

class PaperMaintenanceTest : public OaFixture {
protected:
    void SetUp() override {
        OaFixture::SetUp();
        addPaper(QStringLiteral("W03-0001"), QStringLiteral("Word"),
                 QStringLiteral("W01 邀請函,W02 通訊錄,W03 校刊"), QStringLiteral("40,30,30"),
                 true);
        addPaper(QStringLiteral("A03-0001"), QStringLiteral("Access"), QStringLiteral("A01 資料表"),
                 QStringLiteral("100"));
        addPaper(QStringLiteral("E03-0001"), QStringLiteral("Excel"),
                 QStringLiteral("E01 收支,E02 排名"), QStringLiteral("50,50"), true);
    }

    // Each call builds a fresh window over the current database, so it sees changes stored through
    // an earlier window.
    std::unique_ptr<PaperMaintenance> open() {
        auto maintenance = std::make_unique<PaperMaintenance>(dialogs);
        maintenance->load();
        return maintenance;
    }

    // Chooses the paper with this number, as a click in the grid would.
    void choose(PaperMaintenance& maintenance, const QString& caption) {
        for (int row = 0; row < maintenance.model()->rowCount(); ++row) {
            if (maintenance.model()->paper(row).caption == caption)
                maintenance.select(row);
        }
        // Fails the test when no row carries that number, since the boxes would then still show
        // another paper.
        ASSERT_EQ(maintenance.boxes().at(kCaption), caption);
    }

    // Reads one stored column of the paper with this number straight from the table.
    QString stored(const QString& column, const QString& caption) {
        return scalar(QStringLiteral("SELECT %1 FROM OAGRP WHERE Caption = ?").arg(column),
                      {caption})
            .toString();
    }
};

TEST_F(PaperMaintenanceTest, OpensOnThePapersByKindWithNoneMarkedForDispatch) {
    const auto maintenance = open();
    // Loading clears every dispatch mark.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM OAGRP WHERE Selected <> 0")), 0);
    // Rows are ordered by kind, Access before Excel before Word, and the first row becomes
    // current.
    ASSERT_EQ(maintenance->model()->rowCount(), 3);
    EXPECT_EQ(maintenance->model()->paper(0).kind, QStringLiteral("Access"));
    EXPECT_EQ(maintenance->model()->paper(1).kind, QStringLiteral("Excel"));
    EXPECT_EQ(maintenance->model()->paper(2).kind, QStringLiteral("Word"));
    EXPECT_EQ(maintenance->currentRow(), 0);
    EXPECT_EQ(maintenance->editCaption(), QStringLiteral("修  改"));
    EXPECT_FALSE(maintenance->canSave());

    maintenance->select(2);
    // Unused boxes stay empty strings; here question boxes start at index 3 and score boxes at
    // index 9, so W03-0001's three questions and three scores fill boxes 3 to 5 and 9 to 11.
    QStringList expected(PaperMaintenance::kBoxes);
    expected[0] = QStringLiteral("W03-0001");
    expected[1] = QStringLiteral("Word");
    expected[2] = QStringLiteral("2025/01/02 03:04:05");
    expected[3] = QStringLiteral("W01 邀請函");
    expected[4] = QStringLiteral("W02 通訊錄");
    expected[5] = QStringLiteral("W03 校刊");
    expected[9] = QStringLiteral("40");
    expected[10] = QStringLiteral("30");
    expected[11] = QStringLiteral("30");
    EXPECT_EQ(maintenance->boxes(), expected);
    // No box takes input outside editing.
    for (int box = 0; box < PaperMaintenance::kBoxes; ++box)
        EXPECT_FALSE(maintenance->isBoxEditable(box)) << box;
}

TEST_F(PaperMaintenanceTest, EditingUnlocksTheNumberAndTheScoresInUseAndCancelDiscards) {
    const auto maintenance = open();
    choose(*maintenance, QStringLiteral("E03-0001"));
    maintenance->toggleEdit();
    EXPECT_TRUE(maintenance->isEditing());
    EXPECT_EQ(maintenance->editCaption(), QStringLiteral("取消修改"));
    EXPECT_TRUE(maintenance->canSave());
    // Delete is off while editing and comes back after cancel.
    EXPECT_FALSE(maintenance->canDelete());
    for (int box = 0; box < PaperMaintenance::kBoxes; ++box) {
        // E03-0001 has two questions, so only the number box and the first two score boxes open;
        // the kind, date and question boxes and the unused score boxes stay locked.
        const bool editable = box == kCaption || box == kFirstScore || box == kFirstScore + 1;
        EXPECT_EQ(maintenance->isBoxEditable(box), editable) << box;
    }
    maintenance->setBox(kCaption, QStringLiteral("E03-0099"));
    // Score boxes keep only digits, so "4x0" lands in the box as "40".
    maintenance->setBox(kFirstScore, QStringLiteral("4x0"));
    EXPECT_EQ(maintenance->boxes().at(kFirstScore), QStringLiteral("40"));
    // A locked box ignores setBox and keeps its value.
    maintenance->setBox(PaperMaintenance::kKindBox, QStringLiteral("Word"));
    EXPECT_EQ(maintenance->boxes().at(PaperMaintenance::kKindBox), QStringLiteral("Excel"));
    // The grid cannot move while a paper is edited.
    maintenance->select(0);
    EXPECT_EQ(maintenance->boxes().at(kCaption), QStringLiteral("E03-0099"));

    // Cancelling reloads the boxes from the stored row and throws away the edited number and
    // score; the table itself was never written.
    maintenance->toggleEdit();
    EXPECT_FALSE(maintenance->isEditing());
    EXPECT_EQ(maintenance->editCaption(), QStringLiteral("修  改"));
    EXPECT_TRUE(maintenance->canDelete());
    EXPECT_EQ(maintenance->boxes().at(kCaption), QStringLiteral("E03-0001"));
    EXPECT_EQ(maintenance->boxes().at(kFirstScore), QStringLiteral("50"));
    EXPECT_EQ(stored(QStringLiteral("Score"), QStringLiteral("E03-0001")), QStringLiteral("50,50"));
}

TEST_F(PaperMaintenanceTest, SaveChecksTheNumbersLengthAndTheScores) {
    // Each case picks a stored paper, types a new number and scores, and saves; an empty message
    // means the save must succeed, and storedScore is the joined score text expected in the table.
    // A single question must be scored exactly "100", so "0100" is refused as well as 60. Several
    // questions must total 100, and the number must be exactly eight characters.
    const struct {
        const char* label;
        QString paper;
        QString caption;
        QStringList scores;
        QString message; // empty when stored
        QString storedScore;
    } cases[] = {
        {"one question at 100",
         QStringLiteral("A03-0001"),
         QStringLiteral("A03-0002"),
         {QStringLiteral("100")},
         QString(),
         QStringLiteral("100")},
        {"one question at 0100",
         QStringLiteral("A03-0002"),
         QStringLiteral("A03-0002"),
         {QStringLiteral("0100")},
         QStringLiteral("配分設定錯誤，配分應設為100"),
         QString()},
        {"one question at 60",
         QStringLiteral("A03-0002"),
         QStringLiteral("A03-0002"),
         {QStringLiteral("60")},
         QStringLiteral("配分設定錯誤，配分應設為100"),
         QString()},
        {"30, 30, 40",
         QStringLiteral("W03-0001"),
         QStringLiteral("W03-0001"),
         {QStringLiteral("30"), QStringLiteral("30"), QStringLiteral("40")},
         QString(),
         QStringLiteral("30,30,40")},
        {"a total of 90",
         QStringLiteral("W03-0001"),
         QStringLiteral("W03-0001"),
         {QStringLiteral("30"), QStringLiteral("30"), QStringLiteral("30")},
         QStringLiteral("配分合計必須為100，請調整配分"),
         QString()},
        {"number of 7",
         QStringLiteral("E03-0001"),
         QStringLiteral("E03-001"),
         {QStringLiteral("50"), QStringLiteral("50")},
         QStringLiteral("試卷編號必須為八碼"),
         QString()},
        {"number of 9",
         QStringLiteral("E03-0001"),
         QStringLiteral("E03-00010"),
         {QStringLiteral("50"), QStringLiteral("50")},
         QStringLiteral("試卷編號必須為八碼"),
         QString()},
        {"any eight characters, even another paper's number",
         QStringLiteral("E03-0001"),
         QStringLiteral("W03-0001"),
         {QStringLiteral("70"), QStringLiteral("30")},
         QString(),
         QStringLiteral("70,30")},
    };
    // The cases share one database and run in order: the first renames A03-0001 to A03-0002, which
    // is why the next two choose A03-0002. The last case may reuse W03-0001's number because the
    // save accepts a number that another paper already has.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.label);
        const auto maintenance = open();
        choose(*maintenance, test.paper);
        // The row is tracked by rowid because a successful save can change its number.
        const qint64 rowId = maintenance->model()->paper(maintenance->currentRow()).rowId;
        const QString scoreBefore =
            scalar(QStringLiteral("SELECT Score FROM OAGRP WHERE rowid = ?"), {rowId}).toString();
        maintenance->toggleEdit();
        maintenance->setBox(kCaption, test.caption);
        for (int k = 0; k < test.scores.size(); ++k)
            maintenance->setBox(kFirstScore + k, test.scores.at(k));
        // Earlier dialogs are cleared so that only messages raised by save are compared.
        dialogs.clear();
        const bool saved = maintenance->save();
        const auto storedRow = [&](const char* column) {
            return scalar(QStringLiteral("SELECT %1 FROM OAGRP WHERE rowid = ?")
                              .arg(QLatin1String(column)),
                          {rowId})
                .toString();
        };
        // On success, editing ends and both the table and the number box hold the new number.
        if (test.message.isEmpty()) {
            EXPECT_TRUE(saved);
            EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.last().text.toStdString();
            EXPECT_FALSE(maintenance->isEditing());
            EXPECT_EQ(storedRow("Caption"), test.caption);
            EXPECT_EQ(storedRow("Score"), test.storedScore);
            EXPECT_EQ(maintenance->boxes().at(kCaption), test.caption);
        } else {
            // A refused save stays in editing with the typed values still in the boxes, and leaves
            // the stored number and score as they were.
            EXPECT_FALSE(saved);
            EXPECT_EQ(dialogs.texts(), QStringList{test.message});
            EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));
            EXPECT_TRUE(maintenance->isEditing());
            EXPECT_EQ(maintenance->boxes().at(kCaption), test.caption);
            EXPECT_EQ(maintenance->boxes().at(kFirstScore), test.scores.first());
            EXPECT_EQ(storedRow("Score"), scoreBefore);
            EXPECT_EQ(storedRow("Caption"), test.paper);
        }
    }
}

TEST_F(PaperMaintenanceTest, DeletingAsksFirstAndTheLastDeletionEmptiesTheBoxes) {
    const auto maintenance = open();
    choose(*maintenance, QStringLiteral("E03-0001"));
    // A No answer to the question leaves all three papers in the table.
    dialogs.answers.enqueue(false);
    maintenance->remove();
    EXPECT_EQ(dialogs.last().kind, QStringLiteral("question"));
    EXPECT_EQ(dialogs.last().text, QStringLiteral("確定刪除此筆資料"));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("系統訊息"));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM OAGRP")), 3);

    dialogs.answers.enqueue(true);
    maintenance->remove();
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM OAGRP WHERE Caption = 'E03-0001'")), 0);
    // The paper after it takes its place.
    EXPECT_EQ(maintenance->boxes().at(kCaption), QStringLiteral("W03-0001"));
    // W03-0001 is now the last row, so deleting it moves to the row before it, A03-0001.
    dialogs.answers.enqueue(true);
    maintenance->remove();
    EXPECT_EQ(maintenance->boxes().at(kCaption), QStringLiteral("A03-0001"));
    dialogs.answers.enqueue(true);
    maintenance->remove();
    // Once the table is empty, every box is empty, no row is current, and edit, delete and save
    // are all off.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM OAGRP")), 0);
    EXPECT_EQ(maintenance->boxes(), QStringList(PaperMaintenance::kBoxes));
    EXPECT_EQ(maintenance->currentRow(), -1);
    EXPECT_FALSE(maintenance->canEdit());
    EXPECT_FALSE(maintenance->canDelete());
    EXPECT_FALSE(maintenance->canSave());

    dialogs.clear();
    dialogs.answers.enqueue(true);
    // With nothing left, remove still asks first and only then says there is no data to delete.
    maintenance->remove();
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("確定刪除此筆資料"), QStringLiteral("無資料可供刪除")}));
}

TEST_F(PaperMaintenanceTest, AMissingPaperTableIsSaidAndTheWindowIsEmpty) {
    // Without the OAGRP table, load shows a read-failure message and leaves no current row, and
    // toggleEdit then cannot enter editing.
    exec(QStringLiteral("DROP TABLE OAGRP"));
    const auto maintenance = open();
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_TRUE(dialogs.last().text.startsWith(QStringLiteral("組題資料無法讀取")));
    EXPECT_EQ(maintenance->currentRow(), -1);
    EXPECT_FALSE(maintenance->canEdit());
    maintenance->toggleEdit();
    EXPECT_FALSE(maintenance->isEditing());
}
