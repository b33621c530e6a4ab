/*
 * Prepares and answers the dialog that chooses where reviewed scores are filed. `load` clears the
 * confirmed flag and fills the view for the mode: test mode shows the session and the hints
 * without a batch list, and training mode shows the class, its batch numbers from the class table,
 * and greys out the choice. `accept` checks the chosen option, writes the target or session into
 * the context, and only then sets the confirmed flag, so a refused or abandoned dialog leaves it
 * false.
 */
#include "logic/classes/ReviewTargetAsk.h"

#include "core/AppContext.h"
#include "core/Dialogs.h"
#include "logic/classes/RecordEditor.h"
#include "logic/classes/RecordTable.h"

#include "store/Sql.h"

ReviewTargetAsk::ReviewTargetAsk(AppContext& context, Dialogs& dialogs)
    : m_context(context), m_dialogs(dialogs) {}

void ReviewTargetAsk::load() {
    // Cleared first, so every path out of the dialog that does not reach `accept`'s end leaves the
    // choice unconfirmed.
    m_context.review.confirmed = false;
    // A fresh View brings back the defaults before the mode-specific captions are set.
    m_view = View();
    if (m_context.mode.testMode) {
        m_view.option1Caption = QStringLiteral("一般覆核");
        m_view.option2Caption = QStringLiteral("班際排名覆核");
        m_view.frameCaption = QStringLiteral("請選擇要覆核到那個場次");
        m_view.windowCaption = QStringLiteral("覆核場次確認");
        // "*" is only shown as a label here; the session in the context keeps its "*".
        m_view.text1 = m_context.review.session == QStringLiteral("*")
                           ? QStringLiteral("跨場次覆核")
                           : m_context.review.session;
        m_view.batchShown = false;
        m_view.hintsShown = true;
        return;
    }
    m_view.option1Caption = QStringLiteral("預設班級");
    m_view.option2Caption = QStringLiteral("自訂班級");
    m_view.frameCaption = QStringLiteral("請選擇要覆核到那個班級");
    m_view.windowCaption = QStringLiteral("覆核班級確認");
    // Unlike the session, the class name in the context is rewritten, and the batch lookup below
    // uses the rewritten label.
    if (m_context.review.className == QStringLiteral("*"))
        m_context.review.className = QStringLiteral("跨班級覆核");
    m_view.text1 = m_context.review.className;
    int batches = 0;
    // A read failure shows the message and leaves `batches` at 0, so the batch list stays empty.
    try {
        batches = batchesOf(m_view.text1);
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("資料讀取失敗：") + error.text());
    }
    // Three batches give the entries "1", "2" and "3".
    for (int batch = 1; batch <= batches; ++batch)
        m_view.batches << QString::number(batch);
    m_view.choiceEnabled = false;
}

int ReviewTargetAsk::batchesOf(const QString& className) {
    // When several rows share the name, the oldest row by rowid decides the batch count.
    if (const std::optional<QVariantList> row =
            Sql::firstRow(QStringLiteral("SELECT MaxClass FROM RemotClassTable WHERE ClassName = ? "
                                         "ORDER BY rowid LIMIT 1"),
                          {className}))
        return row->first().toInt();
    // A class not in the table is added for the current user, dated the fixed day or today, with
    // 10 batches, and the list then shows 1 to 10.
    RecordEditor::addClass(className, m_context.currentUser,
                           m_fixedToday.isValid() ? m_fixedToday : QDate::currentDate(),
                           kDefaultMaxClass);
    return kDefaultMaxClass;
}

bool ReviewTargetAsk::accept(bool custom, const QString& text1, const QString& batch,
                             const QString& text2) {
    // Default option: class "工一丁" and batch "2" give the target "工一丁_梯次2".
    if (!custom) {
        // In the Keyin_Test sub-mode the teacher must confirm; answering no returns without
        // confirming.
        if (m_context.mode.subMode == QStringLiteral("Keyin_Test") &&
            !m_dialogs.question(QStringLiteral("一般覆核的成績將無法進行班際排名，是否確定覆核"),
                                QStringLiteral("是否覆核"), Dialogs::Icon::Question))
            return false;
        m_context.review.target = text1 + QStringLiteral("_梯次") + batch;
    } else if (m_context.mode.testMode) {
        if (text2.isEmpty()) {
            m_dialogs.information(QStringLiteral("請輸入你要覆核成績到那個場次"));
            return false;
        }
        // The custom test name must hold "_" between its two parts.
        if (!text2.contains(QLatin1Char('_'))) {
            m_dialogs.information(QStringLiteral(
                "請以底線「_」區隔開「會考名稱」及「班級識別名稱」，例：大會考_資一甲"));
            return false;
        }
        // In test mode the custom name replaces the current session, not the target.
        m_context.review.session = text2;
    } else {
        if (text2.isEmpty()) {
            m_dialogs.information(QStringLiteral("請輸入你要覆核成績到班級那一梯次"));
            return false;
        }
        m_context.review.target = text2;
    }
    // Reached only after every check above has passed.
    m_context.review.confirmed = true;
    return true;
}
