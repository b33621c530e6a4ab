#pragma once

#include "logic/classes/RecordEditor.h"

#include <QWidget>

class AppContext;
class Dialogs;
class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;
class QToolBar;
class QWidget;

// The class window (frm_CreateClass) or the session window (frm_CreateTestNum), by the table
// description it is given. Everything it does is the editor's; it mirrors the editor's state.
class RecordTableWindow : public QWidget {
    Q_OBJECT
public:
    RecordTableWindow(const RecordTable& table, AppContext& context, Dialogs& dialogs,
                      QWidget* parent = nullptr);

    RecordEditor& editor() { return m_editor; }

    // Column captions come from the model; this hides the row-id column and sets the widths.
    void setgrid();

private:
    void buildToolbars();
    QWidget* buildEntryArea();
    void refresh();
    void focusField(RecordEditor::Field field);
    void closeWindow();

    RecordEditor m_editor;
    QToolBar* m_toolbar1 = nullptr;
    QToolBar* m_toolbar2 = nullptr;
    QWidget* m_entryArea = nullptr;
    QLineEdit* m_key = nullptr;
    QLineEdit* m_teacher = nullptr;
    QLineEdit* m_maxClass = nullptr;
    QRadioButton* m_shown = nullptr;
    QRadioButton* m_hidden = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_hint = nullptr;
};
