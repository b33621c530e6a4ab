/*
 * Carries out the review window's commands over one ReviewModel, with the mode, subject, session,
 * class and target taken from the shared AppContext review values. open() clears the table's ticks
 * and reads the opening view, and each later command first calls readAll() so that it works on
 * every row rather than only the first screen. Importing runs importTicked() → hasDuplicateSeat()
 * → the target dialog → a count of the ticked rows → importRows() → ScoreImport, and then opens
 * the view again. Every failure passes through fail(), which logs the command under the window's
 * name before it shows the message.
 */
#include "logic/review/ReviewCommands.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "logic/review/ScoreImport.h"
#include "records/CollectionTables.h"
#include "store/ErrorLog.h"
#include "store/Sql.h"

#include <QHash>
#include <QRegularExpression>

namespace {
// The blank line that separates the parts of a message shown to the teacher.
const QString kBreak = QStringLiteral("\r\n\r\n");
const QString kNothingChosen = QStringLiteral("您尚未選取記錄");
} // namespace

ReviewCommands::ReviewCommands(AppContext& context, Dialogs& dialogs, Hooks hooks, QObject* parent)
    : QObject(parent), m_context(context), m_dialogs(dialogs), m_hooks(std::move(hooks)) {
    // Tick and seat edits made in the grid report their failures here, under the command name that
    // the model chose.
    connect(&m_model, &ReviewModel::writeFailed, this,
            [this](const QString& command, const QString& reason) {
                fail(command, QStringLiteral("無法寫入勾選：") + reason);
            });
    // A failure of the deferred read of the remaining rows, which runs from the event loop with no
    // command to catch it.
    connect(&m_model, &ReviewModel::readFailed, this, [this](const QString& reason) {
        fail(QStringLiteral("Ini"), QStringLiteral("無法讀取成績：") + reason);
    });
}

// On failure finishReading has already emptied the model, so callers stop rather than act on a
// partial view.
bool ReviewCommands::readAll() {
    try {
        m_model.finishReading();
    } catch (const SqlError& error) {
        fail(QStringLiteral("Ini"), QStringLiteral("無法讀取成績：") + error.text());
        return false;
    }
    return true;
}

QString ReviewCommands::title() const {
    return ReviewQuery::title(m_testMode, m_subject);
}

// The view is limited by the session in test mode and by the class batch in practice.
QString ReviewCommands::scope() const {
    return m_testMode ? m_context.review.session : m_context.review.className;
}

void ReviewCommands::open() {
    // Set first, so that activate() stays inert until the window has opened once.
    m_opened = true;
    m_testMode = m_context.mode.testMode;
    m_fromConsole = m_context.review.fromConsole;
    m_subject = m_context.review.subject.trimmed().toUpper();
    m_toolbar.enabled.fill(true);
    m_toolbar.tscShown = m_testMode;
    m_toolbar.rptShown = true;
    m_toolbar.duplicatesOffered = m_testMode;
    emit titleChanged(title());
    try {
        // A failure here is logged, but the opening view is still read.
        CollectionTables::clearTicks(ReviewQuery::table(m_testMode));
    } catch (const SqlError& error) {
        fail(QStringLiteral("Ini"), error.text());
    }
    read(ReviewQuery::opening(m_testMode, m_subject, scope()), QStringLiteral("Ini"));
    emit toolbarChanged();
}

void ReviewCommands::reload() {
    // reload() is reachable only after open() has set m_testMode and m_subject.
    read(ReviewQuery::reload(m_testMode, m_subject, scope()), QStringLiteral("mnuReload"));
    emit dateReset();
    if (!m_testMode) {
        m_toolbar.rptShown = false;
        emit toolbarChanged();
    }
}

void ReviewCommands::reread() {
    read(ReviewQuery::reread(m_subject, scope()), QStringLiteral("GetTableData"));
}

