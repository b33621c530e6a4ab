#pragma once

#include "logic/pclist/AddPcEntry.h"

#include <QDialog>

class QLineEdit;

// frm_Keyin_Send_AddPC ("新增學生電腦"): the name and address of one student PC. Accepted when
// the row was added to the student PC table; `abandoned()` says otherwise.
class AddPcDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddPcDialog(Dialogs& dialogs, QWidget* parent = nullptr);

    bool abandoned() const { return m_entry.abandoned(); }

private:
    void confirm();

    AddPcEntry m_entry;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
};
