/*
 * Holds the composition window's working paper: questions move between the chosen kind's catalogue
 * list and the paper, six score boxes are typed into and totalled, and compose() checks through
 * paperrules before storing through ComposedPapers. Each command updates the lists, recounts with
 * CountScore() and emits changed(). After a stored paper or an import the catalogue is read again.
 */
#include "logic/oa/PaperComposer.h"

#include "core/Dialogs.h"
#include "logic/classes/EntryKeys.h"
#include "logic/oa/CatalogueFiles.h"
#include "logic/oa/ComposedPapers.h"
#include "logic/oa/PaperRules.h"
#include "logic/oa/QuestionCatalogue.h"
#include "store/SqlError.h"

#include <algorithm>
#include <limits>

namespace {
// Sorts, drops duplicates and drops rows outside 0..size-1, so the later index use stays in range;
// e.g. {3, 1, 3, 9} with size 5 gives {1, 3}.
QList<int> ascendingUnique(QList<int> rows, qsizetype size) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [size](int row) { return row < 0 || row >= size; }),
               rows.end());
    return rows;
}

// Moves the entries at `rows` (ascending) from `from` to the end of `to`, in that order.
void moveEntries(const QList<int>& rows, QStringList& from, QStringList& to) {
    for (const int row : rows)
        to << from.at(row);
    // Removal runs from the highest row down, so a removal does not shift the rows still to be
    // removed.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        from.removeAt(*row);
}
} // namespace

PaperComposer::PaperComposer(Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_kind(&PaperKind::all().first()),
      m_scores(kScoreBoxes, QStringLiteral("0")),
      m_clock([] { return QDateTime::currentDateTime(); }) {}

void PaperComposer::open() {
    // Opening switches to Access, reads its catalogue and sets the number to its prefix; the paper
    // and scores are not reset here.
    m_kind = PaperKind::find(QStringLiteral("Access"));
    GetAPDetial(m_kind->name);
    m_paperNumber = m_kind->prefix;
    showBoxesForKind();
    emit changed();
}

bool PaperComposer::isScoreBoxShown(int box) const {
    // Boxes 0-3 are always shown and negative boxes never; box 4 follows m_show5, box 5 follows
    // m_show6.
    if (box < 4)
        return box >= 0;
    const bool shown = box == 4 ? m_show5 : box == 5 && m_show6;
    // A box the kind never uses stays hidden, whatever the paper's size.
    return shown && box < m_kind->maxQuestions;
}

QString PaperComposer::totalCaption() const {
    if (!m_counted)
        return QStringLiteral("應配分數／已配分數  100／0");
    return QStringLiteral("應配分數／已配分數    100／%1").arg(m_total);
}

void PaperComposer::GetAPDetial(const QString& prefix) {
    // Cleared first, so a failed read leaves the list empty rather than showing the previous
    // kind's entries.
    m_source.clear();
    try {
        m_source = QuestionCatalogue::entries(prefix);
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("題目清單無法讀取：%1").arg(error.text()),
                           QStringLiteral("錯誤"));
        return;
    }
    if (m_source.isEmpty())
        m_dialogs.critical(QStringLiteral("找不到 %1 的相關題號資料").arg(prefix),
                           QStringLiteral("錯誤"));
}

void PaperComposer::CountScore() {
    qint64 sum = 0;
    for (int box = 0; box < kScoreBoxes; ++box) {
        // E.g. Excel (limit 5) with scores 40,30,30,0,0,50 counts boxes 0-4 only, giving 100.
        if (box < m_kind->maxQuestions && isScoreBoxShown(box))
            sum += paperrules::scoreValue(m_scores.at(box));
    }
    // The sum is capped at the int maximum; scoreValue also caps each box, so six large boxes
    // cannot overflow the qint64.
    m_total = static_cast<int>(std::min<qint64>(sum, std::numeric_limits<int>::max()));
    m_counted = true;
}

void PaperComposer::chooseKind(const PaperKind& kind) {
    // The catalogue is read before the kind changes, and the paper is then emptied, so no question
    // of the old kind is kept.
    m_paperNumber.clear();
    GetAPDetial(kind.name);
    m_kind = &kind;
    m_paperNumber = kind.prefix;
    showBoxesForKind();
    resetPaper();
    emit changed();
}

void PaperComposer::showBoxesForKind() {
    // E.g. Excel shows box 5 only, Word both, Access and PowerPoint neither.
    m_show5 = m_kind->maxQuestions >= 5;
    m_show6 = m_kind->maxQuestions >= 6;
}

void PaperComposer::resetPaper() {
    m_paper.clear();
    m_scores.fill(QStringLiteral("0"));
    CountScore();
}

