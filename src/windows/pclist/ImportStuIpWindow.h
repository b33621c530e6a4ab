#pragma once

#include "logic/pclist/StudentPcImport.h"

#include <QDialog>

class Dialogs;
class OfficeConsole;
class QLabel;

// frm_ImportStuIP ("匯入學生電腦清單"): the imported addresses (`LV2`), the state of the
// connection to each (`LV`) and the commands import, connect all and close. Everything it does
// is the import logic's. It is not modal: the states change while the teacher watches, and the
// connections end when it closes.
class ImportStuIpWindow : public QDialog {
    Q_OBJECT
public:
    ImportStuIpWindow(OfficeConsole& console, Dialogs& dialogs, const QString& startFolder,
                      QWidget* parent = nullptr);

    StudentPcImport& import() { return m_import; }

private:
    void showSummary();

    StudentPcImport m_import;
    QLabel* m_summary = nullptr;
};
