/*
 * Shows, filters and clears the collected test scores in `Temp_TestScore_Collection`, and looks
 * for repeated `TestNum` values among the rows shown. The subject (`m_subject`, set through
 * `ScoreView::setSubject`) is matched on the first three characters of `Tno`, and the session on
 * `TestNumB`. `chooseSubject` rebuilds the session list and always falls back to all sessions.
 * `chooseSession` builds the filter that `showFiltered` binds to the grid, and `clearScores` and
 * `findDuplicates` work from that same subject, session or filter. After a deletion, the current
 * session is applied again so the grid shows what is left.
 */
#include "logic/monitor/TestScoreView.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "grids/ScoreViewModel.h"
#include "logic/shell/AutomaticBackups.h"
#include "store/ErrorLog.h"
#include "store/Sql.h"

namespace {
const QString kTable = QStringLiteral("Temp_TestScore_Collection");
const QString kFields = QStringLiteral("selected,StuName,TestNum,TestNumB,Tno,Score1,Err1,Score2,"
                                       "Err2,Score,Err,SubtractScore,Keyin,TestDay,UploadDay,ID");
const QString kOrder = QStringLiteral("TestNum,testnumB");
// The first three characters of the paper number are the subject code. substr() drops the
// column's collation, so the comparison names it again.
const QString kSubjectIs = QStringLiteral("substr(Tno,1,3) = ? COLLATE NOCASE");
const QString kBreak = QStringLiteral("\r\n\r\n");
// Indexed like `subjectCaptions()`. Index 0 is never used as a filter value, because every filter
// skips the subject when `m_subject` is 0.
const char* const kCodes[] = {"ALL", "CHN", "ENG", "NUM", "JPN"};
constexpr int kJapanese = 4;
} // namespace

TestScoreView::TestScoreView(AppContext& context, Dialogs& dialogs, QObject* parent)
    : ScoreView(context, dialogs,
                {kTable, kFields, ColumnLayout::Grid::TestScores, QStringLiteral("Score"),
                 QStringLiteral("TDBGrid2_Refresh")},
                parent) {}

QStringList TestScoreView::subjectCaptions() {
    return {QStringLiteral("所有科目"), QStringLiteral("中文輸入"), QStringLiteral("英文輸入"),
            QStringLiteral("數字輸入"), QStringLiteral("日文輸入")};
}

// The search starts at 1, so "ALL" returns 0, the same as an unknown code; for example, "eng"
// returns 2.
int TestScoreView::subjectIndexOf(const QString& code) {
    for (int index = 1; index <= kJapanese; ++index) {
        if (code.compare(QLatin1String(kCodes[index]), Qt::CaseInsensitive) == 0)
            return index;
    }
    return 0;
}

QString TestScoreView::subjectCode() const {
    return QLatin1String(kCodes[m_subject]);
}

QStringList TestScoreView::chooseSubject(int index) {
    setSubject(index, kJapanese);
    QStringList sessions{allSessions()};
    if (m_subject != 0) {
        // The review subject is stored in lower case ("eng" for index 2) and only for a real
        // subject. Choosing all subjects leaves the previous value in place.
        m_context.review.subject = subjectCode().toLower();
        try {
            for (const QVariant& session :
                 Sql::column(QStringLiteral("select distinct TestNumB from ") + kTable +
                                 QStringLiteral(" where ") + kSubjectIs +
                                 QStringLiteral(" and TestNumB is not null order by TestNumB"),
                             {subjectCode()}))
                sessions << session.toString();
        } catch (const SqlError& error) {
            ErrorLog(m_context.settings).write(QStringLiteral("Combo7_Click"), error);
        }
    }
    chooseSession(allSessions());
    emit selectionCaptionReset();
    return sessions;
}

