/*
 * Layout checks for windows under test. expectNothingClipped walks the window's children of a few
 * kinds and expects each visible one to be at least as large as its content needs. renderAndCheck
 * shows the window, waits until it is exposed, runs those checks and saves a screenshot.
 */
#include "WindowChecks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

void expectNothingClipped(QWidget* window) {
    const auto check = [](QWidget* widget) {
        // Hidden widgets are skipped. Visibility is judged relative to the window, so the checks
        // do not depend on whether the window itself is shown yet.
        if (!widget->isVisibleTo(widget->window()))
            return;
        // minimumSizeHint is the smallest size the widget's text and style allow, so any smaller
        // width or height cuts its content.
        const QSize need = widget->minimumSizeHint();
        EXPECT_GE(widget->width(), need.width())
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
        EXPECT_GE(widget->height(), need.height())
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    };
    for (QLabel* label : window->findChildren<QLabel*>())
        check(label);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        check(button);
    for (QGroupBox* box : window->findChildren<QGroupBox*>())
        check(box);
    for (QComboBox* combo : window->findChildren<QComboBox*>())
        check(combo);
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        if (!bar->isVisibleTo(window))
            continue;
        // No button may be pushed into the overflow menu.
        if (bar->orientation() == Qt::Horizontal)
            EXPECT_GE(bar->width(), bar->sizeHint().width()) << bar->objectName().toStdString();
        else
            EXPECT_GE(bar->height(), bar->sizeHint().height()) << bar->objectName().toStdString();
    }
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        EXPECT_GE(bar->width(), bar->sizeHint().width());
    for (QTableView* grid : window->findChildren<QTableView*>()) {
        QHeaderView* header = grid->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const QString caption = grid->model()->headerData(column, Qt::Horizontal).toString();
            // Each column must be 8 pixels wider than its caption's text. For example, a caption
            // 52 pixels wide needs a column of at least 60.
            EXPECT_GE(header->sectionSize(column),
                      header->fontMetrics().horizontalAdvance(caption) + 8)
                << caption.toStdString() << " in " << grid->objectName().toStdString();
        }
    }
}

void renderAndCheck(QWidget* window, const QString& name) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Handles pending layout and paint events so sizes are final before they are measured and
    // grabbed.
    QApplication::processEvents();
    expectNothingClipped(window);
    const QString dir = QStringLiteral(SM_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));
    EXPECT_TRUE(window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}
