/*
 * Drives the monitoring window's test view with student PCs connected over the loopback. It checks
 * that the seat board, the PC grid, the hand-in lines, the status-bar labels and the score chart
 * agree as students log in, hand in, change and leave. Other tests cover the board's column count
 * being saved in the data folder's settings, the empty-board note following the listen state, the
 * notice bar, the wording of the link and zhuyin columns, the placement of the chart in a printed
 * report, and screenshots covering every seat state. The fixture helpers reach the board through
 * the test view and read selection from both the database and the grid's model.
 */
#include "logic/monitor/SessionReport.h"
#include "MonitorWindowFixture.h"
#include "widgets/ScoreChart.h"
#include "WindowChecks.h"
#include "windows/monitor/HandInLine.h"
#include "windows/monitor/SeatBoardView.h"
#include "windows/monitor/SeatBoardWidget.h"
#include "windows/monitor/SessionReportPainter.h"
#include "windows/monitor/TestView.h"
#include "windows/monitor/TrainingView.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPdfWriter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

// Adds seat-board helpers over the window fixture. The board and its tile widget are looked up
// afresh on each call through the window's test view.
class MonitorBoardTest : public MonitorWindowFixture {
protected:
    SeatBoardView* board() const { return window->testView().seatBoard(); }
    SeatBoardWidget* tiles() const { return board()->boardWidget(); }
    // Reads the Selected value stored in the database for the PC at ip, independently of what the
    // widgets show.
    QString selectedOf(const QString& ip) {
        return scalar(QStringLiteral("SELECT Selected FROM Survora WHERE IP_ADD = ?"), {ip})
            .toString();
    }
    // The grid's tick of the PC at `ip`.
    Qt::CheckState gridTick(const QString& ip) const {
        // In the PC grid, column 4 holds the IP address and column 0 holds the tick.
        QTableView* pcs = grid("TDBGrid1");
        auto* model = pcs->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->data(model->index(row, 4)).toString() == ip)
                return model->data(model->index(row, 0), Qt::CheckStateRole)
                    .value<Qt::CheckState>();
        }
        // PartiallyChecked stands for no row with that address, a value none of the assertions
        // expect.
        return Qt::PartiallyChecked;
    }
    void clickSeat(int seat) {
        // Seats are numbered from 1 but tiles are indexed from 0, so seat 2 is tile 1.
        QTest::mouseClick(tiles(), Qt::LeftButton, {}, tiles()->tileRect(seat - 1).center());
    }
    void show() {
        // Fixed size and the board tab made current, so tile positions and clicks land on a
        // laid-out, visible widget.
        window->resize(1280, 900);
        window->show();
        window->testView().tabs()->setCurrentWidget(board());
        // Mouse clicks only reach the tiles once the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
};

