#pragma once

#include "logic/oa/PaperMaintenance.h"

#include <QList>
#include <QWidget>

class Dialogs;
class QAction;
class QLineEdit;
class QTableView;
class WindowRegistry;

// frm_OA_GRP_Detial ("組題資料庫"): the composed papers, the details of the current one, and
// correcting or deleting it. Everything it does is the maintenance logic's; it mirrors its state.
class PaperMaintenanceWindow : public QWidget {
    Q_OBJECT
public:
    PaperMaintenanceWindow(WindowRegistry& registry, Dialogs& dialogs, QWidget* parent = nullptr);

    PaperMaintenance& maintenance() { return m_maintenance; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildDetails();
    // Each column as wide as its contents and its caption; the questions take the rest.
    void fitColumns();
    void refresh();
    void backToComposition();

    PaperMaintenance m_maintenance;
    WindowRegistry& m_registry;
    QAction* m_edit = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_save = nullptr;
    QTableView* m_grid = nullptr;
    QList<QLineEdit*> m_boxes;
    bool m_centred = false;
};
