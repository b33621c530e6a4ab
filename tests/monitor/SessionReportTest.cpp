/*
 * Tests SessionReport::load, which lists the PCs in seat order with headers, a count label and a
 * subtitle starting with the school name, and SessionReportPainter, which renders that report to a
 * PDF over as many pages as it needs.
 */
#include "logic/monitor/SessionReport.h"
#include "ViewsFixture.h"
#include "windows/monitor/SessionReportPainter.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QTemporaryDir>

class SessionReportTest : public ViewsFixture {};

TEST_F(SessionReportTest, RowsInSeatNumberOrderWithTheirCount) {
    EXPECT_TRUE(SessionReport::load(QString(), QStringLiteral("2024-05-01 10:00")).rows.isEmpty());
    addPc(QStringLiteral("10.0.0.2"), QStringLiteral("乙"), 2, QStringLiteral("0102"));
    addPc(QStringLiteral("10.0.0.1"), QStringLiteral("甲"), 1, QStringLiteral("0101"));
    const SessionReport report =
        SessionReport::load(QStringLiteral("市立測試國中"), QStringLiteral("2024-05-01 10:00"));
    ASSERT_EQ(report.rows.size(), 2);
    // 甲 comes first though inserted second; the first three columns are test number, seat and
    // name.
    EXPECT_EQ(report.rows.first().mid(0, 3),
              (QStringList{QStringLiteral("0101"), QStringLiteral("1"), QStringLiteral("甲")}));
    EXPECT_EQ(report.rows.first().size(), report.headers.size());
    EXPECT_EQ(report.countLabel(), QStringLiteral("共 2 人"));
    EXPECT_TRUE(report.subtitle.startsWith(QStringLiteral("市立測試國中")));
}

TEST_F(SessionReportTest, RendersEveryRowOnAsManyPagesAsNeeded) {
    // Test numbers are 01 plus the seat modulo 100 in two digits: seat 7 gives 0107, seat 100
    // gives 0100.
    for (int seat = 1; seat <= 120; ++seat)
        addPc(QStringLiteral("10.0.1.%1").arg(seat), QStringLiteral("學生%1").arg(seat), seat,
              QStringLiteral("01%1").arg(seat % 100, 2, 10, QLatin1Char('0')));
    const SessionReport report = SessionReport::load(QString(), QStringLiteral("2024-05-01 10:00"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    int pages = 0;
    {
        QPdfWriter pdf(path);
        pdf.setResolution(300);
        pages = SessionReportPainter::render(pdf, report);
    }
    EXPECT_GE(pages, 3);
    EXPECT_GT(QFileInfo(path).size(), 10000);
}