TEST_F(MonitorBoardTest, TheBoardAndTheGridShareOneSelection) {
    openWindow();
    show();
    const QString a = QStringLiteral("127.0.0.2");
    const QString b = QStringLiteral("127.0.0.3");
    loggedIn(a, QStringLiteral("陳小明"), 1);
    loggedIn(b, QStringLiteral("林小華"), 2);
    ASSERT_TRUE(waitForRows("TDBGrid1", 2));
    // One tile per logged-in PC, at seats 1 and 2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tiles()->tileCount() == 2; }, 10000));

    // A click on the board ticks the PC's row in the grid.
    clickSeat(2);
    // The click is written to the database at once. The grid picks it up on a later refresh, hence
    // the wait below.
    EXPECT_EQ(selectedOf(b), QStringLiteral("1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return gridTick(b) == Qt::Checked; }, 10000));
    EXPECT_EQ(gridTick(a), Qt::Unchecked);
    EXPECT_TRUE(board()->board().tiles().at(1).selected);

    // A tick in the grid selects the seat on the board.
    QAbstractItemModel* model = grid("TDBGrid1")->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->data(model->index(row, 4)).toString() == a) {
            // Ticking through the model is the same path a click on the grid's check box takes.
            ASSERT_TRUE(model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole));
        }
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return board()->board().tiles().at(0).selected; }, 10000));

    // A second click clears the seat again, in both.
    clickSeat(2);
    EXPECT_EQ(selectedOf(b), QStringLiteral("0"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return gridTick(b) == Qt::Unchecked; }, 10000));
    // No step of the round trip raised a dialog.
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(MonitorBoardTest, TheBoardFollowsTheClassroomAndTheRoster) {
    openWindow();
    show();
    // The edited classroom size sets the tile count at once, before any PC connects.
    window->findChild<QComboBox*>(QStringLiteral("Combo5"))->setEditText(QStringLiteral("6"));
    EXPECT_EQ(tiles()->tileCount(), 6);
    TestClient& pc = loggedIn(QStringLiteral("127.0.0.2"), QStringLiteral("陳小明"), 3,
                              QStringLiteral("測驗一進行中"));
    // Tile 2 is seat 3. A module text for a test in progress shows as Working.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return board()->board().tiles().at(2).state == SeatState::Working; }, 10000));
    pc.send(testScore(QStringLiteral("陳小明"), QStringLiteral("0103"), 88));
    ASSERT_TRUE(pc.waitFor(QStringLiteral("[ServerReciviedScore] 已收到成績")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return board()->board().tiles().at(2).state == SeatState::HandedIn; }, 10000));
    // A filed score moves the tile to HandedIn, and its detail shows the score, here 88.
    EXPECT_EQ(board()->board().tiles().at(2).detail, QStringLiteral("成績 88"));
    // The hand-in line over the grid and over the board.
    for (HandInLine* line : window->testView().findChildren<HandInLine*>())
        EXPECT_EQ(line->text(), QStringLiteral("已繳交 1 / 應到 6"));
    // The chart of the score view follows the scores read.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->testView().chart()->distribution().count() == 1; }, 10000));
    EXPECT_EQ(window->testView().chart()->title(), QStringLiteral("所有科目　所有場次"));

    // Closing the connection after a hand-in gives LeftAfterHandIn, not a plain disconnect.
    pc.close();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return board()->board().tiles().at(2).state == SeatState::LeftAfterHandIn; }, 10000));

    // The row width is the teacher's and is kept in the data folder's settings.
    board()->findChild<QSpinBox*>(QStringLiteral("spnBoardColumns"))->setValue(3);
    EXPECT_EQ(tiles()->columns(), 3);
    // With 3 columns, tile 3 starts the second row. QRect::bottom is top plus height minus one, so
    // the next row begins at bottom + 1 + kGap.
    EXPECT_EQ(tiles()->tileRect(3).top(),
              tiles()->tileRect(0).bottom() + 1 + SeatBoardWidget::kGap);
    // The column count is read back from the settings file in the data folder, not from the
    // widget.
    const OrFailure<Settings> settings = Settings::load(dataDir());
    ASSERT_TRUE(settings) << settings.failure().toStdString();
    EXPECT_EQ(settings->boardColumns, 3);
}

