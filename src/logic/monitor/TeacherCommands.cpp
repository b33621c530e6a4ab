/*
 * Turns the teacher's menu choices into control messages for the student PCs and runs the
 * console's classroom actions: the select-all toggle, pausing, resetting, switching the collection
 * mode and the status lists. `run` and `runMenuCommand` dispatch to the command methods. A command
 * that addresses students gets its addresses from `targets`, which checks the student table
 * through `CommandQueries`, and passes them to `send`, which writes one message per address
 * through `ControlServer`. The select-all state lives in `m_selectAllNext`, while the pause state
 * lives in the server and is read back for captions. Every `SqlError` is caught and logged with
 * `logFailure`, never rethrown.
 */
#include "logic/monitor/TeacherCommands.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "core/StudentListPresenter.h"
#include "logic/monitor/CommandQueries.h"
#include "server/ControlServer.h"
#include "store/ErrorLog.h"
#include "store/SqlError.h"
#include "wire/ControlWords.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kSyncInputMethods = QStringLiteral("同步輸入法設定");
const QString kDisableZyAll = QStringLiteral("全部禁用注音");
const QString kEnableZyAll = QStringLiteral("全部啟用注音");
const QString kDisableZySelected = QStringLiteral("禁用注音(已選擇之學生)");
const QString kEnableZySelected = QStringLiteral("啟用注音(已選擇之學生)");
const QString kNoRows = QStringLiteral("系統沒有偵測到任何學生電腦資料");
const QString kNoneSelected = QStringLiteral("您尚未選取任何學生電腦資料");
const QString kNoRowsToSelect = QStringLiteral("系統沒有偵測到任何學生電腦資料可供選取");

// The order of this array is the order of the status-list entries in `menuCommands()`.
const StatusLists::Kind kStatusKinds[] = {StatusLists::Kind::Connected, StatusLists::Kind::Zhuyin,
                                          StatusLists::Kind::Deduction};

// For example, `disabled == true` gives the `disableZhuyin()` control word followed by the text
// "True"; `false` appends "False".
QString zhuyinMessage(bool disabled) {
    return controlwords::disableZhuyin() +
           (disabled ? QStringLiteral("True") : QStringLiteral("False"));
}
} // namespace

TeacherCommands::TeacherCommands(AppContext& context, Dialogs& dialogs, ControlServer& server,
                                 StudentListPresenter& lists, QObject* parent)
    : QObject(parent), m_context(context), m_dialogs(dialogs), m_server(server), m_lists(lists) {}

QString TeacherCommands::helpText() {
    return QStringList{
        QStringLiteral("1.派送檔案大小最好在限制在 50K 以下，容量愈大，傳輸時間愈長"),
        QStringLiteral("2.檔案傳輸時間與網路頻寬及檔案大小有正面相關"),
        QStringLiteral("3.自建題庫及測驗試卷會派送到學生端的 LIB 目錄下，其他會派送到學生端磁碟 "
                       "C:\\下"),
        QStringLiteral("4.學生端在輸入類測驗模式下無法進行「禁用注音」及「扣分標準」的設定"),
        QStringLiteral("5.按「暫停接受學生連線」可暫時停止清單捲動")}
        .join(kCrLf);
}

QStringList TeacherCommands::deductionValues() {
    return {QStringLiteral("0.5"), QStringLiteral("1"), QStringLiteral("2"),
            QStringLiteral("3"),   QStringLiteral("4"), QStringLiteral("5")};
}

const QList<TeacherCommands::MenuCommand>& TeacherCommands::menuCommands() {
    using Action = MenuCommand::Action;
    using Menu = MenuCommand::Menu;
    // The list is built once, on the first call, and every later call returns that same list. The
    // pause item is stored with the pause caption only, so the resume caption has to be handled
    // outside this list.
    static const QList<MenuCommand> commands = [] {
        QList<MenuCommand> all{
            {Action::ZhuyinForAll, Menu::Zhuyin, kDisableZyAll, true, {}, {}},
            {Action::ZhuyinForAll, Menu::Zhuyin, kEnableZyAll, false, {}, {}},
            {Action::ZhuyinForSelected, Menu::Zhuyin, kDisableZySelected, true, {}, {}},
            {Action::ZhuyinForSelected, Menu::Zhuyin, kEnableZySelected, false, {}, {}},
        };
        // Each deduction value is both the caption and the payload, so the "0.5" entry sends
        // `deduction()` followed by "0.5".
        for (const QString& value : deductionValues())
            all.append({Action::Deduction, Menu::Deduction, value, false, value, {}});
        all.append({Action::PauseOrResume, Menu::Connections, pauseCaptionText(), false, {}, {}});
        all.append({Action::Reset, Menu::Connections, resetCaption(), false, {}, {}});
        for (const StatusLists::Kind kind : kStatusKinds)
            all.append({Action::StatusList, Menu::StatusLists, StatusLists::menuCaption(kind),
                        false, QString(), kind});
        return all;
    }();
    return commands;
}

