// bench-board: the seat board of the monitoring window with a classroom of 1000 PCs.
//
//   bench-board [--pcs N] [--repeat R] [--columns C]
//
// Fills the student PC table of a fresh database with N PCs in every state (working, handed in,
// gone after handing in, two PCs on one seat, empty seats), then measures, each R times:
//   - a repaint of a changed board: every seat with a PC shows another state, text or selection
//     than in the frame before (a test starting, hand-ins, students changing seats), and the
//     frame is the new tiles handed to the board (their texts fitted and laid out) and the
//     tiles of a 960×720 view painted, one scroll position after another down the whole board;
//   - for comparison, a repaint of the view with the tiles unchanged (scrolling), the whole
//     board painted in one go (every tile, the worst a repaint can be asked for), and a refresh:
//     the student PC list read again, the board's tiles built from it, their texts fitted and the
//     view repainted (what one refresh period costs the board).
// Prints the median, 99th percentile and slowest of each and the load average, and exits 1 when
// a repaint of a changed board takes 16 ms or more (99th percentile): one frame at 60 Hz. The
// screen never shows every tile at once, and a refresh comes once per refresh period (1 s or
// more).
#include "logic/monitor/SeatBoard.h"
#include "logic/monitor/SurvoraModel.h"
#include "RunFigures.h"
#include "store/Database.h"
#include "store/Sql.h"
#include "windows/monitor/SeatBoardWidget.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <vector>

namespace {
QTextStream out(stdout);
constexpr double kFrameMs = 16.0;
const QSize kView(960, 720);

const char* const kNames[] = {"陳怡君", "林志明", "黃雅婷", "張家豪", "李佩珊",
                              "王俊傑", "吳宗翰", "劉欣怡", "蔡承恩", "歐陽子涵"};

void fillClassroom(int pcs) {
    Sql::transaction([&] {
        for (int i = 0; i < pcs; ++i) {
            const int seat = i % 97 == 5 ? i : i + 1; // now and then two PCs on one seat
            const bool handedIn = i % 3 == 0;
            Sql::exec(QStringLiteral(
                          "INSERT INTO Survora (Selected, IP_ADD, StuName, ClassNum, IsLinking, "
                          "NowModule, memos, score, TestNum) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {i % 11 == 0 ? 1 : 0,
                       QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256),
                       QString::fromUtf8(kNames[i % 10]) + QString::number(i), seat,
                       i % 7 == 0 ? 0 : 1,
                       handedIn ? QStringLiteral("測驗完畢") : QStringLiteral("測驗一進行中"),
                       handedIn ? QStringLiteral("手動繳交完成") : QString(),
                       handedIn ? QVariant(60 + i % 41) : QVariant(),
                       QStringLiteral("%1").arg(seat, 4, 10, QLatin1Char('0'))});
        }
    });
}

struct Figures {
    std::vector<double> ms;
    void report(const QString& what) const {
        out << what << ": median " << QString::number(RunFigures::percentile(ms, 50), 'f', 2)
            << " ms, p99 " << QString::number(RunFigures::percentile(ms, 99), 'f', 2)
            << " ms, slowest " << QString::number(RunFigures::percentile(ms, 100), 'f', 2)
            << " ms (" << ms.size() << " runs)\n";
        out.flush();
    }
};

// The board of `tiles` with every seat that has a PC changed: `variant` picks its state in a
// test's life, what its program shows, its score, whether a new student sits there and whether
// it is selected; two consecutive variants differ at every such seat.
QList<SeatTile> changedBoard(QList<SeatTile> tiles, int variant) {
    static const SeatState kLife[] = {SeatState::LoggedIn, SeatState::Working, SeatState::HandedIn,
                                      SeatState::LeftAfterHandIn};
    for (int i = 0; i < tiles.size(); ++i) {
        SeatTile& tile = tiles[i];
        if (tile.rowKeys.isEmpty())
            continue;
        const int step = i + variant;
        tile.state = tile.rowKeys.size() > 1 ? SeatState::Conflict : kLife[step % 4];
        if (step % 5 == 0)
            tile.name = QString::fromUtf8(kNames[step % 10]) + QString::number(i + 1000 * variant);
        switch (tile.state) {
        case SeatState::LoggedIn:
            tile.detail = QStringLiteral("練習%1 等待中").arg(variant + 1);
            break;
        case SeatState::Working:
            tile.detail = QStringLiteral("測驗一進行中 %1 字").arg(variant * 37 + i % 300);
            break;
        case SeatState::Conflict:
            tile.detail = QStringLiteral("%1 台電腦 (%2)").arg(tile.rowKeys.size()).arg(variant);
            break;
        default:
            tile.detail = QStringLiteral("成績 %1").arg(60 + (i * 7 + variant * 13) % 41);
        }
        tile.selected = step % 11 == 0;
    }
    return tiles;
}