// viewChanged is emitted even after a failure, so the grid shows the now empty model.
void ReviewCommands::read(const ReviewQuery& query, const QString& command) {
    try {
        m_model.read(
            query, m_testMode ? ColumnLayout::Grid::ReviewTest : ColumnLayout::Grid::ReviewPractice,
            m_subject);
    } catch (const SqlError& error) {
        fail(command, QStringLiteral("無法讀取成績：") + error.text());
    }
    emit viewChanged();
}

void ReviewCommands::activate() {
    if (!m_opened)
        return;
    m_fromConsole = m_context.review.fromConsole;
    // A changed mode or subject needs a full open(), which also clears every tick, rather than a
    // reload.
    if (m_context.mode.testMode != m_testMode ||
        m_context.review.subject.trimmed().toUpper() != m_subject) {
        open();
        return;
    }
    if (m_context.review.reload) {
        // The flag is consumed here, so one editor save causes one reload.
        m_context.review.reload = false;
        reload();
    }
    emit viewChanged();
}

void ReviewCommands::setSelectAllCaption(const QString& caption) {
    m_toolbar.selectAllCaption = caption;
    emit toolbarChanged();
}

void ReviewCommands::toggleSelectAll() {
    if (!readAll())
        return;
    // The caption decides the direction: "全部選取" ticks every shown row, any other caption unticks
    // them. Clearing an empty view passes this check and does nothing in the model.
    const bool selecting = m_toolbar.selectAllCaption == selectAllText();
    if (selecting && m_model.rowCount() == 0) {
        m_dialogs.warning(QStringLiteral("沒有資料可供全選"));
        return;
    }
    try {
        m_model.setAllTicked(selecting);
    } catch (const SqlError& error) {
        fail(QStringLiteral("Toolbar1_SelectAll"), QStringLiteral("無法寫入勾選：") + error.text());
        return;
    }
    // The caption flips only after the table write succeeded.
    setSelectAllCaption(selecting ? clearAllText() : selectAllText());
    emit viewChanged();
}

void ReviewCommands::sortByColumn(int column) {
    if (readAll() && m_model.sortByColumn(column))
        emit viewChanged();
}

// Counts in a first pass and then scans in row order, so the result is the earliest repeated text.
// For {"0101","0102","0101"} it returns ("0101", 2). Empty texts count as well.
std::optional<std::pair<QString, int>> ReviewCommands::firstRepeatedSeat(const QStringList& seats) {
    QHash<QString, int> counts;
    for (const QString& seat : seats)
        ++counts[seat];
    for (const QString& seat : seats) {
        if (counts.value(seat) > 1)
            return std::make_pair(seat, counts.value(seat));
    }
    return std::nullopt;
}

std::optional<std::pair<QString, int>> ReviewCommands::firstFaultySeat(const QStringList& seats) {
    // Two digits of session and then a seat from 01 to 99: "0301" matches, "0300" and "301" do
    // not.
    static const QRegularExpression seatNumber(QStringLiteral("^[0-9]{2}(0[1-9]|[1-9][0-9])$"));
    for (const QString& seat : seats) {
        if (!seatNumber.match(seat).hasMatch())
            return std::make_pair(seat, static_cast<int>(seats.count(seat)));
    }
    return std::nullopt;
}

QString ReviewCommands::faultySeatMessage(const QString& seat, int count) {
    const QString shown =
        seat.isEmpty() ? QStringLiteral("（空白）") : QStringLiteral("「%1」").arg(seat);
    return QStringLiteral("場次座號%1不正確，共 %2 筆：場次座號應為四位數字（兩位場次加兩位座號）")
               .arg(shown)
               .arg(count) +
           kBreak + QStringLiteral("請執行「重覆場次座號處理」作業修正後再匯入");
}

QString ReviewCommands::duplicateSeatMessage(const QString& seat, int count) {
    return QStringLiteral("發現重覆場次座號 %1 筆,重覆場次座號為「%2」")
               .arg(QString::number(count), seat) +
           kBreak + QStringLiteral("請執行「重覆場次座號處理」作業");
}

