#include "core/AppContext.h"
#include "logic/shell/WindowRegistry.h"
#include "windows/shell/MainWindow.h"
#include "windows/shell/MdiBackgroundArea.h"

#include "ScriptedDialogs.h"

#include <QDir>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// Renders the frame in both menu modes, with the mode's menu and its deepest submenu opened, to
// PNG files under <build>/screenshots for a person to look at.
namespace {
QMenu* menuNamed(const QWidget& window, const char* name) {
    return window.findChild<QMenu*>(QString::fromLatin1(name));
}

QPixmap renderMenu(QMenu* menu) {
    menu->ensurePolished();
    menu->adjustSize();
    return menu->grab();
}

// Paints `chain` (a top menu and then one submenu of each) cascading from `topLeft`.
void paintCascade(QPainter& painter, const QList<QMenu*>& chain, QPoint topLeft) {
    QMenu* previous = nullptr;
    for (QMenu* menu : chain) {
        if (previous)
            topLeft +=
                QPoint(previous->width() - 4, previous->actionGeometry(menu->menuAction()).top());
        menu->setActiveAction(nullptr);
        if (previous)
            previous->setActiveAction(menu->menuAction());
        painter.drawPixmap(topLeft, renderMenu(menu));
        previous = menu;
    }
}

QString screenshotPath(const QString& name) {
    QDir().mkpath(QStringLiteral(SCORE_MONITOR_SCREENSHOTS));
    return QDir(QStringLiteral(SCORE_MONITOR_SCREENSHOTS)).filePath(name);
}
} // namespace

TEST(ShellScreenshot, RendersBothMenuModesAndEveryMenu) {
    AppContext context;
    WindowRegistry registry;
    ScriptedDialogs dialogs;
    MainWindow window(context, registry, dialogs);
    window.setScreenSizeSource([] { return QSize(1280, 1024); });
    window.setBackgroundPath(QStringLiteral(SCORE_MONITOR_BACKGROUND));
    window.resize(1024, 768);
    QSignalSpy started(&window, &MainWindow::initialised);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !started.isEmpty(); }, 10000));
    ASSERT_TRUE(dialogs.shown.isEmpty());

    const struct {
        bool easy;
        const char* file;
        QList<const char*> chain;
    } modes[] = {
        {true, "frm_MDI_easy.png", {"mnu_Falow", "mnu_ZRBs"}},
        {false,
         "frm_MDI_advanced.png",
         {"mnu_FunctionWork", "mnu_ScoreCollection", "mnu_ZRBCAI_ScoreCollection"}},
    };
    for (const auto& mode : modes) {
        window.setEasyMode(mode.easy);
        QPixmap shot = window.grab();
        // The workspace shows the background picture (a blue scene), not the plain grey.
        const QImage frame = shot.toImage();
        const QColor centre = frame.pixelColor(frame.width() / 2, frame.height() / 2);
        EXPECT_GT(centre.blue(), centre.red() + 20);

        QList<QMenu*> chain;
        for (const char* name : mode.chain)
            chain << menuNamed(window, name);
        QMenuBar* bar = window.menuBar();
        const QPoint below =
            bar->mapTo(&window, bar->actionGeometry(chain.first()->menuAction()).bottomLeft());
        QPainter painter(&shot);
        paintCascade(painter, chain, below);
        painter.end();
        EXPECT_TRUE(shot.save(screenshotPath(QString::fromLatin1(mode.file))));
    }

    // Every popup menu of the tree side by side, each under its name, so each caption can be
    // checked. (The menu bar's own overflow menu has no name and is left out.)
    QList<QMenu*> menus;
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        if (menu->objectName().startsWith(QLatin1String("mnu_")))
            menus << menu;
    }
    ASSERT_EQ(menus.size(), 10);
    const QFontMetrics metrics(window.font());
    QList<QPixmap> pictures;
    QList<int> columns;
    int width = 16;
    int height = 0;
    for (QMenu* menu : menus) {
        menu->setActiveAction(nullptr);
        pictures << renderMenu(menu);
        columns << std::max(pictures.last().width(), metrics.horizontalAdvance(menu->objectName()));
        width += columns.last() + 16;
        height = std::max(height, pictures.last().height());
    }
    QPixmap sheet(width, height + 48);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setFont(window.font());
    int x = 16;
    for (qsizetype i = 0; i < menus.size(); ++i) {
        painter.drawText(x, 20, menus[i]->objectName());
        painter.drawPixmap(x, 32, pictures[i]);
        x += columns[i] + 16;
    }
    painter.end();
    EXPECT_TRUE(sheet.save(screenshotPath(QStringLiteral("frm_MDI_menus.png"))));
}