double timed(const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("pcs"), QStringLiteral("PCs in the classroom."),
                        QStringLiteral("N"), QStringLiteral("1000")},
                       {QStringLiteral("repeat"), QStringLiteral("Runs of each measurement."),
                        QStringLiteral("R"), QStringLiteral("20")},
                       {QStringLiteral("columns"), QStringLiteral("Seats in a row."),
                        QStringLiteral("C"), QStringLiteral("8")}});
    parser.addHelpOption();
    parser.process(app);
    const int pcs = parser.value(QStringLiteral("pcs")).toInt();
    const int repeat = std::max(1, parser.value(QStringLiteral("repeat")).toInt());
    const int columns = std::max(1, parser.value(QStringLiteral("columns")).toInt());

    QTemporaryDir folder;
    const Failure failure = folder.isValid() ? Database::create(folder.path())
                                             : Failure(QStringLiteral("no temporary folder"));
    if (failure) {
        out << "cannot create the database: " << *failure << "\n";
        return 2;
    }
    fillClassroom(pcs);
    SurvoraModel model;
    model.refresh();
    SeatBoard board;
    board.update(model, 0);
    SeatBoardWidget widget;
    widget.setColumns(columns);
    widget.showTiles(board.tiles());
    widget.resize(kView.width(), widget.heightForWidth(kView.width()));
    out << pcs << " PCs, " << board.tiles().size() << " seats in rows of " << columns << ", board "
        << widget.width() << "×" << widget.height() << " px, view " << kView.width() << "×"
        << kView.height() << " px\n";

    QImage view(kView, QImage::Format_ARGB32_Premultiplied);
    const auto paintView = [&](int top) {
        QPainter painter(&view);
        widget.render(&painter, QPoint(), QRegion(QRect(QPoint(0, top), kView)));
    };
    // The first paint loads the fonts; the teacher's repaints come after it.
    paintView(0);
    constexpr int kVariants = 4;
    QList<QList<SeatTile>> variants;
    for (int variant = 0; variant < kVariants; ++variant)
        variants << changedBoard(board.tiles(), variant);
    Figures changed;
    Figures shown;
    Figures painted;
    int frame = 0;
    for (int run = 0; run < repeat; ++run) {
        for (int top = 0; top < widget.height(); top += kView.height()) {
            const QList<SeatTile>& tiles = variants[frame++ % kVariants];
            const double show = timed([&] { widget.showTiles(tiles); });
            const double paint = timed([&] { paintView(top); });
            shown.ms.push_back(show);
            painted.ms.push_back(paint);
            changed.ms.push_back(show + paint);
        }
    }
    changed.report(QStringLiteral("repaint of a changed board: tiles shown, view painted"));
    shown.report(QStringLiteral("  of it, the changed tiles shown (texts fitted)"));
    painted.report(QStringLiteral("  of it, the view painted"));

    widget.showTiles(board.tiles());
    paintView(0);
    Figures repaint;
    for (int run = 0; run < repeat; ++run) {
        for (int top = 0; top < widget.height(); top += kView.height())
            repaint.ms.push_back(timed([&] { paintView(top); }));
    }
    repaint.report(QStringLiteral("repaint of the view, tiles unchanged (scrolling)"));

    QImage whole(widget.size(), QImage::Format_ARGB32_Premultiplied);
    Figures full;
    for (int run = 0; run < repeat; ++run) {
        full.ms.push_back(timed([&] {
            QPainter painter(&whole);
            widget.render(&painter);
        }));
    }
    full.report(QStringLiteral("repaint of the whole board, every tile"));

    Figures refresh;
    for (int run = 0; run < repeat; ++run) {
        refresh.ms.push_back(timed([&] {
            model.refresh();
            board.update(model, 0);
            widget.showTiles(board.tiles());
            paintView(0);
        }));
    }
    refresh.report(QStringLiteral("refresh: list read, tiles built, view repainted"));

    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        out << "load average: " << QString::fromLatin1(loadavg.readAll()).section(u' ', 0, 2)
            << "\n";
    QStringList missed;
    if (RunFigures::percentile(changed.ms, 99) >= kFrameMs)
        missed << QStringLiteral("a repaint of a changed board takes 16 ms or more (p99)");
    for (const QString& text : missed)
        out << "GOAL MISSED: " << text << "\n";
    if (missed.isEmpty())
        out << "all goals met\n";
    return missed.isEmpty() ? 0 : 1;
}