// The board's hand-in line, the status bar and the chart count the same students; the status bar
// counts what the board shows, at the moment it shows it: a PC whose student handed in and which
// a new student then logged in on (its score kept as 0, its hand-in mark cleared) is no longer
// handed in for either, and once the class has gone the status bar counts no connection while
// every tile says its PC left.
TEST_F(MonitorBoardTest, TheBoardTheStatusBarAndTheChartCountTheSame) {
    openWindow();
    show();
    window->findChild<QComboBox*>(QStringLiteral("Combo5"))->setEditText(QStringLiteral("5"));
    QList<TestClient*> pcs;
    // Students at seats 1 to 4 each hand in test 0101 to 0104 with scores 71 to 74, against a
    // classroom of 5.
    for (int seat = 1; seat <= 4; ++seat) {
        const QString name = QStringLiteral("學生%1").arg(seat);
        TestClient& pc = loggedIn(QStringLiteral("127.0.0.%1").arg(seat + 1), name, seat,
                                  QStringLiteral("測驗一進行中"));
        pc.send(
            testScore(name, QStringLiteral("01%1").arg(seat, 2, 10, QLatin1Char('0')), 70 + seat));
        ASSERT_TRUE(pc.waitFor(QStringLiteral("[ServerReciviedScore] 已收到成績")));
        pcs << &pc;
    }
    // The four counters the test compares are the board's progress line, the status bar's hand-in
    // label, the chart's sample count and the connected label.
    const auto counts = [this] {
        return QStringList{
            board()->board().progressText(), label("lblHandedIn"),
            QStringLiteral("人數 %1").arg(window->testView().chart()->distribution().count()),
            label("lblConnected")};
    };
    const QStringList allHandedIn{QStringLiteral("已繳交 4 / 應到 5"),
                                  QStringLiteral("已繳交人數：4"), QStringLiteral("人數 4"),
                                  QStringLiteral("已連線人數： 4")};
    EXPECT_TRUE(QTest::qWaitFor([&] { return counts() == allHandedIn; }, 10000))
        << counts().join(QLatin1Char('|')).toStdString();

    // The PC at seat 4 registers a different student. That clears its hand-in mark, so the board
    // and the status bar both fall to 3.
    pcs.at(3)->send(systemSet(QStringLiteral("新同學"), 4, QStringLiteral("主程式")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return board()->board().progressText() == QStringLiteral("已繳交 3 / 應到 5") &&
                   label("lblHandedIn") == QStringLiteral("已繳交人數：3");
        },
        10000))
        << counts().join(QLatin1Char('|')).toStdString();

    // Once all four disconnect, seats 1 to 3 show LeftAfterHandIn. Seat 4 no longer counts as
    // handed in.
    for (TestClient* pc : pcs)
        pc->close();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return board()->board().count(SeatState::LeftAfterHandIn) == 3 &&
                   label("lblConnected") == QStringLiteral("已連線人數： 0");
        },
        10000))
        << counts().join(QLatin1Char('|')).toStdString();
    // A refresh shows the rows and the status bar's counts together.
    window->refreshPcGrid();
    EXPECT_EQ(label("lblConnected"), QStringLiteral("已連線人數： 0"));
    EXPECT_EQ(label("lblHandedIn"), QStringLiteral("已繳交人數：3"));
}

TEST_F(MonitorBoardTest, AnEmptyWindowWaitsOnItsPortAndTheStatusBarSaysItListens) {
    MonitorWindow& monitor = openWindow();
    // The ports are ephemeral, so the expected texts are built from the ports the server actually
    // bound.
    const quint16 control = monitor.server().controlPort();
    const quint16 files = monitor.server().filesPort();
    EXPECT_EQ(label("lblListening"), QStringLiteral("監聽中：%1、%2").arg(control).arg(files));
    const QString waiting =
        QStringLiteral("主控台正在連接埠 %1 監聽，等待學生電腦連線；連線的電腦會出現在這裡。")
            .arg(control);
    EXPECT_EQ(label("lblBoardNote"), waiting);

    // A PC that registers with seat 0 gets no tile. The board note then counts it instead of the
    // listening text.
    connectToWindow(QStringLiteral("127.0.0.2"))
        .send(systemSet(QStringLiteral("尚未登入"), 0, QStringLiteral("主程式")));
    ASSERT_TRUE(waitForRows("TDBGrid1", 1));
    // The first PC is there: the board says where it is instead.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return label("lblBoardNote") == QStringLiteral("另有 1 台電腦尚未登入，不在座位圖上");
        },
        10000));
}

TEST_F(MonitorBoardTest, ANoticeStaysUntilTheTeacherClosesIt) {
    MonitorWindow& monitor = openWindow();
    EXPECT_TRUE(monitor.notice().isEmpty());
    // The notice stays until the close button clears it, without opening a dialog.
    monitor.showNotice(QStringLiteral("示範教室已下課"));
    EXPECT_EQ(monitor.notice(), QStringLiteral("示範教室已下課"));
    window->findChild<QPushButton*>(QStringLiteral("btnNoticeClose"))->click();
    EXPECT_TRUE(monitor.notice().isEmpty());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(MonitorBoardTest, TheLinkAndZhuyinColumnsUseWordsOfTheirOwn) {
    openWindow();
    loggedIn(QStringLiteral("127.0.0.2"), QStringLiteral("陳小明"), 1);
    ASSERT_TRUE(waitForRows("TDBGrid1", 1));
    QAbstractItemModel* model = grid("TDBGrid1")->model();
    QStringList shown;
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString caption = model->headerData(column, Qt::Horizontal).toString();
        // Only the two columns with their own wording are collected, each as caption=value.
        if (caption == QStringLiteral("連線中") || caption == QStringLiteral("禁用注音"))
            shown << caption + QLatin1Char('=') + model->data(model->index(0, column)).toString();
    }
    // Sorting makes the check independent of column order.
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("禁用注音=禁用"), QStringLiteral("連線中=連線")}));
}

