#pragma once

#include "core/WorkMode.h"
#include "grids/ColumnLayout.h"
#include "logic/monitor/CollectionRoom.h"
#include "store/SqlRows.h"

#include <QString>
#include <QStringList>

class ControlServer;
class Dialogs;
struct ExportTable;
class Settings;
struct SqlError;

// The rules of the collection window `frm_Score_Collection`, apart from its widgets: which table
// the collection set up fills and which of its columns the window shows (newest score first),
// who of the connected students has handed in, clearing the table after the teacher's Yes, and
// the workbook export of the whole table.
class ScoreCollection {
public:
    // `mode`: the work mode the setup chose; the window keeps collecting in it.
    ScoreCollection(const WorkMode& mode, const Settings& settings, Dialogs& dialogs);

    // The mode the control server runs in while this window runs it.
    const WorkMode& mode() const { return m_mode; }
    const QString& table() const { return m_table; }
    const QStringList& fields() const { return m_fields; }
    ColumnLayout::Grid grid() const { return m_grid; }
    // The caption of a shown field.
    QString caption(const QString& field) const;

    // The shown columns of every row of the table, the newest score first. Throws SqlError.
    SqlRows readScores() const;
    // The connected student PCs of `server`, split by whether they handed in. Throws SqlError.
    CollectionRoom readRoom(const ControlServer& server) const;
    // The PCs of the server's connected elements, as the student PC table knows them.
    static QList<CollectionRoom::Pc> connectedPcs(const ControlServer& server);
    // A refresh that could not read: written to the error log. The window keeps what it showed
    // and reads again at the next tick.
    void refreshFailed(const SqlError& error) const;

    // "清除目前收錄成績": asks, naming the number of rows, and clears the table on Yes. True
    // when rows were deleted.
    bool clear();
    static QString clearTitle() { return QStringLiteral("清除目前收錄成績"); }
    static QString clearQuestion(int rows);

    // "匯出成Excel": the rows given (as read by readScores) into a new workbook.
    bool exportWorkbook(const SqlRows& rows);
    ExportTable exportTable(const SqlRows& rows) const;

private:
    WorkMode m_mode;
    const Settings& m_settings;
    Dialogs& m_dialogs;
    QString m_table;
    QStringList m_fields;
    ColumnLayout::Grid m_grid = ColumnLayout::Grid::OaTest;
};
