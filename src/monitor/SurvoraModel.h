#pragma once

#include <QSet>
#include <QSqlQueryModel>

// The student PC list ("select * from survora order by TestNum") for the monitoring grids, with
// readable captions. True/false columns show "○" / "Ｘ"; the selection mark is a check box.
class SurvoraModel : public QSqlQueryModel {
    Q_OBJECT
public:
    explicit SurvoraModel(QObject* parent = nullptr);

    // Runs the query again on the shared connection.
    void refresh();
    // Suggested width of a column in pixels.
    static int columnWidth(const QString& column);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QSet<int> m_truthColumns;
    QSet<int> m_centeredColumns;
    int m_selectedColumn = -1;
};