void PaperComposer::moveIn(const QList<int>& sourceRows) {
    // A full paper refuses with the kind's limit message before anything moves.
    if (m_paper.size() >= m_kind->maxQuestions) {
        m_dialogs.warning(m_kind->limitMessage, paperrules::compositionTitle());
        return;
    }
    if (m_source.isEmpty())
        return;
    // The limit is checked once, before the move: a larger choice is moved whole and refused
    // when the paper is composed.
    moveEntries(ascendingUnique(sourceRows, m_source.size()), m_source, m_paper);
    // Box 5 appears at five questions and box 6 from six; isScoreBoxShown still hides a box past
    // the kind's limit.
    if (m_paper.size() == 5)
        m_show5 = true;
    if (m_paper.size() >= 6)
        m_show5 = m_show6 = true;
    CountScore();
    emit changed();
}

void PaperComposer::moveOut(const QList<int>& paperRows) {
    if (m_paper.isEmpty())
        return;
    moveEntries(ascendingUnique(paperRows, m_paper.size()), m_paper, m_source);
    // Below five questions both extra boxes hide, at exactly five only box 6; their scores stay
    // stored but no longer count.
    if (m_paper.size() < 5)
        m_show5 = m_show6 = false;
    else if (m_paper.size() == 5)
        m_show6 = false;
    CountScore();
    emit changed();
}

void PaperComposer::setScore(int box, const QString& text) {
    if (box < 0 || box >= kScoreBoxes)
        return;
    m_scores[box] = entrykeys::digitsOf(text);
    CountScore();
    emit changed();
}

void PaperComposer::setPaperNumber(const QString& text) {
    m_paperNumber = text;
}

bool PaperComposer::acceptsScoreKey(int key, const QString& text) {
    return key != Qt::Key_Return && key != Qt::Key_Enter && entrykeys::digitFieldAccepts(key, text);
}

void PaperComposer::paperNumberKey(int key, const QString& text) {
    // Backspace and Enter never warn; other keys are judged by the printable characters they
    // produced. The text itself is not changed here.
    if (key == Qt::Key_Backspace || key == Qt::Key_Return || key == Qt::Key_Enter)
        return;
    for (const QChar c : text) {
        if (!c.isPrint())
            continue;
        const bool letterOrDigit = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                                   (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                                   (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!letterOrDigit) {
            m_dialogs.warning(QStringLiteral("請輸入數字或英文字母"),
                              paperrules::compositionTitle());
            return;
        }
    }
}

bool PaperComposer::compose() {
    const int questions = static_cast<int>(m_paper.size());
    if (const auto refusal =
            paperrules::checkComposition(*m_kind, questions, m_paperNumber, m_scores)) {
        m_dialogs.warning(refusal->text, refusal->title);
        return false;
    }
    const QString number = m_paperNumber;
    try {
        // A missing table is fatal to this compose; a number already stored is refused, with the
        // number in the title.
        if (!ComposedPapers::tableExists()) {
            m_dialogs.critical(QStringLiteral("找不到組題資料表"), QStringLiteral("嚴重錯誤"));
            return false;
        }
        if (ComposedPapers::hasCaption(number)) {
            m_dialogs.warning(QStringLiteral("資料庫中已有相同題號存在，請重新命名題號"),
                              number + QStringLiteral("題號已存在"));
            return false;
        }
        // Only as many scores as there are questions are stored; e.g. three questions store boxes
        // 0-2 of the six.
        ComposedPapers::add(number, m_kind->name, m_paper, m_scores.mid(0, questions), m_clock());
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("試卷無法儲存：%1").arg(error.text()),
                           paperrules::compositionTitle());
        return false;
    }
    m_dialogs.information(QStringLiteral("組卷成功"), paperrules::compositionTitle());
    // The catalogue is read again and the paper emptied, so its questions are offered again, and
    // the number returns to the kind's prefix.
    GetAPDetial(m_kind->name);
    resetPaper();
    m_paperNumber = m_kind->prefix;
    emit changed();
    return true;
}

void PaperComposer::importCatalogue() {
    const QString path =
        m_dialogs.openFileName(QStringLiteral("匯入題目清單"), QString(),
                               QStringLiteral("題目清單 (*.csv *.CSV);;所有檔案 (*)"));
    if (path.isEmpty())
        return;
    const CatalogueFiles::Outcome outcome = CatalogueFiles::importFile(path);
    switch (outcome.status) {
    case CatalogueFiles::Outcome::Status::Done:
        m_dialogs.information(outcome.message);
        break;
    case CatalogueFiles::Outcome::Status::Refused:
        m_dialogs.warning(outcome.message);
        return;
    case CatalogueFiles::Outcome::Status::Failed:
        m_dialogs.critical(outcome.message);
        return;
    }
    GetAPDetial(m_kind->name);
    // What the paper already holds is not offered twice.
    for (const QString& entry : std::as_const(m_paper))
        m_source.removeOne(entry);
    emit changed();
}
