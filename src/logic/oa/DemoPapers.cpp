/*
 * Builds a fixed set of made-up questions for four kinds, then, inside one Sql::transaction, adds
 * each to the catalogue and composes two papers from them. The papers pick their questions by
 * position in the list QuestionCatalogue::entries returns, so they depend on the questions written
 * earlier in the same transaction. An SqlError becomes the returned failure message; success
 * returns std::nullopt.
 */
#include "logic/oa/DemoPapers.h"

#include "logic/oa/ComposedPapers.h"
#include "logic/oa/QuestionCatalogue.h"
#include "store/Sql.h"

#include <QDateTime>

namespace {
QList<QuestionCatalogue::Question> demoQuestions() {
    const struct {
        const char* kind;
        const char* letter;
        QStringList titles;
    } kinds[] = {
        {"Access",
         "A",
         {QStringLiteral("社團成員資料表"), QStringLiteral("圖書借閱查詢"),
          QStringLiteral("班級成績報表"), QStringLiteral("選修課程表單"),
          QStringLiteral("出缺席紀錄匯入")}},
        {"Excel",
         "E",
         {QStringLiteral("班費收支統計"), QStringLiteral("段考成績排名"),
          QStringLiteral("園遊會銷售圖表"), QStringLiteral("零用錢記帳本"),
          QStringLiteral("體適能資料篩選"), QStringLiteral("圖書館借閱樞紐分析")}},
        {"PowerPoint",
         "P",
         {QStringLiteral("校園導覽簡報"), QStringLiteral("資源回收宣導"),
          QStringLiteral("畢業旅行行程介紹"), QStringLiteral("社團招生簡報"),
          QStringLiteral("科展成果發表")}},
        {"Word",
         "W",
         {QStringLiteral("運動會邀請函"), QStringLiteral("班級通訊錄合併列印"),
          QStringLiteral("校刊文章排版"), QStringLiteral("讀書心得報告"),
          QStringLiteral("社區活動公告"), QStringLiteral("班會紀錄表格"),
          QStringLiteral("家長日流程說明")}},
    };
    QList<QuestionCatalogue::Question> questions;
    for (const auto& kind : kinds) {
        for (int i = 0; i < kind.titles.size(); ++i) {
            // Two digits, zero-padded: title index 0 gives "01", index 9 gives "10".
            const QString number = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            // Each question is made of the kind name plus the number, the letter plus the number
            // and the title, e.g. "Word03", "W03" and the third Word title.
            questions.append({QLatin1String(kind.kind) + number,
                              QLatin1String(kind.letter) + number, kind.titles.at(i)});
        }
    }
    return questions;
}

// Positions index the list QuestionCatalogue::entries returns for the kind; at() requires each of
// them to be within that list.
QStringList entriesOf(const QString& kind, const QList<int>& positions) {
    const QStringList all = QuestionCatalogue::entries(kind);
    QStringList chosen;
    for (const int position : positions)
        chosen << all.at(position);
    return chosen;
}
} // namespace

namespace demopapers {
Failure add() {
    try {
        Sql::transaction([] {
            for (const QuestionCatalogue::Question& question : demoQuestions())
                QuestionCatalogue::add(question);
            // Both papers share one timestamp.
            const QDateTime now = QDateTime::currentDateTime();
            // Four Word questions at 25 each add up to 100, as the Excel paper's 30, 30 and 40 do.
            ComposedPapers::add(QStringLiteral("W03-0001"), QStringLiteral("Word"),
                                entriesOf(QStringLiteral("Word"), {0, 2, 4, 5}),
                                {QStringLiteral("25"), QStringLiteral("25"), QStringLiteral("25"),
                                 QStringLiteral("25")},
                                now);
            ComposedPapers::add(QStringLiteral("E03-0001"), QStringLiteral("Excel"),
                                entriesOf(QStringLiteral("Excel"), {0, 1, 2}),
                                {QStringLiteral("30"), QStringLiteral("30"), QStringLiteral("40")},
                                now);
        });
    } catch (const SqlError& error) {
        // The message is returned as the failure; reaching std::nullopt below means everything was
        // written.
        return QStringLiteral("無法寫入示範的題目清單與試卷：%1").arg(error.text());
    }
    return std::nullopt;
}
} // namespace demopapers
