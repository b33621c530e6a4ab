/*
 * Drives the maintenance window: reload() reads every composed paper into the model and picks the
 * current row, fillBoxes() copies that paper into fifteen boxes, and editing lets only the number
 * and the scores of filled positions change before save() checks and stores them. While editing,
 * selection, refresh and delete are ignored, so another paper cannot overwrite the boxes.
 */
#include "logic/oa/PaperMaintenance.h"

#include "core/Dialogs.h"
#include "logic/classes/EntryKeys.h"
#include "logic/oa/PaperComposer.h"
#include "logic/oa/PaperRules.h"
#include "store/SqlError.h"

PaperMaintenance::PaperMaintenance(Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_model(this), m_boxes(kBoxes) {}

void PaperMaintenance::load() {
    try {
        ComposedPapers::clearSelection();
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("組題資料無法讀取：%1").arg(error.text()));
    }
    m_editing = false;
    reload(0, 0);
}

void PaperMaintenance::reload(qint64 keepRowId, int fallbackRow) {
    QList<ComposedPapers::Paper> papers;
    try {
        papers = ComposedPapers::all();
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("組題資料無法讀取：%1").arg(error.text()));
    }
    m_model.setPapers(std::move(papers));
    // The kept id wins; when it is gone, the fallback row is clamped to the last row. E.g.
    // deleting row 4 of 5 papers leaves 4 rows and selects row 3; an empty list gives -1.
    int row = keepRowId != 0 ? m_model.rowOf(keepRowId) : -1;
    if (row < 0)
        row = std::min(fallbackRow, m_model.rowCount() - 1);
    m_currentRow = m_model.isEmpty() ? -1 : std::max(row, 0);
    fillBoxes();
    emit changed();
}

void PaperMaintenance::fillBoxes() {
    m_boxes.fill(QString());
    if (m_currentRow < 0)
        return;
    const ComposedPapers::Paper& paper = m_model.paper(m_currentRow);
    m_boxes[kCaptionBox] = paper.caption;
    m_boxes[kKindBox] = paper.kind;
    m_boxes[kDateBox] = paper.addDate;
    const QStringList questions = ComposedPapers::items(paper.fileNum);
    const QStringList scores = ComposedPapers::items(paper.score);
    // Positions past the question list stay empty; a question with no matching score shows an
    // empty score box.
    for (int k = 0; k < kPositions && k < questions.size(); ++k) {
        m_boxes[kFirstQuestionBox + k] = questions.at(k);
        m_boxes[kFirstScoreBox + k] = scores.value(k);
    }
}

int PaperMaintenance::questionCount() const {
    if (m_currentRow < 0)
        return 0;
    // Counted from the stored question list, capped at the six boxes.
    const qsizetype count = ComposedPapers::items(m_model.paper(m_currentRow).fileNum).size();
    return static_cast<int>(std::min<qsizetype>(count, kPositions));
}

void PaperMaintenance::refreshPapers() {
    if (m_editing)
        return;
    // The current paper is kept by id, so a paper inserted before it does not move the selection
    // to another paper.
    reload(m_currentRow >= 0 ? m_model.paper(m_currentRow).rowId : 0, m_currentRow);
}

void PaperMaintenance::select(int row) {
    if (m_editing || row < 0 || row >= m_model.rowCount() || row == m_currentRow)
        return;
    m_currentRow = row;
    fillBoxes();
    emit changed();
}

bool PaperMaintenance::isBoxEditable(int box) const {
    if (!m_editing)
        return false;
    if (box == kCaptionBox)
        return true;
    // E.g. a three-question paper makes boxes 9-11 editable; the kind, date and question boxes
    // never are.
    return box >= kFirstScoreBox && box < kFirstScoreBox + questionCount();
}

QString PaperMaintenance::editCaption() const {
    return m_editing ? QStringLiteral("取消修改") : QStringLiteral("修  改");
}

void PaperMaintenance::setBox(int box, const QString& text) {
    if (!isBoxEditable(box))
        return;
    m_boxes[box] = box == kCaptionBox ? text : entrykeys::digitsOf(text);
    emit changed();
}

bool PaperMaintenance::acceptsScoreKey(int key, const QString& text) {
    return PaperComposer::acceptsScoreKey(key, text);
}

void PaperMaintenance::toggleEdit() {
    if (m_currentRow < 0)
        return;
    if (!m_editing) {
        m_editing = true;
        emit changed();
        return;
    }
    m_editing = false;
    // Cancelling reads the papers again, which also puts the stored values back into the boxes.
    reload(m_model.paper(m_currentRow).rowId, m_currentRow);
}

bool PaperMaintenance::save() {
    if (!m_editing || m_currentRow < 0)
        return false;
    const int questions = questionCount();
    // The first questionCount score boxes; e.g. two questions take boxes 9 and 10.
    const QStringList scores = m_boxes.mid(kFirstScoreBox, questions);
    if (const auto refusal =
            paperrules::checkCorrection(m_boxes.at(kCaptionBox), questions, scores)) {
        m_dialogs.warning(refusal->text, refusal->title);
        return false;
    }
    const ComposedPapers::Paper paper = m_model.paper(m_currentRow);
    // A paper without questions has no scores to correct: its score text stays.
    const QString score = questions > 0 ? scores.join(QLatin1Char(',')) : paper.score;
    try {
        ComposedPapers::correct(paper.rowId, m_boxes.at(kCaptionBox), score);
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("修改無法儲存：%1").arg(error.text()));
        return false;
    }
    m_editing = false;
    reload(paper.rowId, m_currentRow);
    return true;
}

void PaperMaintenance::remove() {
    if (m_editing)
        return;
    // The question comes before the empty check, so with no paper the teacher confirms and is then
    // told there is nothing to delete.
    if (!m_dialogs.question(QStringLiteral("確定刪除此筆資料"), Dialogs::defaultTitle()))
        return;
    if (m_currentRow < 0) {
        m_dialogs.warning(QStringLiteral("無資料可供刪除"));
        return;
    }
    const int row = m_currentRow;
    try {
        ComposedPapers::remove(m_model.paper(row).rowId);
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("無法刪除：%1").arg(error.text()));
        return;
    }
    // No id is kept: the paper that took the deleted one's row, or the new last row, becomes
    // current.
    reload(0, row);
}
