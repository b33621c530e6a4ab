/*
 * Builds a small form for one student PC's name and address and passes both to AddPcEntry on
 * confirm; the entry's answer decides whether the dialog stays open, is rejected or is accepted.
 */
#include "windows/pclist/AddPcDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AddPcDialog::AddPcDialog(Dialogs& dialogs, QWidget* parent) : QDialog(parent), m_entry(dialogs) {
    setObjectName(QStringLiteral("frm_Keyin_Send_AddPC"));
    setWindowTitle(AddPcEntry::title());

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text1"));
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("Text2"));
    m_address->setPlaceholderText(QStringLiteral("例如 192.168.1.21"));
    // Both boxes get twice the width of a full dotted address in the box's font, so a complete
    // address, and a name of similar length, fit without scrolling.
    const int width =
        m_address->fontMetrics().horizontalAdvance(QStringLiteral("000.000.000.000")) * 2;
    m_name->setMinimumWidth(width);
    m_address->setMinimumWidth(width);
    auto* fields = new QFormLayout;
    fields->setVerticalSpacing(8);
    fields->addRow(QStringLiteral("電腦名稱"), m_name);
    fields->addRow(QStringLiteral("電腦IP位址"), m_address);

    auto* ok = new QPushButton(QStringLiteral("確定"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    // Default button, so pressing Enter in either box confirms.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &AddPcDialog::confirm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);

    auto* hint = new QLabel(QStringLiteral("請輸入要加入監控清單的學生電腦名稱與 IP 位址。"), this);
    hint->setObjectName(QStringLiteral("Label1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(hint);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

void AddPcDialog::confirm() {
    // Stay returns without closing, with what was typed still in the boxes.
    if (m_entry.confirm(m_name->text(), m_address->text()) == AddPcEntry::Step::Stay)
        return;
    // Otherwise the dialog closes, and its result tells an abandoned entry (rejected) from one
    // that went through (accepted).
    if (m_entry.abandoned())
        reject();
    else
        accept();
}