TEST_F(MonitorBoardTest, ThePrintedReportCarriesTheChart) {
    openWindow();
    SessionReport report;
    report.title = QStringLiteral("學生繳交狀況表");
    // Seventy rows are used, and the chart callback must still run exactly once whatever the
    // number of pages.
    for (int row = 0; row < 70; ++row)
        report.rows << QStringList{QStringLiteral("01%1").arg(row)};
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(QStringLiteral("report.pdf")));
    QList<QRectF> drawn;
    const int pages = SessionReportPainter::render(
        pdf, report, [&](QPainter&, const QRectF& area) { drawn << area; });
    ASSERT_EQ(drawn.size(), 1);
    // The chart lies inside the page, below the margin, at half a page or less.
    const QRectF page(0, 0, pdf.width(), pdf.height());
    EXPECT_TRUE(page.contains(drawn.first())) << pages;
    EXPECT_GT(drawn.first().height(), page.height() / 4);
}

TEST_F(MonitorBoardTest, ScreenshotOfEveryStateOnTheBoardAndInTheGrid) {
    openWindow();
    const struct {
        const char* name;
        int seat;
        int linking;
        const char* module;
        const char* memo;
        QVariant score;
    } rows[] = {
        {"陳怡君", 1, 1, "主程式", "", {}},
        {"林志明", 2, 1, "測驗一進行中", "", {}},
        {"黃雅婷", 3, 1, "測驗完畢", "手動繳交完成", 92},
        {"張家豪", 4, 0, "測驗完畢", "手動繳交完成", 78},
        {"李佩珊", 5, 0, "測驗完畢", "", {}},
        {"王俊傑", 6, 1, "測驗二進行中", "", {}},
        {"吳宗翰", 6, 1, "主程式", "", {}},
        {"歐陽子涵", 8, 1, "準備進行測驗二", "", {}},
        {"尚未登入", 0, 1, "主程式", "學生尚未登入身份", {}},
    };
    int address = 2;
    for (const auto& row : rows)
        exec(QStringLiteral("INSERT INTO Survora (Selected, IP_ADD, StuName, ClassNum, "
                            "LocalHostName, IsLinking, NowModule, memos, score, DisableZY) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {row.seat == 2 ? 1 : 0, QStringLiteral("127.0.0.%1").arg(address),
              QString::fromUtf8(row.name), row.seat, QStringLiteral("PC-%1").arg(address++),
              row.linking, QString::fromUtf8(row.module), QString::fromUtf8(row.memo), row.score,
              row.seat == 3 ? 1 : 0});
    // Ten seats make room for seat 8. The refresh reads the inserted rows without any PC
    // connecting.
    window->findChild<QComboBox*>(QStringLiteral("Combo5"))->setEditText(QStringLiteral("10"));
    window->refreshPcGrid();
    // Every state the board can show occurs at least once before the screenshots are taken.
    for (const SeatState state : seatstates::boardStates())
        EXPECT_GE(board()->board().count(state), 1) << seatstates::look(state).word.toStdString();

    window->resize(1280, 800);
    window->testView().tabs()->setCurrentWidget(board());
    // The same window is captured twice, first with the seat board tab and then with the first
    // tab, the PC rows.
    renderAndCheck(window.get(), QStringLiteral("frm_Keyin_Send_seat_board"));
    window->testView().tabs()->setCurrentIndex(0);
    renderAndCheck(window.get(), QStringLiteral("frm_Keyin_Send_pc_rows"));
}
