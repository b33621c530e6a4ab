/*
 * Builds the data for the printed hand-in list: a title, a subtitle with the school name and print
 * time, nine column headings, and one text row per student PC ordered by session seat number and
 * then rowid.
 */
#include "SessionReport.h"

#include "ViewSql.h"

QString SessionReport::countLabel() const {
    return QStringLiteral("共 %1 人").arg(rows.size());
}

SessionReport SessionReport::load(const QString& schoolName, const QString& printedAt) {
    SessionReport report;
    report.title = QStringLiteral("學生繳交狀況表");
    // An empty school name drops the name and its full-width space, leaving only the print-time
    // label.
    report.subtitle = (schoolName.isEmpty() ? QString() : schoolName + QStringLiteral("　")) +
                      QStringLiteral("列印時間：") + printedAt;
    report.headers = {
        QStringLiteral("場次座號"), QStringLiteral("座號"),     QStringLiteral("姓名"),
        QStringLiteral("電腦名稱"), QStringLiteral("IP 位址"),  QStringLiteral("成績"),
        QStringLiteral("錯誤"),     QStringLiteral("目前狀態"), QStringLiteral("備註")};
    QSqlQuery query = ViewSql::run(
        QStringLiteral("select TestNum, ClassNum, StuName, LocalHostName, IP_ADD, score, Err, "
                       "NowModule, memos from Survora order by TestNum, rowid"));
    while (query.next()) {
        QStringList row;
        // The loop runs over the headings, so it reads the nine selected columns in order; nulls
        // become empty strings.
        for (int column = 0; column < report.headers.size(); ++column)
            row << query.value(column).toString();
        report.rows << row;
    }
    return report;
}
