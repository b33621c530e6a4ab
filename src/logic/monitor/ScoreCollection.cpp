/*
 * Resolves the setup's sub-mode to one entry of a fixed kind table and rewrites the work mode from
 * it. That fixes the table, the shown fields and the grid layout for the object's life. Every
 * query is then built from those fixed names. readScores feeds the grid. readRoom pairs the
 * server's connected elements with the rows of the collection table through CollectionRoom::split.
 * clear counts the rows, asks, then deletes. The export turns rows read by readScores into an
 * ExportTable whose columns follow `m_fields` position by position.
 */
#include "logic/monitor/ScoreCollection.h"

#include "core/Dialogs.h"
#include "logic/export/ExportTable.h"
#include "logic/export/ScoreExports.h"
#include "records/CollectionTables.h"
#include "server/ControlServer.h"
#include "store/ErrorLog.h"
#include "store/Settings.h"
#include "store/Sql.h"

#include <QHash>

namespace {
// One collectable kind: the exact sub-mode text, its table, its shown columns comma-separated in
// SELECT order, its grid layout, and whether it is a test.
struct Kind {
    const char* subMode;
    const char* table;
    const char* fields;
    ColumnLayout::Grid grid;
    bool test;
};

// The tables a setup can choose, with the columns the window shows. An office-test kind is the
// window's usual work; a typing kind shows its table the way the review window does.
const Kind kKinds[] = {
    {"OA_Test", "Temp_STD_TestScore_Collection",
     "StuName,ClassNameB,AP,TopicNum,FileNum,SourceScore,FinalScore,TotalScore,Score,TestDay,"
     "UploadDay,LocalHostName,ID",
     ColumnLayout::Grid::OaTest, true},
    {"OA_Train", "Temp_STD_SCORE_Collection",
     "StuName,ClassNameB,AP,Topic,FileNum,SourceScore,FinalScore,TotalScore,TestDay,UploadDay,"
     "LocalHostName,ID",
     ColumnLayout::Grid::OaPractice, false},
    {"Keyin_Test", "Temp_TestScore_Collection",
     "StuName,TestNum,TestNumB,Tno,Score1,Err1,Score2,Err2,Score,Err,Keyin,TestDay,UploadDay,"
     "LocalHostName,ID",
     ColumnLayout::Grid::ReviewTest, true},
    {"Keyin_Train", "Temp_Homescore",
     "StuName,ClassNameB,ClassName,Tno,Topic,Keyin,Average,ErrPercen,TotalChr,RightChr,ErrChr,"
     "UseTime,TestDate,UploadDay,LocalHostName,ID",
     ColumnLayout::Grid::ReviewPractice, false},
};

// The match is exact and case-sensitive; an unknown or empty sub-mode falls back to the first
// entry.
const Kind& kindOf(const QString& subMode) {
    for (const Kind& kind : kKinds) {
        if (subMode == QLatin1String(kind.subMode))
            return kind;
    }
    // Without a setup the window collects office-test scores.
    return kKinds[0];
}
} // namespace

ScoreCollection::ScoreCollection(const WorkMode& mode, const Settings& settings, Dialogs& dialogs)
    : m_mode(mode), m_settings(settings), m_dialogs(dialogs) {
    const Kind& kind = kindOf(mode.subMode);
    // The sub-mode is normalised, so an unknown value is stored as `OA_Test` and the mode always
    // names a real kind.
    m_mode.subMode = QString::fromLatin1(kind.subMode);
    m_mode.testMode = kind.test;
    // The family is derived from the grid: the two office grids give office mode with `OA`, and
    // the typing grids give typing mode with `Keyin`.
    if (kind.grid == ColumnLayout::Grid::OaTest || kind.grid == ColumnLayout::Grid::OaPractice) {
        m_mode.workMode = WorkMode::office();
        m_mode.family = QStringLiteral("OA");
    } else {
        m_mode.workMode = WorkMode::typing();
        m_mode.family = QStringLiteral("Keyin");
    }
    m_table = QString::fromLatin1(kind.table);
    // The split order is the SELECT order, so column `i` of readScores rows is `m_fields[i]`;
    // exportTable depends on that.
    m_fields = QString::fromLatin1(kind.fields).split(QLatin1Char(','));
    m_grid = kind.grid;
}

QString ScoreCollection::caption(const QString& field) const {
    // When the layout has no caption, the raw field name is used.
    return ColumnLayout::look(m_grid, field, QString()).caption.value_or(field);
}

SqlRows ScoreCollection::readScores() const {
    // Table and column names come from the fixed list above, never from outside.
    return Sql::rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY UploadDay DESC, rowid DESC")
                         .arg(m_fields.join(QStringLiteral(", ")), m_table));
}

