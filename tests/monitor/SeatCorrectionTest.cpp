/*
 * Checks SeatCorrection, which copies the Survora PC rows into Survora_Backup behind an editable
 * SurvoraBackupModel and writes seat edits back on apply. Each test seeds Survora through
 * addHandedIn or the fixture's addPc, calls refresh to rebuild the copy, edits cells through the
 * model, then calls apply. Apply updates Survora and the matching Temp_TestScore_Collection row,
 * emits tablesChanged once and reports through the scripted dialogs.
 */
#include "logic/monitor/SeatCorrection.h"
#include "logic/monitor/SurvoraBackupModel.h"
#include "ViewsFixture.h"

#include <QSignalSpy>
#include <QSqlRecord>

class SeatCorrectionTest : public ViewsFixture {
protected:
    // Seeds a PC row marked as handed in manually; columns not listed take the table's defaults.
    void addHandedIn(const QString& ip, const QString& name, int classNum, const QString& testNum,
                     double score, double err) {
        exec(QStringLiteral("INSERT INTO Survora (IP_ADD, StuName, ClassNum, TestNum, score, Err, "
                            "memos) VALUES (?, ?, ?, ?, ?, ?, '手動繳交完成')"),
             {ip, name, classNum, testNum, score, err});
    }
    // Types `value` into the copy's cell of `field` in the row of `name`.
    bool edit(const QString& name, const char* field, const QString& value) {
        SurvoraBackupModel& model = correction.model();
        const int nameColumn = model.fieldIndex(QStringLiteral("StuName"));
        // Edits only the first row whose StuName matches, and returns false both when no row
        // matches and when setData refuses the value.
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row, nameColumn).data().toString() == name)
                return model.setData(model.index(row, model.fieldIndex(QLatin1String(field))),
                                     value, Qt::EditRole);
        }
        return false;
    }

    // Built over the fixture's context and scripted dialogs, whose texts() records each message
    // apply shows.
    SeatCorrection correction{context, dialogs};
};

TEST_F(SeatCorrectionTest, TheCopyIsNumberedInTheChosenOrder) {
    addHandedIn(QStringLiteral("10.0.0.1"), QStringLiteral("乙"), 2, QStringLiteral("0102"), 70, 1);
    addHandedIn(QStringLiteral("10.0.0.2"), QStringLiteral("甲"), 1, QStringLiteral("0101"), 90, 2);
    addPc(QStringLiteral("10.0.0.3"), QStringLiteral("丙"), 3);
    correction.refresh();
    // After refresh, 丙 (from addPc, no hand-in) comes before 甲 and 乙, and the no column numbers
    // the rows 1 to 3 in that order.
    EXPECT_EQ(column(correction.model(), QStringLiteral("StuName")),
              (QStringList{QStringLiteral("丙"), QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_EQ(column(correction.model(), QStringLiteral("no")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // Sorting by score runs upward: 丙 without a score, then 乙 at 70, then 甲 at 90.
    correction.sortByColumn(correction.model().fieldIndex(QStringLiteral("score")));
    EXPECT_EQ(column(correction.model(), QStringLiteral("StuName")),
              (QStringList{QStringLiteral("丙"), QStringLiteral("乙"), QStringLiteral("甲")}));
    // A second refresh replaces the copy rather than adding to it.
    correction.refresh();
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM Survora_Backup")), 3);
}

TEST_F(SeatCorrectionTest, ASeatNumberReachesTheStudentRowAndTheCollectedScore) {
    addHandedIn(QStringLiteral("10.0.0.1"), QStringLiteral("甲"), 3, QStringLiteral("0103"), 90, 2);
    addTestScore(QStringLiteral("0103"), QStringLiteral("CHN0001"), 90, QStringLiteral("甲"),
                 QStringLiteral("2"));
    // Another student with the same score keeps his seat number.
    addTestScore(QStringLiteral("0104"), QStringLiteral("CHN0001"), 90, QStringLiteral("乙"),
                 QStringLiteral("2"));
    correction.refresh();
    // Both edits go into the copy's row of 甲, which apply then carries to Survora and to the
    // collection.
    ASSERT_TRUE(edit(QStringLiteral("甲"), "TestNum", QStringLiteral("0512")));
    ASSERT_TRUE(edit(QStringLiteral("甲"), "ClassNum", QStringLiteral("12")));
    QSignalSpy changed(&correction, &SeatCorrection::tablesChanged);
    correction.apply();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("資料更新完成！")});
    // TestNumB follows the first two digits of the new test number: 0512 gives 05.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TestNum || '/' || TestNumB FROM "
                                    "Temp_TestScore_Collection WHERE StuName = '甲'"))
                  .toString(),
              QStringLiteral("0512/05"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TestNum FROM Temp_TestScore_Collection WHERE "
                                    "StuName = '乙'"))
                  .toString(),
              QStringLiteral("0104"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TestNum || '/' || ClassNum FROM Survora")).toString(),
              QStringLiteral("0512/12"));
}

TEST_F(SeatCorrectionTest, ARowWithoutScoreOnlyTakesItsClassSeat) {
    addPc(QStringLiteral("10.0.0.1"), QStringLiteral("甲"), 3);
    addPc(QStringLiteral("10.0.0.2"), QStringLiteral("甲"), 4);
    correction.refresh();
    ASSERT_TRUE(edit(QStringLiteral("甲"), "ClassNum", QStringLiteral("9")));
    correction.apply();
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(IP_ADD || '=' || ClassNum, ' ') FROM "
                                    "(SELECT * FROM Survora ORDER BY IP_ADD)"))
                  .toString(),
              QStringLiteral("10.0.0.1=9 10.0.0.2=4"));
}

TEST_F(SeatCorrectionTest, OnlyDigitsAreTakenAndOnlyInTheSeatColumns) {
    addHandedIn(QStringLiteral("10.0.0.1"), QStringLiteral("甲"), 3, QStringLiteral("0103"), 90, 2);
    correction.refresh();
    SurvoraBackupModel& model = correction.model();
    const QModelIndex name = model.index(0, model.fieldIndex(QStringLiteral("StuName")));
    EXPECT_FALSE(model.flags(name) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(name, QStringLiteral("乙"), Qt::EditRole));
    // A letter in the value, or three digits instead of four, is refused, and the copy still holds
    // 0103 after both tries.
    EXPECT_FALSE(edit(QStringLiteral("甲"), "TestNum", QStringLiteral("05a2")));
    EXPECT_FALSE(edit(QStringLiteral("甲"), "TestNum", QStringLiteral("512")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT TestNum FROM Survora_Backup")).toString(),
              QStringLiteral("0103"));
}

TEST_F(SeatCorrectionTest, AnEmptyCopyHasNothingToUpdate) {
    // The spy starts before refresh, so neither refresh nor apply of an empty copy may emit
    // tablesChanged.
    QSignalSpy changed(&correction, &SeatCorrection::tablesChanged);
    correction.refresh();
    correction.apply();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("沒有任何學生成績")});
    EXPECT_TRUE(changed.isEmpty());
}