QStringList TeacherCommands::menuCaptions() {
    // The sync caption comes first, then the 15 command captions (4 Zhuyin, 6 deduction, pause,
    // reset, 3 status lists), then the resume caption, giving 17 captions. This makes both
    // captions of the pause item present.
    QStringList captions{kSyncInputMethods};
    for (const MenuCommand& command : menuCommands())
        captions << command.caption;
    captions << resumeCaptionText();
    return captions;
}

void TeacherCommands::showHelp() {
    m_dialogs.information(helpText(), helpTitle());
}

// The empty-table check comes before the selection check, so an empty table gives the "no rows"
// warning even to a selected-only command. When `selectedOnly` is false, the selected count is not
// looked at.
std::optional<QStringList> TeacherCommands::targets(bool selectedOnly) {
    try {
        const CommandQueries::RowCounts counts = CommandQueries::rowCounts();
        if (counts.rows == 0) {
            m_dialogs.warning(kNoRows);
            return std::nullopt;
        }
        if (selectedOnly && counts.selected == 0) {
            m_dialogs.warning(kNoneSelected);
            return std::nullopt;
        }
        return CommandQueries::addresses(selectedOnly);
    } catch (const SqlError& failure) {
        logFailure(failure.text());
        return std::nullopt;
    }
}

// Returns 0 when `targets` stopped the command. Otherwise it counts the addresses whose write
// returned more than zero; for example, three addresses with one unconnected PC give 2.
int TeacherCommands::send(const std::optional<QStringList>& addresses, const QString& message) {
    int reached = 0;
    if (!addresses)
        return reached;
    // A row without a connected control connection is skipped by the server.
    for (const QString& ip : *addresses)
        reached += m_server.sendToAddress(ip, message) > 0 ? 1 : 0;
    return reached;
}

// `inputMethodList()` can throw `SqlError` after the targets are already known, so it is queried
// inside its own try block. The message is the `inputMethods()` control word followed by that
// list.
int TeacherCommands::syncInputMethods() {
    const std::optional<QStringList> addresses = targets(true);
    if (!addresses)
        return 0;
    try {
        return send(addresses, controlwords::inputMethods() + CommandQueries::inputMethodList());
    } catch (const SqlError& failure) {
        logFailure(failure.text());
        return 0;
    }
}

int TeacherCommands::setZhuyinForAll(bool disabled) {
    return send(targets(false), zhuyinMessage(disabled));
}

int TeacherCommands::setZhuyinForSelected(bool disabled) {
    return send(targets(true), zhuyinMessage(disabled));
}

int TeacherCommands::setDeduction(const QString& value) {
    return send(targets(true), controlwords::deduction() + value);
}

// When `m_selectAllNext` is true, the next press selects every row, so the button offers the
// select-all caption.
QString TeacherCommands::selectionCaption() const {
    return m_selectAllNext ? selectAllCaption() : clearSelectionCaption();
}

// The flag and caption flip only after `setAllSelected` succeeds. On an empty table or an SQL
// failure, both stay as they were and no signal is emitted.
void TeacherCommands::toggleSelection() {
    try {
        if (CommandQueries::rowCounts().rows == 0) {
            m_dialogs.warning(kNoRowsToSelect);
            return;
        }
        CommandQueries::setAllSelected(m_selectAllNext);
    } catch (const SqlError& failure) {
        logFailure(failure.text());
        return;
    }
    m_selectAllNext = !m_selectAllNext;
    // The table signal is emitted first, so the list re-reads the new marks before the caption
    // changes.
    emit survoraChanged();
    emit selectionCaptionChanged(selectionCaption());
}

// Does nothing, and emits nothing, when the button already offers select-all.
void TeacherCommands::resetSelectionCaption() {
    if (m_selectAllNext)
        return;
    m_selectAllNext = true;
    emit selectionCaptionChanged(selectionCaption());
}

QString TeacherCommands::pauseCaption() const {
    return m_server.isPaused() ? resumeCaptionText() : pauseCaptionText();
}

void TeacherCommands::pauseConnections() {
    // The server is updated before the signal, so `pauseCaption()` already returns the resume
    // caption.
    m_server.setPaused(true);
    emit pauseCaptionChanged(pauseCaption());
    m_dialogs.information(QStringList{QStringLiteral("目前暫停接受學生連線，請參考下列步驟操作："),
                                      QStringLiteral("1.選取您要派送測驗試卷或檔案給那些學生"),
                                      QStringLiteral("2.選取完畢後請按下「恢復接受學生連線」"),
                                      QStringLiteral("3.進行您要派送測驗試卷或檔案的操作")}
                              .join(kCrLf));
}

