/*
 * Reads and writes OAGRP rows through Sql, one row per composed paper. add joins the entries,
 * their three-character numbers and the scores into comma lists, and items splits such a list
 * back. rowid identifies a row for correct, remove and setSelected, while the Selected column
 * carries the dispatch mark that clearSelection, setSelected, selected and ofKind share.
 */
#include "logic/oa/ComposedPapers.h"

#include "store/Database.h"
#include "store/Sql.h"

namespace {
const QString kSeparator = QStringLiteral(",");
// paperOf reads these columns by position after rowid, so reordering this list reorders what lands
// in each Paper field.
const QString kFields = QStringLiteral("Caption, FileNum, FileNo, Score, AP, AddDate");

// Expects rowid at position 0 followed by the kFields columns; ofKind's rows carry Selected at
// position 1 and do not fit this mapping.
ComposedPapers::Paper paperOf(const QVariantList& row) {
    return {row.value(0).toLongLong(), row.value(1).toString(), row.value(2).toString(),
            row.value(3).toString(),   row.value(4).toString(), row.value(5).toString(),
            row.value(6).toString()};
}
} // namespace

bool ComposedPapers::tableExists() {
    return Database::tableExists(QStringLiteral("OAGRP"));
}

bool ComposedPapers::hasCaption(const QString& caption) {
    return Sql::firstRow(QStringLiteral("SELECT 1 FROM OAGRP WHERE Caption = ? LIMIT 1"), {caption})
        .has_value();
}

void ComposedPapers::add(const QString& caption, const QString& kind, const QStringList& entries,
                         const QStringList& scores, const QDateTime& when) {
    QStringList numbers;
    // FileNo keeps the first three characters of each entry, e.g. "W01 運動會邀請函" gives "W01"; a
    // shorter entry is kept whole.
    for (const QString& entry : entries)
        numbers << entry.left(3);
    // Selected starts at 0, so a new paper is never marked for dispatch; AddDate is stored as text
    // in dateFormat.
    Sql::exec(QStringLiteral("INSERT INTO OAGRP (Selected, Caption, FileNum, FileNo, Score, AP, "
                             "AddDate) VALUES (0, ?, ?, ?, ?, ?, ?)"),
              {caption, entries.join(kSeparator), numbers.join(kSeparator), scores.join(kSeparator),
               kind, when.toString(dateFormat())});
}

QList<ComposedPapers::Paper> ComposedPapers::all() {
    // Ordered by AP, then by rowid, so within a kind older rows come first.
    const SqlRows rows =
        Sql::rows(QStringLiteral("SELECT rowid, %1 FROM OAGRP ORDER BY AP, rowid").arg(kFields));
    QList<Paper> papers;
    papers.reserve(rows.size());
    for (const QVariantList& row : rows)
        papers.append(paperOf(row));
    return papers;
}

void ComposedPapers::correct(qint64 rowId, const QString& caption, const QString& score) {
    Sql::exec(QStringLiteral("UPDATE OAGRP SET Caption = ?, Score = ? WHERE rowid = ?"),
              {caption, score, rowId});
}

void ComposedPapers::remove(qint64 rowId) {
    Sql::exec(QStringLiteral("DELETE FROM OAGRP WHERE rowid = ?"), {rowId});
}

void ComposedPapers::clearSelection() {
    // The condition limits the update to rows that are currently marked.
    Sql::exec(QStringLiteral("UPDATE OAGRP SET Selected = 0 WHERE Selected <> 0"));
}

SqlRows ComposedPapers::ofKind(const QString& kind, const QString& orderBy, bool descending) {
    // The order is a column name, never a value: only the grid's own columns get into the text.
    static const QStringList columns = {QStringLiteral("Selected"), QStringLiteral("Caption"),
                                        QStringLiteral("FileNum"),  QStringLiteral("FileNo"),
                                        QStringLiteral("Score"),    QStringLiteral("AP"),
                                        QStringLiteral("AddDate")};
    // Without a matching column, the order stays rowid, the order of insertion.
    QString order = QStringLiteral("rowid");
    for (const QString& column : columns) {
        // Matching ignores case, but only the list's own spelling enters the query, never orderBy
        // itself; e.g. "score" with descending gives "Score DESC, rowid", rowid keeping rows with
        // equal values in a fixed order.
        if (column.compare(orderBy, Qt::CaseInsensitive) == 0)
            order = column + (descending ? QStringLiteral(" DESC") : QString()) +
                    QStringLiteral(", rowid");
    }
    return Sql::rows(
        QStringLiteral("SELECT rowid, Selected, %1 FROM OAGRP WHERE AP = ? ORDER BY %2")
            .arg(kFields, order),
        {kind});
}

void ComposedPapers::setSelected(qint64 rowId, bool selected) {
    // The mark is stored as 1 or 0.
    Sql::exec(QStringLiteral("UPDATE OAGRP SET Selected = ? WHERE rowid = ?"),
              {selected ? 1 : 0, rowId});
}

QList<ComposedPapers::Paper> ComposedPapers::selected() {
    QList<Paper> papers;
    for (const QVariantList& row :
         Sql::rows(QStringLiteral("SELECT rowid, %1 FROM OAGRP WHERE Selected <> 0 ORDER BY rowid")
                       .arg(kFields)))
        papers.append(paperOf(row));
    return papers;
}

QStringList ComposedPapers::items(const QString& list) {
    // Splitting an empty text would yield one empty item, so the empty case returns an empty list
    // instead.
    return list.isEmpty() ? QStringList() : list.split(kSeparator);
}