QString ReviewCommands::duplicatesSavedMessage(bool testMode, const QString& label,
                                               const QString& path, bool fromConsole) {
    // In test mode the label names a session, in practice a class.
    const QString kind = testMode ? QStringLiteral("場次") : QStringLiteral("班級");
    if (fromConsole)
        return kind + QStringLiteral("【 ") + label + QStringLiteral(" 】重覆匯入資料已儲存至【 ") +
               path + QStringLiteral(" 】");
    return kind + QLatin1Char(' ') + label + QStringLiteral(" 重覆匯入資料已儲存至") + path;
}

namespace {
// Every row's seat number, an empty text for a row without one.
QStringList seatsOf(const ReviewModel& model) {
    QStringList seats;
    for (int row = 0; row < model.rowCount(); ++row)
        seats << model.value(row, QStringLiteral("TestNum")).toString();
    return seats;
}
} // namespace

bool ReviewCommands::hasDuplicateSeat() {
    // A failed read counts as a problem, so an import stops.
    if (!readAll())
        return true;
    const QStringList seats = seatsOf(m_model);
    const auto faulty = firstFaultySeat(seats);
    // A faulty seat is reported in preference to a repeated one, and the repeated check runs only
    // when every seat is well formed.
    const auto repeated = faulty ? std::nullopt : firstRepeatedSeat(seats);
    if (!faulty && !repeated) {
        emit viewChanged();
        return false;
    }
    m_dialogs.information(faulty ? faultySeatMessage(faulty->first, faulty->second)
                                 : duplicateSeatMessage(repeated->first, repeated->second));
    // After the report every shown row is unticked and the caption is reset, so the teacher must
    // tick again once the seats have been fixed.
    setSelectAllCaption(selectAllText());
    try {
        m_model.setAllTicked(false);
    } catch (const SqlError& error) {
        fail(QStringLiteral("IsHaveSameFiled"), QStringLiteral("無法寫入勾選：") + error.text());
    }
    emit viewChanged();
    return true;
}

void ReviewCommands::processDuplicateSeats() {
    // Only test mode has seat numbers to process.
    if (!m_testMode || !readAll())
        return;
    // An empty view disables the toolbar; the command goes on, finds no repeated seat, reads
    // the view again and gives back select all and the workbook export.
    if (m_model.rowCount() == 0) {
        m_dialogs.information(QStringLiteral("沒有測驗成績"));
        m_toolbar.enabled.fill(false);
        emit toolbarChanged();
    }
    const QStringList seats = seatsOf(m_model);
    // A seat number that is none is settled in the same editor, before the repeated ones.
    if (const auto faulty = firstFaultySeat(seats)) {
        m_dialogs.information(QStringLiteral("場次座號不正確的成績 %1 筆").arg(faulty->second));
        // The view is narrowed to that one seat text and the editor gets the narrowed rows' keys.
        // editSeats returns when the editor closes, and activate() then reloads if the editor
        // asked for it. One seat text is handled per run.
        m_model.showOnlySeat(faulty->first);
        emit viewChanged();
        m_hooks.editSeats(m_model.shownKeys());
        activate();
        return;
    }
    const auto repeated = firstRepeatedSeat(seats);
    if (!repeated) {
        m_dialogs.information(QStringLiteral("沒有重覆場次座號的成績資料"));
        reread();
        // Buttons 1 (select all) and 3 (workbook), which an empty view disabled above.
        m_toolbar.enabled[0] = true;
        m_toolbar.enabled[2] = true;
        emit toolbarChanged();
        return;
    }
    m_dialogs.information(QStringLiteral("重覆場次座號發現 %1 筆").arg(repeated->second));
    m_model.showOnlySeat(repeated->first);
    emit viewChanged();
    m_hooks.editSeats(m_model.shownKeys());
    activate();
}