void TeacherCommands::resumeConnections() {
    m_server.setPaused(false);
    emit pauseCaptionChanged(pauseCaption());
    m_dialogs.information(QStringLiteral("已恢復接受學生連線的狀態"));
}

// When the teacher declines, nothing is reset and false is returned.
bool TeacherCommands::resetConnections() {
    if (!m_dialogs.question(QStringLiteral("此操作將清除目前監控畫面資料，請確定是否繼續執行"),
                            Dialogs::defaultTitle()))
        return false;
    resetClassroom();
    return true;
}

// Shared by `resetConnections` and `switchCollectionMode`; only the former asks the teacher first.
void TeacherCommands::resetClassroom() {
    m_server.resetConnections();
    // Every row is gone: the next press selects again.
    resetSelectionCaption();
    emit survoraChanged();
}

void TeacherCommands::switchCollectionMode(bool testMode) {
    // The mode is stored before the reset and the signal, so handlers of `collectionModeChanged`
    // see the new mode.
    m_context.mode.testMode = testMode;
    resetClassroom();
    emit collectionModeChanged(testMode);
    // Runs after the signal, so an SQL failure here only skips the leftover-scores message; the
    // switch itself has already happened.
    try {
        if (!CommandQueries::hasCollectedScores(testMode))
            return;
    } catch (const SqlError& failure) {
        logFailure(failure.text());
        return;
    }
    m_dialogs.information(
        testMode
            ? QStringLiteral("系統偵測到目前測驗成績收錄資料庫內有上次收錄的成績") + kCrLf +
                  QStringLiteral("若您不須要保留這些成績，請至已收錄測驗成績瀏覽功能進行刪除")
            : QStringLiteral("系統偵測到目前練習成績收錄資料庫內有上次收錄的成績") + kCrLf +
                  QStringLiteral("若您不須要保留這些成績，請至已收錄練習成績瀏覽功能進行刪除"));
}

void TeacherCommands::showStatusList(StatusLists::Kind kind) {
    QList<CommandQueries::LinkedPc> pcs;
    try {
        pcs = CommandQueries::linkedPcs();
    } catch (const SqlError& failure) {
        logFailure(failure.text());
        return;
    }
    // With no linked PCs, the kind's empty text is shown in a dialog instead of opening the
    // student list.
    if (pcs.isEmpty()) {
        m_dialogs.information(StatusLists::emptyText(kind).join(kCrLf), StatusLists::caption(kind));
        return;
    }
    m_lists.showStudentList(StatusLists::lines(kind, pcs), StatusLists::caption(kind));
}

void TeacherCommands::run(const MenuCommand& command) {
    using Action = MenuCommand::Action;
    // The counts returned by the send commands are discarded here. `SyncInputMethods` is handled
    // even though no entry of `menuCommands()` carries it.
    switch (command.action) {
    case Action::SyncInputMethods:
        syncInputMethods();
        break;
    case Action::ZhuyinForAll:
        setZhuyinForAll(command.disableZhuyin);
        break;
    case Action::ZhuyinForSelected:
        setZhuyinForSelected(command.disableZhuyin);
        break;
    case Action::Deduction:
        setDeduction(command.deduction);
        break;
    case Action::PauseOrResume:
        // Chooses by the server's current state, not by the caption stored in the command.
        if (m_server.isPaused())
            resumeConnections();
        else
            pauseConnections();
        break;
    case Action::Reset:
        resetConnections();
        break;
    case Action::StatusList:
        showStatusList(command.list);
        break;
    }
}

bool TeacherCommands::runMenuCommand(const QString& caption) {
    // The sync caption is not in `menuCommands()`, so it is matched here first.
    if (caption == kSyncInputMethods) {
        syncInputMethods();
        return true;
    }
    // Chooses by the caption that was passed, not by the server state. This lets the resume
    // caption, which no stored command carries, still resume.
    if (caption == pauseCaptionText() || caption == resumeCaptionText()) {
        if (caption == pauseCaptionText())
            pauseConnections();
        else
            resumeConnections();
        return true;
    }
    // A linear scan in menu order; the first entry with an equal caption runs.
    for (const MenuCommand& command : menuCommands()) {
        if (command.caption == caption) {
            run(command);
            return true;
        }
    }
    return false;
}

void TeacherCommands::logFailure(const QString& reason) const {
    // Writes the failure with "TeacherCommands" as its source and the two fixed trailing arguments
    // shown.
    ErrorLog(m_context.settings)
        .write(QStringLiteral("TeacherCommands"), reason, QStringLiteral("0"),
               QStringLiteral("無"));
}
