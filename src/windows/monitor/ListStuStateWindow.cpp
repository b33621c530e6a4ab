/*
 * Multi-select dialog for picking students and a deduction standard. The count label is taken from
 * the number of lines given. The deduction combo is filled from TeacherCommands::deductionValues.
 * The toggle button selects or clears every line. After accept, the caller reads chosenLines and
 * deduction; nothing here acts on the choice.
 */
#include "windows/monitor/ListStuStateWindow.h"

#include "logic/monitor/StudentListText.h"
#include "logic/monitor/TeacherCommands.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ListStuStateWindow::ListStuStateWindow(const QStringList& lines, QWidget* parent)
    : QDialog(parent), m_list(new QListWidget), m_count(new QLabel), m_deduction(new QComboBox),
      m_toggle(new QPushButton(selectAllText())) {
    setObjectName(QStringLiteral("frm_ListStu_State"));
    setWindowTitle(QStringLiteral("選擇學生"));

    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->addItems(lines);

    auto* countCaption = new QLabel(QStringLiteral("人數："));
    m_count->setObjectName(QStringLiteral("lblCount"));
    // Counts every line given, not the picked ones, and does not change as lines are picked.
    m_count->setText(StudentListText::connectedCount(static_cast<int>(lines.size())));
    auto* deductionCaption = new QLabel(QStringLiteral("扣分標準"));
    m_deduction->setObjectName(QStringLiteral("Combo1"));
    m_deduction->addItems(TeacherCommands::deductionValues());
    // Makes "0.5" current only if deductionValues contains it; otherwise the first value stays
    // current.
    m_deduction->setCurrentText(QStringLiteral("0.5"));
    // The buddy lets the label's mnemonic focus the combo.
    deductionCaption->setBuddy(m_deduction);

    m_toggle->setObjectName(QStringLiteral("cmdToggleAll"));
    connect(m_toggle, &QPushButton::clicked, this, &ListStuStateWindow::toggleAll);
    auto* ok = new QPushButton(QStringLiteral("確定"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* header = new QGridLayout;
    header->addWidget(countCaption, 0, 0);
    header->addWidget(m_count, 0, 1);
    header->addWidget(deductionCaption, 1, 0);
    header->addWidget(m_deduction, 1, 1, Qt::AlignLeft);
    header->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_toggle);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    resize(560, 420);
}

// Walks the rows in order, so the picked lines keep list order whatever order they were picked in.
QStringList ListStuStateWindow::chosenLines() const {
    QStringList chosen;
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->isSelected())
            chosen << m_list->item(row)->text();
    }
    return chosen;
}

QString ListStuStateWindow::deduction() const {
    return m_deduction->currentText();
}

// The state lives in the button's caption. Picks made by hand do not change it: after select all,
// unpicking one line still leaves "clear all" as the next action.
void ListStuStateWindow::toggleAll() {
    const bool selectAll = m_toggle->text() == selectAllText();
    if (selectAll)
        m_list->selectAll();
    else
        m_list->clearSelection();
    m_toggle->setText(selectAll ? clearAllText() : selectAllText());
}
