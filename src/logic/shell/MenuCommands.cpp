/*
 * Turns the main menu's items into changes of the shared AppContext (mode, review and collection
 * values), followed by a request to open a named work window through the WindowRegistry. Each
 * command writes the context before it opens anything, so the window that opens reads the values
 * its item chose. openByName sends the --open names through the same commands, opens listed names
 * that have no setup of their own directly, and records in m_openRefused whether the OA collection
 * setup turned the request down. The OA commands read the class table first and report SQL errors
 * through Dialogs instead of opening.
 */
#include "logic/shell/MenuCommands.h"

#include "core/AppContext.h"
#include "logic/shell/WindowRegistry.h"

#include "core/Dialogs.h"
#include "store/Sql.h"

namespace {
// The two workMode values: typing monitoring, typing collection and review set kTyping; the OA
// dispatch and OA collection commands set kOffice.
const QString kTyping = QStringLiteral("OA_Keyin");
const QString kOffice = QStringLiteral("OA_CAI");
} // namespace

MenuCommands::MenuCommands(AppContext& context, WindowRegistry& registry, Dialogs& dialogs)
    : m_context(context), m_registry(registry), m_dialogs(dialogs) {}

QString MenuCommands::noClassMessage() {
    return QStringLiteral("您尚未建立班級資料，請新建收錄班級資料");
}

QString MenuCommands::oaCollectionCaption() {
    return QStringLiteral("ZRB2003CAI成績收錄");
}

// Only workMode changes here; family, subMode and testMode keep whatever an earlier command left
// in the context.
void MenuCommands::typingMonitor() {
    m_context.mode.workMode = kTyping;
    open(QStringLiteral("monitor"));
}

void MenuCommands::oaDispatch() {
    m_context.mode.workMode = kOffice;
    open(QStringLiteral("oa-dispatch"));
}

// Sets no context value, so the composition window sees the mode the last command left.
void MenuCommands::oaComposition() {
    open(QStringLiteral("oa-compose"));
}

// typingCollection(true) sets subMode "Keyin_Test" and typingCollection(false) sets "Keyin_Train";
// both open the same "collection" window.
void MenuCommands::typingCollection(bool test) {
    m_context.mode.family = QStringLiteral("Keyin");
    m_context.mode.workMode = kTyping;
    m_context.mode.subMode = test ? QStringLiteral("Keyin_Test") : QStringLiteral("Keyin_Train");
    open(QStringLiteral("collection"));
}

void MenuCommands::oaCollection(bool test) {
    try {
        // The query only asks whether any class row exists, visible or not. With an empty table
        // firstRow gives no row, so the no-class message is shown and the context stays untouched.
        if (!Sql::firstRow(QStringLiteral("SELECT 1 FROM RemotClassTable LIMIT 1"))) {
            m_dialogs.information(noClassMessage());
            return;
        }
    } catch (const SqlError& error) {
        // A failed read also leaves the mode unchanged, because the values below are written only
        // after the check passes.
        m_dialogs.critical(QStringLiteral("資料讀取失敗：") + error.text());
        return;
    }
    // Unlike oaCollectionAtOnce, testMode is not set here; it keeps its earlier value.
    m_context.mode.family = QStringLiteral("OA");
    m_context.mode.workMode = kOffice;
    m_context.mode.collectionCaption = oaCollectionCaption();
    m_context.mode.subMode = test ? QStringLiteral("OA_Test") : QStringLiteral("OA_Train");
    open(QStringLiteral("collection"));
}

void MenuCommands::createClass() {
    open(QStringLiteral("classes"));
}

void MenuCommands::createSession() {
    open(QStringLiteral("sessions"));
}

// Built once on the first call and returned by reference. Names without a branch of their own in
// openByName, such as "oa-papers", are opened with no context setup.
const QList<MenuCommands::OpenableWindow>& MenuCommands::openableWindows() {
    static const QList<OpenableWindow> windows{
        {QStringLiteral("monitor"), QStringLiteral("網路監控（打字測驗的監控視窗）")},
        {QStringLiteral("receive-files"),
         QStringLiteral("收錄測驗檔案（在網路監控視窗中開啟，測驗收錄模式）")},
        {QStringLiteral("classes"), QStringLiteral("班級資料")},
        {QStringLiteral("sessions"), QStringLiteral("場次資料")},
        {QStringLiteral("oa-compose"), QStringLiteral("組題系統（電腦軟體應用試卷）")},
        {QStringLiteral("oa-papers"), QStringLiteral("組題資料庫（維護已組的試卷）")},
        {QStringLiteral("oa-dispatch"),
         QStringLiteral("ZRB2003CAI試卷派送系統（並立即啟動網路監控）")},
        {QStringLiteral("review"), QStringLiteral("成績覆核（中文測驗成績，所有場次）")},
        {QStringLiteral("oa-collection"),
         QStringLiteral("網路小考成績收錄（第一個班級，立即開始接收學生成績）")},
    };
    return windows;
}

