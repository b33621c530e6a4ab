/*
 * Keeps the dispatch window's paper grid in step with the stored compositions. Each command
 * changes the kind, the sort or one paper's mark, then read() fetches that kind's rows again
 * through ComposedPapers and emits changed(). Database errors are shown to the teacher and never
 * thrown on.
 */
#include "logic/oa/OaPaperChoice.h"

#include "core/Dialogs.h"
#include "logic/oa/ComposedPapers.h"
#include "store/SqlError.h"

OaPaperChoice::OaPaperChoice(Dialogs& dialogs, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_model(this) {}

void OaPaperChoice::chooseKind(const QString& kind) {
    m_kind = kind;
    m_sortField.clear();
    // A new kind starts unsorted, and every mark is cleared before its rows are read.
    m_descending = false;
    try {
        ComposedPapers::clearSelection();
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("組題資料無法更新：%1").arg(error.text()));
    }
    // The empty-kind notice is only given when the read succeeded, so a failed read is not
    // followed by a second message.
    if (read() && m_model.rowCount() == 0)
        m_dialogs.information(
            QStringLiteral("找不到 %1 的組卷資料，或尚未進行該科的組卷作業").arg(kind));
}

void OaPaperChoice::clickCell(int row, int column) {
    if (row < 0 || row >= m_model.rowCount() || column != m_model.selectedColumn())
        return;
    try {
        ComposedPapers::setSelected(m_model.rowId(row), !m_model.isSelected(row));
    } catch (const SqlError& error) {
        m_dialogs.critical(QStringLiteral("組題資料無法更新：%1").arg(error.text()));
    }
    read();
}

void OaPaperChoice::sortBy(int column) {
    const QString field = m_model.fieldName(column);
    if (field.isEmpty())
        return;
    // A new field sorts ascending; a repeat click on the same field toggles, e.g. ascending,
    // descending, ascending.
    m_descending = field == m_sortField && !m_descending;
    m_sortField = field;
    read();
}

void OaPaperChoice::refresh() {
    if (!m_kind.isEmpty())
        read();
}

bool OaPaperChoice::read() {
    bool ok = true;
    try {
        m_model.setRows(ComposedPapers::ofKind(m_kind, m_sortField, m_descending));
    } catch (const SqlError& error) {
        m_model.clearRows();
        m_dialogs.critical(QStringLiteral("組題資料無法讀取：%1").arg(error.text()));
        ok = false;
    }
    emit changed();
    return ok;
}
