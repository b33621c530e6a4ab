/*
 * Shows a list of composed papers as a six-column read-only table. setPapers replaces the whole
 * list inside a model reset, so views read everything again and no row-level signals are sent.
 */
#include "logic/oa/PaperListModel.h"

void PaperListModel::setPapers(QList<ComposedPapers::Paper> papers) {
    beginResetModel();
    m_papers = std::move(papers);
    endResetModel();
}

int PaperListModel::rowOf(qint64 rowId) const {
    // A linear search; a repeated id yields its first row.
    for (int row = 0; row < m_papers.size(); ++row) {
        if (m_papers.at(row).rowId == rowId)
            return row;
    }
    return -1;
}

int PaperListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_papers.size());
}

int PaperListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PaperListModel::data(const QModelIndex& index, int role) const {
    // Rows past the end and roles other than display and tooltip give an empty value; the tooltip
    // shows the same text as the cell.
    if (!index.isValid() || index.row() >= m_papers.size() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    const ComposedPapers::Paper& paper = m_papers.at(index.row());
    switch (index.column()) {
    case Caption:
        return paper.caption;
    case Kind:
        return paper.kind;
    case Questions:
        return paper.fileNum;
    case Numbers:
        return paper.fileNo;
    case Scores:
        return paper.score;
    case Date:
        return paper.addDate;
    default:
        return QVariant();
    }
}

QVariant PaperListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList captions = {
        QStringLiteral("試題編號"), QStringLiteral("軟體別"), QStringLiteral("題目"),
        QStringLiteral("題號"),     QStringLiteral("配分"),   QStringLiteral("組題日期"),
    };
    // A section outside the six captions gets an empty caption.
    return captions.value(section);
}