QList<CollectionRoom::Pc> ScoreCollection::connectedPcs(const ControlServer& server) {
    const SqlRows rows =
        Sql::rows(QStringLiteral("SELECT IP_ADD, StuName, LocalHostName, ClassNum FROM Survora"));
    QHash<QString, int> rowOf;
    // If an IP appears in several rows, the last such row wins, because insert replaces the
    // earlier entry.
    for (int row = 0; row < rows.size(); ++row)
        rowOf.insert(rows.value(row, 0).toString(), row);
    QList<CollectionRoom::Pc> pcs;
    for (const ControlServer::ElementInfo& element : server.elements()) {
        // Only connected elements are listed. A connected PC missing from the table is still
        // listed, with only its IP.
        if (element.state != ElementState::Connected)
            continue;
        CollectionRoom::Pc pc{element.peerIp, QString(), QString(), QString()};
        if (const auto found = rowOf.constFind(element.peerIp); found != rowOf.constEnd()) {
            const QString name = rows.value(*found, 1).toString().trimmed();
            // The placeholders of a PC nobody has logged in at yet are no student name.
            if (name != QStringLiteral("尚未登入"))
                pc.name = name;
            pc.computer = rows.value(*found, 2).toString();
            const int seat = rows.value(*found, 3).toInt();
            // A seat of 0, or one that is not a number, leaves the seat empty.
            if (seat > 0)
                pc.seat = QString::number(seat);
        }
        // The login on this connection names the student and seat best.
        const qsizetype comma = element.tag.lastIndexOf(QLatin1Char(','));
        if (comma > 0) {
            pc.name = element.tag.left(comma).trimmed();
            pc.seat = element.tag.mid(comma + 1).trimmed();
        }
        pcs.append(pc);
    }
    return pcs;
}

CollectionRoom ScoreCollection::readRoom(const ControlServer& server) const {
    QList<CollectionRoom::Score> scores;
    // Only the student name and host name of each stored score are read; CollectionRoom::split
    // decides who has handed in.
    Sql::forEachRow(QStringLiteral("SELECT StuName, LocalHostName FROM %1").arg(m_table), {},
                    [&scores](const QVariantList& row) {
                        scores.append({row.value(0).toString(), row.value(1).toString()});
                    });
    return CollectionRoom::split(connectedPcs(server), scores);
}

QString ScoreCollection::clearQuestion(int rows) {
    return QStringLiteral("目前收錄的成績共 %1 筆，確定是否全部清除？\n\n"
                          "此作業只會刪除目前收錄的學生成績，不會刪除已覆核的學生成績")
        .arg(rows);
}

void ScoreCollection::refreshFailed(const SqlError& error) const {
    ErrorLog(m_settings).write(QStringLiteral("Collection_Refresh"), error);
}

bool ScoreCollection::clear() {
    try {
        // The count comes first, so an empty table only warns and no question is asked.
        const int rows = Sql::value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(m_table)).toInt();
        if (rows == 0) {
            m_dialogs.warning(QStringLiteral("沒有任何學生成績"));
            return false;
        }
        if (!m_dialogs.question(clearQuestion(rows), clearTitle()))
            return false;
        // The success message shows the count that deleteRows returned.
        const int deleted = CollectionTables::deleteRows(m_table);
        m_dialogs.information(QStringLiteral("已清除 %1 筆收錄成績").arg(deleted),
                              QStringLiteral("刪除成功"));
        return true;
    } catch (const SqlError& error) {
        // The failure is logged under the command's title and also shown to the teacher with the
        // SQL text.
        ErrorLog(m_settings).write(clearTitle(), error.text(), QString(), QString());
        m_dialogs.critical(QStringLiteral("清除失敗，成績未刪除：") + error.text());
        return false;
    }
}

ExportTable ScoreCollection::exportTable(const SqlRows& rows) const {
    ExportTable table;
    table.testMode = m_mode.testMode;
    for (const QString& field : m_fields)
        table.columns.append({field, caption(field)});
    for (int row = 0; row < rows.size(); ++row) {
        ExportTable::Row values;
        // Values are copied by column position, matching the order of `m_fields`.
        for (int column = 0; column < m_fields.size(); ++column)
            values.values.append(rows.value(row, column));
        table.rows.append(values);
    }
    return table;
}

bool ScoreCollection::exportWorkbook(const SqlRows& rows) {
    // The export counts as done when the workbook export returns a non-empty path.
    return !ScoreExports(m_dialogs, m_settings, ScoreExports::Origin::Review)
                .exportAllToWorkbook(exportTable(rows))
                .path.isEmpty();
}
