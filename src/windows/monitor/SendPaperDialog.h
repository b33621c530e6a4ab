#pragma once

#include "logic/monitor/DispatchPicker.h"

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The selection window of a dispatch (`frm_Keyin_Send_Paper`): a folder tree, the folder's
// files of the kind with tick boxes, and the dispatch list they are moved into.
class SendPaperDialog : public QDialog {
    Q_OBJECT
public:
    SendPaperDialog(const DispatchKind& kind, const QString& driveDir, QWidget* parent = nullptr);

    // The dispatch list: full paths in the order they were added.
    QStringList chosenFiles() const { return m_picker.chosen(); }
    const DispatchPicker& picker() const { return m_picker; }

    // Shows the folder (which must lie under the current root) as if the teacher had clicked it.
    void showFolder(const QString& folder);

private:
    void setRoot(const QString& root);
    void fillChildren(QTreeWidgetItem* item);
    void onFolderChosen(QTreeWidgetItem* item);
    void refreshLists();

    DispatchPicker m_picker;
    QComboBox* m_drives;
    QTreeWidget* m_folders;
    QListWidget* m_files;
    QListWidget* m_chosen;
    QPushButton* m_confirm;
};
