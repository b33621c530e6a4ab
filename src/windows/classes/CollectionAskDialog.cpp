/*
 * Asks which score kind to collect and for which class or session, using a CollectionSetup for
 * every caption, every enabled state and the final check. The widgets are built first and the
 * setup is loaded last; if loading fails, m_ready stays false and exec() and open() end as
 * rejected without showing anything. Confirming hands the checked subject and the chosen list text
 * to the setup, and only if it accepts does the dialog open "score-collection" and close.
 * Cancelling closes the dialog and opens "monitor" instead.
 */
#include "windows/classes/CollectionAskDialog.h"

#include "core/TypingSubjects.h"
#include "logic/shell/WindowRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CollectionAskDialog::CollectionAskDialog(AppContext& context, Dialogs& dialogs,
                                         WindowRegistry& registry, QWidget* parent)
    : QDialog(parent), m_setup(context, dialogs), m_registry(registry) {
    setObjectName(QStringLiteral("frm_CollectionAsk"));
    setWindowTitle(QStringLiteral("請問您要收錄何種成績"));

    m_subjectFrame = new QGroupBox(QStringLiteral("請選擇成績類型"), this);
    m_subjectFrame->setObjectName(QStringLiteral("fraMode"));
    m_subjects = new QButtonGroup(this);
    m_subjects->setObjectName(QStringLiteral("Opt_Mode"));
    auto* subjectGrid = new QGridLayout(m_subjectFrame);
    const QList<TypingSubjects::Option>& options = TypingSubjects::options();
    // The subjects are laid out two per row, in order, so option 3 goes to row 1, column 1 and
    // option 4 to row 2, column 0. Each button's id is its index in the options list, so
    // checkedId() is that index.
    for (int index = 0; index < options.size(); ++index) {
        auto* option = new QRadioButton(options.at(index).caption, m_subjectFrame);
        option->setObjectName(QStringLiteral("Opt_Mode_%1").arg(index));
        option->setEnabled(m_setup.subjectEnabled(index));
        m_subjects->addButton(option, index);
        subjectGrid->addWidget(option, index / 2, index % 2);
    }
    // The first subject starts checked, whether or not the setup enabled it.
    m_subjects->button(0)->setChecked(true);

    auto* listFrame = new QGroupBox(m_setup.listCaption(), this);
    listFrame->setObjectName(QStringLiteral("fraClass"));
    m_list = new QComboBox(listFrame);
    m_list->setObjectName(QStringLiteral("Combo1"));
    m_list->setMinimumContentsLength(12);
    auto* listLayout = new QVBoxLayout(listFrame);
    listLayout->addWidget(m_list);

    auto* offline = new QCheckBox(QStringLiteral("離線覆核"), this);
    offline->setObjectName(QStringLiteral("Check1"));

    auto* ok = new QPushButton(QStringLiteral("確定"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("Command2"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(offline);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_subjectFrame);
    layout->addWidget(listFrame);
    layout->addLayout(buttons);
    // Office collections have no subject: the rest moves up and the dialog shrinks.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_subjectFrame->setVisible(m_setup.subjectsShown());

    connect(ok, &QPushButton::clicked, this, &CollectionAskDialog::confirm);
    connect(cancelButton, &QPushButton::clicked, this, &CollectionAskDialog::cancel);

    // The items are read only after load(). Setting the index to -1 leaves nothing chosen, so
    // currentText() stays empty until the teacher picks an entry.
    m_ready = m_setup.load();
    m_list->addItems(m_setup.items());
    m_list->setCurrentIndex(-1);
}

int CollectionAskDialog::exec() {
    // When there is nothing to offer, the dialog never appears and the caller gets Rejected
    // straight away.
    return m_ready ? QDialog::exec() : QDialog::Rejected;
}

void CollectionAskDialog::open() {
    if (m_ready)
        QDialog::open();
    else
        done(QDialog::Rejected);
}

void CollectionAskDialog::confirm() {
    // When subjects are hidden, as for office collections, -1 is passed instead of the checked id.
    const int subject = m_setup.subjectsShown() ? m_subjects->checkedId() : -1;
    // If the setup refuses, the dialog stays open so the teacher can change the choice.
    if (!m_setup.accept(subject, m_list->currentText()))
        return;
    openWindow(QStringLiteral("score-collection"));
    accept();
}

void CollectionAskDialog::cancel() {
    // The dialog is rejected before the monitor window is opened.
    reject();
    openWindow(QStringLiteral("monitor"));
}

void CollectionAskDialog::openWindow(const QString& name) {
    // The registry's open callback may be empty; if it is, nothing opens.
    if (m_registry.open)
        m_registry.open(name);
}
