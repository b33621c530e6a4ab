#pragma once

#include "logic/export/ExportFormat.h"
#include "logic/monitor/RefreshRates.h"
#include "logic/monitor/TeacherCommands.h"

#include <QToolBar>

class QAction;
class QToolButton;

// The command bar of one monitoring view: 1 help, 2 input-method sync, 3 select all / clear,
// then the button menus (Zhuyin, deduction standard, dispatch, connections, status lists,
// refresh rate). Everything but the dispatch, adding a PC and the refresh rate goes to the teacher
// commands.
class CommandBar : public QToolBar {
    Q_OBJECT
public:
    CommandBar(TeacherCommands& commands, const QString& name, QWidget* parent = nullptr);

    // Button 2, the input-method sync.
    QAction* inputMethodButton() const { return m_inputMethods; }
    QAction* selectionButton() const { return m_selection; }
    void showRefreshRate(const RefreshRate& rate);
    // Buttons for the view's score exports, after button 3.
    void addExports(const QList<ExportFormat>& formats);
    // The menu entry with that caption (nullptr when there is none).
    QAction* menuEntry(const QString& caption) const;

signals:
    // One of "派送測驗試卷", "派送自建題庫", "派送成績總表", "派送一般檔案".
    void dispatchChosen(const QString& caption);
    void refreshRateChosen(const RefreshRate& rate);
    // The connection menu's "新增學生電腦".
    void addPcChosen();
    void exportChosen(ExportFormat format);

private:
    QToolButton* addMenuButton(const QString& caption, const QString& name);
    void addCommandEntries(QToolButton* button, TeacherCommands::MenuCommand::Menu menu);

    TeacherCommands& m_commands;
    QAction* m_inputMethods = nullptr;
    QAction* m_selection = nullptr;
    QAction* m_pause = nullptr;
    QAction* m_afterSelection = nullptr;
    QToolButton* m_refreshRate = nullptr;
};
