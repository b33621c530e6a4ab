/*
 * Builds the toolbar of one monitoring view and routes each of its entries either to
 * TeacherCommands or to a signal of this bar. Help, input-method sync and the selection toggle are
 * plain actions; the menu buttons are filled from TeacherCommands::menuCommands, filtered by menu.
 * The dispatch, add-PC, refresh-rate and export entries emit signals for the window to handle. The
 * selection and pause captions follow TeacherCommands' caption-change signals. addExports may be
 * called after construction, because the separator kept in m_afterSelection marks where export
 * actions go.
 */
#include "windows/monitor/CommandBar.h"

#include "core/DispatchKind.h"
#include "logic/export/ScoreExports.h"
#include "logic/monitor/StatusLists.h"
#include "logic/monitor/TeacherCommands.h"

#include <QMenu>
#include <QToolButton>

namespace {
// Gives the objectName of an export action; a value outside the three enumerators falls through
// the switch to an empty name.
QString exportButtonName(ExportFormat format) {
    switch (format) {
    case ExportFormat::Workbook:
        return QStringLiteral("btnExportExcel");
    case ExportFormat::Tsc:
        return QStringLiteral("btnExportTsc");
    case ExportFormat::Rpt:
        return QStringLiteral("btnExportRpt");
    }
    return {};
}
} // namespace

CommandBar::CommandBar(TeacherCommands& commands, const QString& name, QWidget* parent)
    : QToolBar(parent), m_commands(commands) {
    setObjectName(name);
    setMovable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);

    QAction* help = addAction(QStringLiteral("說明"));
    help->setObjectName(QStringLiteral("btnHelp"));
    connect(help, &QAction::triggered, &commands, &TeacherCommands::showHelp);
    m_inputMethods = addAction(QStringLiteral("同步輸入法設定"));
    m_inputMethods->setObjectName(QStringLiteral("btnKeyinSet"));
    connect(m_inputMethods, &QAction::triggered, &commands, &TeacherCommands::syncInputMethods);
    // The caption is read once here and then kept current by selectionCaptionChanged, so the
    // action shows the toggle's next effect.
    m_selection = addAction(commands.selectionCaption());
    m_selection->setObjectName(QStringLiteral("btnSelectAll"));
    connect(m_selection, &QAction::triggered, &commands, &TeacherCommands::toggleSelection);
    connect(&commands, &TeacherCommands::selectionCaptionChanged, m_selection, &QAction::setText);
    // Kept as an anchor: addExports inserts before it, so export actions sit between the selection
    // toggle and the menu buttons.
    m_afterSelection = addSeparator();

    using Menu = TeacherCommands::MenuCommand::Menu;
    addCommandEntries(addMenuButton(QStringLiteral("注音設定"), QStringLiteral("btnZhuyin")),
                      Menu::Zhuyin);
    addCommandEntries(addMenuButton(QStringLiteral("扣分標準"), QStringLiteral("btnDeduction")),
                      Menu::Deduction);

    QToolButton* dispatch =
        addMenuButton(QStringLiteral("派送檔案"), QStringLiteral("btnDispatch"));
    // Dispatch entries emit their caption rather than running anything; the window maps it back to
    // a DispatchKind.
    for (const DispatchKind& kind : DispatchKind::all()) {
        QAction* entry = dispatch->menu()->addAction(kind.menuCaption);
        connect(entry, &QAction::triggered, this,
                [this, caption = kind.menuCaption] { emit dispatchChosen(caption); });
    }

    QToolButton* connections =
        addMenuButton(QStringLiteral("連線管理"), QStringLiteral("btnConnections"));
    addCommandEntries(connections, Menu::Connections);
    // Needs addCommandEntries to have put at least one Connections entry in this menu, because
    // constFirst is taken. The first entry is treated as the pause entry, and its text is then
    // driven by pauseCaption.
    m_pause = connections->menu()->actions().constFirst();
    m_pause->setText(commands.pauseCaption());
    connect(&commands, &TeacherCommands::pauseCaptionChanged, m_pause, &QAction::setText);
    // Appended after the command entries. Adding a PC is handled by the window, so it emits
    // addPcChosen instead of going through TeacherCommands.
    QAction* addPc = connections->menu()->addAction(QStringLiteral("新增學生電腦"));
    addPc->setObjectName(QStringLiteral("mnu_AddPC"));
    connect(addPc, &QAction::triggered, this, &CommandBar::addPcChosen);

    addCommandEntries(addMenuButton(QStringLiteral("狀態清單"), QStringLiteral("btnStatusLists")),
                      Menu::StatusLists);

    addSeparator();
    // The button caption starts at the initial rate and changes only through showRefreshRate.
    // Entries use rate.entry(), which need not equal the caption.
    m_refreshRate =
        addMenuButton(RefreshRate::initial().caption(), QStringLiteral("btnRefreshRate"));
    for (const RefreshRate& rate : RefreshRate::all()) {
        QAction* entry = m_refreshRate->menu()->addAction(rate.entry());
        connect(entry, &QAction::triggered, this, [this, rate] { emit refreshRateChosen(rate); });
    }
}

// InstantPopup opens the menu on any click of the button. The menu is parented to the button, so
// it is deleted with it.
QToolButton* CommandBar::addMenuButton(const QString& caption, const QString& name) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(new QMenu(button));
    addWidget(button);
    return button;
}

// Scans the whole command list once for each menu, keeping list order. The command is copied into
// the lambda, and m_commands.run receives it on each trigger.
void CommandBar::addCommandEntries(QToolButton* button, TeacherCommands::MenuCommand::Menu menu) {
    for (const TeacherCommands::MenuCommand& command : TeacherCommands::menuCommands()) {
        if (command.menu != menu)
            continue;
        QAction* entry = button->menu()->addAction(command.caption);
        connect(entry, &QAction::triggered, this, [this, command] { m_commands.run(command); });
    }
}

void CommandBar::showRefreshRate(const RefreshRate& rate) {
    m_refreshRate->setText(rate.caption());
}

// Each action is inserted before the same separator, so the list order is kept. For example,
// {Workbook, Tsc} gives Workbook then Tsc after the selection toggle. Calling this twice adds the
// actions twice.
void CommandBar::addExports(const QList<ExportFormat>& formats) {
    for (const ExportFormat format : formats) {
        auto* button = new QAction(ScoreExports::caption(format), this);
        button->setObjectName(exportButtonName(format));
        insertAction(m_afterSelection, button);
        connect(button, &QAction::triggered, this, [this, format] { emit exportChosen(format); });
    }
}

// Searches the menus of every QToolButton under the bar and returns the first entry whose text
// matches exactly. Plain toolbar actions such as help are not in any menu, so they are never
// found.
QAction* CommandBar::menuEntry(const QString& caption) const {
    for (const QToolButton* button : findChildren<QToolButton*>()) {
        if (!button->menu())
            continue;
        for (QAction* entry : button->menu()->actions()) {
            if (entry->text() == caption)
                return entry;
        }
    }
    return nullptr;
}
