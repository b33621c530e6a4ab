/*
 * Builds the printed hand-in list from the student PC table: a fixed title and headers, a subtitle
 * of school and printing time, and one row of text per table row. countLabel counts those rows.
 */
#include "logic/monitor/SessionReport.h"

#include "store/Sql.h"

QString SessionReport::countLabel() const {
    return QStringLiteral("共 %1 人").arg(rows.size());
}

SessionReport SessionReport::load(const QString& schoolName, const QString& printedAt) {
    SessionReport report;
    report.title = QStringLiteral("學生繳交狀況表");
    // With an empty school name, both the name and its full-width space are dropped, leaving only
    // the printing time.
    report.subtitle = (schoolName.isEmpty() ? QString() : schoolName + QStringLiteral("　")) +
                      QStringLiteral("列印時間：") + printedAt;
    report.headers = {
        QStringLiteral("場次座號"), QStringLiteral("座號"),     QStringLiteral("姓名"),
        QStringLiteral("電腦名稱"), QStringLiteral("IP 位址"),  QStringLiteral("成績"),
        QStringLiteral("錯誤"),     QStringLiteral("目前狀態"), QStringLiteral("備註")};
    // The selected columns match the nine headers one to one. Rows sharing a TestNum keep rowid
    // order, and each value becomes text through toString.
    for (const QVariantList& values :
         Sql::rows(QStringLiteral("SELECT TestNum, ClassNum, StuName, LocalHostName, IP_ADD, "
                                  "score, Err, NowModule, memos FROM Survora "
                                  "ORDER BY TestNum, rowid"))) {
        QStringList row;
        for (const QVariant& value : values)
            row << value.toString();
        report.rows << row;
    }
    return report;
}