void MenuCommands::reviewTestScores() {
    m_context.mode.workMode = kTyping;
    m_context.mode.family = QStringLiteral("Keyin");
    m_context.mode.subMode = QStringLiteral("Keyin_Test");
    m_context.mode.testMode = true;
    m_context.review.subject = QStringLiteral("CHN");
    m_context.review.session = QStringLiteral("*");
    m_context.review.fromConsole = false;
    open(QStringLiteral("review"));
}

// toUpper makes the match case-insensitive, so "administrator" also counts. The administrator gets
// the first visible class of any teacher. Any other user gets only classes whose Teacher equals
// the user name. Example: the visible classes "B1" and "A2" give "A2", because of ORDER BY
// ClassName.
bool MenuCommands::oaCollectionAtOnce() {
    // The first class the collection setup offers this user.
    QString firstClass;
    try {
        firstClass = m_context.currentUser.toUpper() == QStringLiteral("ADMINISTRATOR")
                         ? Sql::value(QStringLiteral("SELECT ClassName FROM RemotClassTable WHERE "
                                                     "IsVisable = ? ORDER BY ClassName LIMIT 1"),
                                      {QStringLiteral("是")})
                               .toString()
                         : Sql::value(QStringLiteral("SELECT ClassName FROM RemotClassTable WHERE "
                                                     "Teacher = ? AND IsVisable = ? "
                                                     "ORDER BY ClassName LIMIT 1"),
                                      {m_context.currentUser, QStringLiteral("是")})
                               .toString();
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("資料讀取失敗：") + error.text());
        return false;
    }
    // An empty class name is taken as no visible class for this user, even when hidden classes
    // exist.
    if (firstClass.isEmpty()) {
        m_dialogs.information(noClassMessage());
        return false;
    }
    // Always the test sub-mode with testMode on. The collection and the review both get the same
    // first class.
    m_context.mode.family = QStringLiteral("OA");
    m_context.mode.workMode = kOffice;
    m_context.mode.collectionCaption = oaCollectionCaption();
    m_context.mode.subMode = QStringLiteral("OA_Test");
    m_context.mode.testMode = true;
    m_context.collection.className = firstClass;
    m_context.review.className = firstClass;
    open(QStringLiteral("oa-collection"));
    return true;
}

// The flag is cleared on every call, so openRefused reports only the latest call.
bool MenuCommands::openByName(const QString& name) {
    m_openRefused = false;
    if (name == QLatin1String("oa-collection")) {
        // Still returns true when refused: the name was recognised, and the refusal is reported
        // through openRefused after a dialog has said why.
        m_openRefused = !oaCollectionAtOnce();
        return true;
    }
    if (name == QLatin1String("monitor")) {
        typingMonitor();
        return true;
    }
    if (name == QLatin1String("receive-files")) {
        // The receiving window works inside the monitoring window, in test collection mode.
        typingMonitor();
        // Two open requests in this order: "monitor" through typingMonitor, then "receive-files".
        open(name);
        return true;
    }
    if (name == QLatin1String("classes")) {
        createClass();
        return true;
    }
    if (name == QLatin1String("sessions")) {
        createSession();
        return true;
    }
    if (name == QLatin1String("review")) {
        reviewTestScores();
        return true;
    }
    if (name == QLatin1String("oa-compose")) {
        oaComposition();
        return true;
    }
    if (name == QLatin1String("oa-dispatch")) {
        oaDispatch();
        return true;
    }
    // Fallback for listed names without special setup. A name not in openableWindows returns false
    // and opens nothing.
    for (const OpenableWindow& window : openableWindows()) {
        if (window.name == name) {
            open(name);
            return true;
        }
    }
    return false;
}

bool MenuCommands::confirmExit() {
    // The first argument is the question text and the second the dialog title.
    return m_dialogs.question(QStringLiteral("確定離開系統"), QStringLiteral("離開主系統"));
}

QString MenuCommands::aboutTitle() {
    return QStringLiteral("關於 Score Monitor");
}

// %1 is filled with SCORE_MONITOR_VERSION, which must be defined at build time as something
// QStringLiteral accepts as a string literal.
QString MenuCommands::aboutText() {
    return QStringLiteral(
               "Score Monitor %1\n"
               "QMX 網路成績收集＼試題派送＼網路監控系統：電腦教室的教師端主控台。\n\n"
               "Copyright © 2026 The Score Monitor developers\n"
               "維護者：Score Monitor Maintainers <maintainers@score-monitor.org>\n\n"
               "本程式是自由軟體：您可以依照自由軟體基金會發行的 GNU 通用公共授權條款"
               "（GNU General Public License）第 3 版，或（由您選擇）任何更新的版本，"
               "散布及修改本程式。\n"
               "本程式的散布是希望它有用，但不提供任何擔保，"
               "也不擔保其適售性或適合特定用途。詳情請見授權條款全文："
               "/usr/share/common-licenses/GPL-3，或 https://www.gnu.org/licenses/gpl-3.0.html。")
        .arg(QStringLiteral(SCORE_MONITOR_VERSION));
}

void MenuCommands::about() {
    m_dialogs.information(aboutText(), aboutTitle());
}

// When the registry holds no open callback, nothing opens, but the context changes a command made
// still stand.
void MenuCommands::open(const QString& name) {
    if (m_registry.open)
        m_registry.open(name);
}
