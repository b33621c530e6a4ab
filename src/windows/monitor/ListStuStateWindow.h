#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The pick list `frm_ListStu_State`: the caller's lines in `List1` (any number may be picked), the
// count beside "人數：", the deduction standard in `Combo1` and the "全選" toggle. "確定" accepts
// the dialog: the caller then reads the picked lines and the deduction. Closed any other way, the
// dialog is rejected and nothing was chosen.
class ListStuStateWindow : public QDialog {
    Q_OBJECT
public:
    explicit ListStuStateWindow(const QStringList& lines, QWidget* parent = nullptr);

    // The picked lines, in list order.
    QStringList chosenLines() const;
    // The deduction standard shown in `Combo1`.
    QString deduction() const;

    static QString selectAllText() { return QStringLiteral("全選"); }
    static QString clearAllText() { return QStringLiteral("取消全選"); }

private:
    void toggleAll();

    QListWidget* m_list;
    QLabel* m_count;
    QComboBox* m_deduction;
    QPushButton* m_toggle;
};