void ReviewCommands::importTicked() {
    if (!readAll())
        return;
    if (m_model.rowCount() == 0) {
        m_dialogs.warning(kNothingChosen);
        return;
    }
    // The seat check runs before the tick check, and it unticks every row when it finds a problem.
    if (m_testMode && hasDuplicateSeat())
        return;
    if (!m_model.hasTickedRow()) {
        m_dialogs.information(QStringLiteral("您尚未選要取匯入的成績"));
        return;
    }
    // Kept because the target dialog may change the review session.
    const QString sessionBefore = m_context.review.session;
    if (!m_hooks.askTarget())
        return;
    const ReviewQuery ticked = ReviewQuery::ticked(m_testMode, m_subject);
    bool imported = false;
    try {
        const ReviewQuery counted = ticked.selecting({QStringLiteral("count(*)")});
        // Counts the ticked rows in the table for this mode and subject. Zero gives the same
        // warning as an empty view.
        if (Sql::value(counted.statement(), counted.values()).toInt() == 0)
            m_dialogs.warning(kNothingChosen);
        else
            imported = importRows(ticked);
    } catch (const SqlError& error) {
        fail(QStringLiteral("Importsub"), QStringLiteral("無法讀取勾選的成績：") + error.text());
    }
    // A custom review name holding "_" serves this import only.
    if (m_testMode && m_context.review.session.contains(QLatin1Char('_'))) {
        const QString& saved = m_context.collection.savedSession;
        // The earlier session comes back: the saved one when there is one, otherwise the value
        // from before the dialog.
        m_context.review.session = saved.isEmpty() ? sessionBefore : saved;
    }
    if (imported)
        m_dialogs.information(QStringLiteral("成績匯入完畢"));
    // Whatever the outcome, the view is opened afresh, which also clears every tick.
    setSelectAllCaption(selectAllText());
    open();
}

bool ReviewCommands::importRows(const ReviewQuery& rows) {
    ScoreImport::Request request;
    request.testMode = m_testMode;
    request.subject = m_subject;
    // The label is the review session in test mode and the chosen target in practice. The file
    // label is the session or the class batch.
    request.label = m_testMode ? m_context.review.session : m_context.review.target;
    request.fileLabel = m_testMode ? m_context.review.session : m_context.review.className;
    request.driveDir = m_context.settings.driveDir();
    // A refusal is checked before anything is written.
    if (const std::optional<QString> refused = ScoreImport::refusal(request)) {
        m_dialogs.warning(*refused);
        return false;
    }
    ScoreImport::Result result;
    try {
        result = ScoreImport::run(request, rows);
    } catch (const ScoreImport::Failure& failure) {
        fail(QStringLiteral("Importsub"),
             QStringLiteral("成績匯入失敗，沒有匯入任何成績。") + kBreak + failure.reason);
        return false;
    }
    // With no duplicates there is nothing further to report.
    if (result.duplicates == 0)
        return true;
    // The counts come first, then where the duplicates file went. The editor opens only outside
    // the console.
    m_dialogs.information(QStringLiteral("匯入成功筆數：%1").arg(result.imported) +
                          QString(18, QLatin1Char(' ')) + kBreak +
                          QStringLiteral("匯入重覆筆數：%1").arg(result.duplicates) + kBreak);
    m_dialogs.information(
        duplicatesSavedMessage(m_testMode, request.label, result.duplicatesPath, m_fromConsole));
    if (!m_fromConsole)
        m_dialogs.openInEditor(result.duplicatesPath);
    return true;
}

void ReviewCommands::exported() {
    // The same query is read again, since the export cleared the ticks.
    read(m_model.query(), QStringLiteral("Toolbar1_Export"));
    setSelectAllCaption(selectAllText());
}

void ReviewCommands::close() {
    try {
        // Both tables are cleared, whichever mode the window ended in.
        for (const bool testTable : {false, true})
            CollectionTables::clearTicks(ReviewQuery::table(testTable));
    } catch (const SqlError& error) {
        fail(QStringLiteral("Form_Unload"), QStringLiteral("無法清除勾選：") + error.text());
    }
}

void ReviewCommands::fail(const QString& command, const QString& message) {
    // The error is logged before the dialog is shown to the teacher.
    ErrorLog(m_context.settings)
        .write(command, message, QStringLiteral("0"), QStringLiteral("frm_stuScoreReCheck"));
    m_dialogs.critical(message);
}
