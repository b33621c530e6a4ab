/*
 * Lays out the pending list and the connection states side by side above three commands, and wires
 * each command and both views straight to StudentPcImport's models and slots. The window keeps no
 * data of its own: both lists show the import's models. The summary line under the states is
 * rebuilt from the state model whenever that model reports changed data or a reset. The dialog
 * closes either from its own button or when the import asks for it through closeRequested.
 */
#include "windows/pclist/ImportStuIpWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

ImportStuIpWindow::ImportStuIpWindow(OfficeConsole& console, Dialogs& dialogs,
                                     const QString& startFolder, QWidget* parent)
    : QDialog(parent), m_import(console, dialogs, startFolder, this) {
    setObjectName(QStringLiteral("frm_ImportStuIP"));
    setWindowTitle(StudentPcImport::title());

    auto* pendingBox = new QGroupBox(QStringLiteral("待匯入清單"), this);
    pendingBox->setObjectName(QStringLiteral("Frame1"));
    auto* pending = new QListView(pendingBox);
    pending->setObjectName(QStringLiteral("LV2"));
    pending->setModel(m_import.pending());
    // Read-only view; its entries come from the import's model.
    pending->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* pendingLayout = new QVBoxLayout(pendingBox);
    pendingLayout->addWidget(pending);

    auto* statesBox = new QGroupBox(QStringLiteral("連線狀態"), this);
    statesBox->setObjectName(QStringLiteral("Frame2"));
    auto* states = new QTreeView(statesBox);
    states->setObjectName(QStringLiteral("LV"));
    states->setRootIsDecorated(false);
    states->setUniformRowHeights(true);
    states->setModel(m_import.states());
    states->header()->setStretchLastSection(true);
    // The address column starts 160 pixels wide, and the last column takes whatever width is left.
    states->header()->resizeSection(PcConnectionModel::Address, 160);
    m_summary = new QLabel(statesBox);
    m_summary->setObjectName(QStringLiteral("lblSummary"));
    auto* statesLayout = new QVBoxLayout(statesBox);
    statesLayout->addWidget(states);
    statesLayout->addWidget(m_summary);

    auto* lists = new QHBoxLayout;
    // Equal stretch factors give each list half the width.
    lists->addWidget(pendingBox, 1);
    lists->addWidget(statesBox, 1);

    auto* importButton = new QPushButton(QStringLiteral("清單匯入"), this);
    importButton->setObjectName(QStringLiteral("Command1"));
    auto* connectButton = new QPushButton(QStringLiteral("連線清單中所有的電腦"), this);
    connectButton->setObjectName(QStringLiteral("Command2"));
    auto* closeButton = new QPushButton(QStringLiteral("離開"), this);
    closeButton->setObjectName(QStringLiteral("Command3"));
    connect(importButton, &QPushButton::clicked, &m_import, &StudentPcImport::importList);
    connect(connectButton, &QPushButton::clicked, &m_import, &StudentPcImport::connectAll);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // Both routes end in QDialog::close, so a close asked for by the logic behaves like the "離開"
    // button.
    connect(&m_import, &StudentPcImport::closeRequested, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(importButton);
    buttons->addWidget(connectButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    // The lists take all extra height; the button row keeps its natural height.
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    connect(m_import.states(), &QAbstractItemModel::dataChanged, this,
            &ImportStuIpWindow::showSummary);
    connect(m_import.states(), &QAbstractItemModel::modelReset, this,
            &ImportStuIpWindow::showSummary);
    // Filled once here so the label is not blank before the model first signals.
    showSummary();
    resize(640, 420);
}

void ImportStuIpWindow::showSummary() {
    const PcConnectionModel* states = m_import.states();
    using State = PcConnectionModel::State;
    // The total row count, then the three state counts. For example, 10 rows with 6 Yes, 3 No and
    // 1 Connecting give "共 10 台：已連線 6 台，未連線 3 台，連線中 1 台".
    m_summary->setText(QStringLiteral("共 %1 台：已連線 %2 台，未連線 %3 台，連線中 %4 台")
                           .arg(states->rowCount())
                           .arg(states->count(State::Yes))
                           .arg(states->count(State::No))
                           .arg(states->count(State::Connecting)));
}
