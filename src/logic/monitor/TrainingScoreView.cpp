/*
 * Shows, filters and clears the collected practice scores in `Temp_HomeScore`, and checks that a
 * review can start. The subject is matched through `keyinCondition()` and the class on
 * `ClassNameB`. `chooseSubject` writes the review subject, rebuilds the class list under that
 * subject and falls back to all classes. `chooseClass` writes the review class and builds the grid
 * filter. `clearScores` deletes by the `Tno` prefix and class, then applies the class again, and
 * `reviewCanStart` reads the review fields these choices set.
 */
#include "logic/monitor/TrainingScoreView.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "grids/ScoreViewModel.h"
#include "logic/shell/AutomaticBackups.h"
#include "store/ErrorLog.h"
#include "store/Sql.h"

namespace {
const QString kTable = QStringLiteral("Temp_HomeScore");
const QString kFields = QStringLiteral(
    "Selected,ClassNameB,ClassName,ClassNum,StuName,SubtractScore,Keyin,Average,ErrPercen,"
    "TotalChr,RightChr,ErrChr,Tno,Topic,UseTime,TestDate,UPloadDay,ID,LocalHostName,ErWords");
const QString kOrder = QStringLiteral("ClassNameB,ClassName,ClassNum");
const QString kBreak = QStringLiteral("\r\n\r\n");
const QString kNote = QStringLiteral("此作業只會刪除目前收錄的學生成績，不會刪除已覆核的學生成績");
// Index 0 (all subjects) counts as Chinese for the current subject.
const char* const kCodes[] = {"CHN", "CHN", "ENG", "JPN"};
// This is also the highest subject index passed to `setSubject`.
constexpr int kJapanese = 3;
} // namespace

TrainingScoreView::TrainingScoreView(AppContext& context, Dialogs& dialogs, QObject* parent)
    : ScoreView(context, dialogs,
                {kTable, kFields, ColumnLayout::Grid::TrainingScores, QStringLiteral("Average"),
                 QStringLiteral("TDBGrid3_Refresh")},
                parent) {}

QStringList TrainingScoreView::subjectCaptions() {
    return {QStringLiteral("所有科目"), QStringLiteral("中文輸入"), QStringLiteral("英文輸入"),
            QStringLiteral("日文輸入")};
}

// Index 1 is tried before any other, so "chn" returns 1; 0 means the code matched nothing.
int TrainingScoreView::subjectIndexOf(const QString& code) {
    for (int index = 1; index <= kJapanese; ++index) {
        if (code.compare(QLatin1String(kCodes[index]), Qt::CaseInsensitive) == 0)
            return index;
    }
    return 0;
}

QString TrainingScoreView::keyinCondition() const {
    // Chinese is defined by exclusion: any `Keyin` other than 'ENG', 'NUM' and 'JPN'. A `NULL`
    // `Keyin` fails these `<>` tests in SQL, so such rows do not match.
    switch (m_subject) {
    case 1:
        return QStringLiteral("Keyin<>'ENG' and Keyin<>'NUM' and Keyin<>'JPN'");
    case 2:
        return QStringLiteral("Keyin='ENG'");
    case kJapanese:
        return QStringLiteral("Keyin='JPN'");
    default:
        return QString();
    }
}

QStringList TrainingScoreView::chooseSubject(int index) {
    setSubject(index, kJapanese);
    // Always written, including "CHN" for all subjects, and in upper case, unlike the test view.
    m_context.review.subject = QLatin1String(kCodes[m_subject]);
    QStringList classes{allClasses()};
    const QString condition = keyinCondition();
    try {
        for (const QVariant& className :
             Sql::column(QStringLiteral("select distinct ClassNameB from ") + kTable +
                         QStringLiteral(" where ClassNameB is not null") +
                         (condition.isEmpty() ? QString() : QStringLiteral(" and ") + condition) +
                         QStringLiteral(" order by ClassNameB")))
            classes << className.toString();
    } catch (const SqlError& error) {
        // On a query failure the list still holds the all-classes entry.
        ErrorLog(m_context.settings).write(QStringLiteral("Combo8_Click"), error);
    }
    chooseClass(allClasses());
    emit selectionCaptionReset();
    return classes;
}

void TrainingScoreView::chooseClass(const QString& className) {
    m_class = className;
    m_model->unbind();
    const bool all = className == allClasses();
    // The review context uses "*" for all classes.
    m_context.review.className = all ? QStringLiteral("*") : className;
    QStringList conditions;
    if (!keyinCondition().isEmpty())
        conditions << keyinCondition();
    ScoreViewModel::Filter filter{QString(), {}, kOrder};
    // With subject 2 and class "301", the filter is `" where Keyin='ENG' and ClassNameB=?"` with
    // the values `["301"]`. With all subjects and all classes, there is no `where` at all.
    if (!all) {
        conditions << QStringLiteral("ClassNameB=?");
        filter.values << className;
    }
    if (!conditions.isEmpty())
        filter.where = QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    showFiltered(filter, QStringLiteral("Combo4_Click"));
}

bool TrainingScoreView::clearScores() {
    if (warnIfNothingToClear())
        return false;
    // Cleared by the subject code that leads the paper number.
    QStringList conditions;
    QVariantList values;
    // Deletion matches the `Tno` prefix, not the `Keyin` condition used by the grid filter.
    if (m_subject != 0) {
        conditions << QStringLiteral("substr(Tno,1,3) = ? COLLATE NOCASE");
        values << QLatin1String(kCodes[m_subject]);
    }
    // When a single class is chosen, no question is asked. Otherwise the teacher is asked once, in
    // wording that depends on whether a subject is chosen.
    if (m_class != allClasses()) {
        // One class is deleted at once, also under all subjects: the other classes stay.
        conditions << QStringLiteral("ClassNameB=?");
        values << m_class;
    } else if (m_subject != 0) {
        if (!m_dialogs.question(
                QStringLiteral("您選擇了清除「所有班級」的已收錄學生成績，確定是否刪除") + kBreak +
                    kNote,
                QStringLiteral("刪除全部班級成績")))
            return false;
    } else if (!m_dialogs.question(
                   QStringLiteral("您選擇了清除「所有科目、場次」的已收錄學生成績，確定是否刪除") +
                       kBreak + kNote,
                   QStringLiteral("刪除全部科目、班級成績"))) {
        return false;
    }
    // A declined or failed backup stops the deletion before any row is touched.
    if (!AutomaticBackups::beforeClearing(m_context.settings, m_dialogs))
        return false;
    if (!deleteRows(conditions.join(QStringLiteral(" and ")), values,
                    QStringLiteral("Command7_Click")))
        return false;
    // Applies the same class again so the grid is rebound to the rows that remain.
    chooseClass(m_class);
    reportDeleted(QStringLiteral("班級"), m_class);
    return true;
}

bool TrainingScoreView::reviewCanStart() {
    // `review.subject` is filled by `chooseSubject` and `review.className` by `chooseClass`.
    // `fromConsole` is set only when both checks pass.
    if (m_context.review.subject.isEmpty()) {
        m_dialogs.information(QStringLiteral("請先選擇覆核科目"));
        return false;
    }
    if (m_context.review.className.isEmpty()) {
        m_dialogs.information(QStringLiteral("請選擇班級"));
        return false;
    }
    m_context.review.fromConsole = true;
    return true;
}