void TestScoreView::chooseSession(const QString& session) {
    m_session = session;
    m_model->unbind();
    ScoreViewModel::Filter filter{QString(), {}, kOrder};
    // The review context uses "*" for all sessions.
    if (session == allSessions()) {
        m_context.review.session = QStringLiteral("*");
    } else {
        m_context.review.session = session;
    }
    // With no subject, the session is not used as a filter either. With subject 1 and session "3",
    // the filter is `" where substr(Tno,1,3) = ? COLLATE NOCASE and TestNumB=?"` with the values
    // `["CHN", "3"]`.
    if (m_subject != 0) {
        filter.where = QStringLiteral(" where ") + kSubjectIs;
        filter.values << subjectCode();
        if (session != allSessions()) {
            filter.where += QStringLiteral(" and TestNumB=?");
            filter.values << session;
        }
    }
    showFiltered(filter, QStringLiteral("Combo1_Click"));
}

bool TestScoreView::clearScores() {
    if (warnIfNothingToClear())
        return false;
    QString where;
    QVariantList values;
    // With a subject and a single session, the deletion needs no question. A subject with all
    // sessions asks once. No subject asks, then deletes with an empty condition and no values.
    if (m_subject != 0 && m_session != allSessions()) {
        where = kSubjectIs + QStringLiteral(" and TestNumB=?");
        values << subjectCode() << m_session;
    } else if (m_subject != 0) {
        if (!m_dialogs.question(
                QStringLiteral("您選擇了清除「所有場次」的已收錄學生成績，確定是否刪除") + kBreak +
                    QStringLiteral("此作業只會刪除目前『已收錄』的學生場次成績，不會刪除已覆核的"
                                   "學生成績"),
                QStringLiteral("刪除全部場次成績")))
            return false;
        where = kSubjectIs;
        values << subjectCode();
    } else if (!m_dialogs.question(
                   QStringLiteral("您選擇了清除「所有科目、場次」的已收錄學生成績，確定是否刪除") +
                       kBreak +
                       QStringLiteral("此作業只會刪除目前『已收錄』的學生場次成績，不會刪除已覆核"
                                      "的學生成績"),
                   QStringLiteral("刪除全部科目、場次成績"))) {
        return false;
    }
    // A declined or failed backup stops the deletion before any row is touched.
    if (!AutomaticBackups::beforeClearing(m_context.settings, m_dialogs))
        return false;
    if (!deleteRows(where, values, QStringLiteral("Command6_Click")))
        return false;
    // Applies the same session again so the grid is rebound to the rows that remain.
    chooseSession(m_session);
    reportDeleted(QStringLiteral("場次"), m_session);
    return true;
}

void TestScoreView::findDuplicates() {
    if (!m_model->isBound() || m_model->rowCount() == 0) {
        m_dialogs.information(QStringLiteral("沒有測驗成績"));
        return;
    }
    const ScoreViewModel::Filter& filter = m_model->filter();
    const QString shown = QStringLiteral(" from ") + kTable + filter.where;
    // The shown filter appears twice, in the outer query and in the subquery, so its values are
    // passed twice. For example, `["CHN"]` becomes `["CHN", "CHN"]`. When the filter has no
    // `where`, one is started here; otherwise the subquery condition is joined with `and`.
    const QString sql =
        QStringLiteral("select rowid") + shown +
        (filter.where.isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and ")) +
        QStringLiteral("TestNum in (select TestNum") + shown +
        QStringLiteral(" group by TestNum having count(*) > 1) order by TestNum, rowid");
    QList<qint64> duplicates;
    try {
        for (const QVariant& row : Sql::column(sql, filter.values + filter.values))
            duplicates << row.toLongLong();
    } catch (const SqlError& error) {
        ErrorLog(m_context.settings).write(QStringLiteral("Command4_Click"), error);
        return;
    }
    if (duplicates.isEmpty()) {
        m_dialogs.information(QStringLiteral("沒有重覆場次座號的成績資料"));
        return;
    }
    // Every copy is counted, so two rows that share one `TestNum` report 2.
    m_dialogs.information(QStringLiteral("重覆場次座號發現 ") + QString::number(duplicates.size()) +
                          QStringLiteral(" 筆"));
    emit duplicateSeatsFound(duplicates);
}
