/*
 * Builds the collection window's layout: a menu of four commands, one of them checkable, a roster
 * picker, a connected count, and two student lists side by side above a list of received scores.
 * None of the commands are connected, and the counts are fixed text. The window deletes itself
 * when closed.
 */
#include "ScoreCollectionWindow.h"

#include "classes/ResultFolders.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {
// The list inside a frame is named after the frame plus "List", so "fraSent" holds "fraSentList".
QGroupBox* listFrame(const QString& caption, const QString& name, QWidget* parent) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    auto* list = new QListWidget(frame);
    list->setObjectName(name + QStringLiteral("List"));
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(list);
    return frame;
}
} // namespace

ScoreCollectionWindow::ScoreCollectionWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frm_Score_Collection"));
    setWindowTitle(QStringLiteral("ZRB2003CAI成績收錄"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* menuBar = new QMenuBar(this);
    QMenu* menu = menuBar->addMenu(QStringLiteral("成績收錄作業"));
    menu->setObjectName(QStringLiteral("mnu_Collection"));
    menu->addAction(QStringLiteral("開始接收學生成績"));
    menu->addAction(QStringLiteral("開始接收檔案"));
    menu->addAction(QStringLiteral("測驗檔案是否併同成績回傳"))->setCheckable(true);
    menu->addAction(QStringLiteral("清除目前收錄成績"));

    auto* roster = new QComboBox(this);
    roster->setObjectName(QStringLiteral("cboRoster"));
    roster->setPlaceholderText(QStringLiteral("請設定學生人數"));
    // The roster offers every seat count from 1 to ResultFolders::kSeats.
    for (int seats = 1; seats <= ResultFolders::kSeats; ++seats)
        roster->addItem(QString::number(seats));
    // With no current item, the placeholder asks for the number of students until one is picked.
    roster->setCurrentIndex(-1);
    roster->setMinimumContentsLength(8);
    auto* connected = new QLabel(QStringLiteral("已連：0人"), this);
    connected->setObjectName(QStringLiteral("lblConnected"));

    auto* top = new QHBoxLayout;
    top->addWidget(roster);
    top->addWidget(connected);
    top->addStretch();

    auto* students = new QHBoxLayout;
    students->addWidget(
        listFrame(QStringLiteral("未繳交學生 0 位"), QStringLiteral("fraUnsent"), this));
    students->addWidget(
        listFrame(QStringLiteral("已繳交學生 0 位"), QStringLiteral("fraSent"), this));

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(top);
    // The student row and the scores frame both stretch by 1, so they share extra height equally
    // while the top row keeps its own height.
    layout->addLayout(students, 1);
    layout->addWidget(listFrame(QStringLiteral("已收到的成績"), QStringLiteral("fraScores"), this),
                      1);
    resize(560, 480);
}
