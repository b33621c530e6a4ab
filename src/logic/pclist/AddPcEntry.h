#pragma once

#include "records/StudentPcTable.h"

#include <QString>

class Dialogs;

// The add-PC dialog (`frm_Keyin_Send_AddPC`, "新增學生電腦"): one student PC entered by name and
// address into the monitoring window's student PC table. The abandoned flag tells the caller
// afterwards whether a row was added: it is set unless the entry was stored.
class AddPcEntry {
public:
    enum class Step { Stay, Close };

    explicit AddPcEntry(Dialogs& dialogs);

    static QString title() { return QStringLiteral("新增學生電腦"); }

    // "確定" with the two fields.
    Step confirm(const QString& name, const QString& ip);
    bool abandoned() const { return m_abandoned; }

private:
    Dialogs& m_dialogs;
    StudentPcTable m_pcs;
    bool m_abandoned = true;
};
