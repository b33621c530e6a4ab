/*
 * Dialog for choosing files of one dispatch kind to send. A combo box of roots feeds a folder tree
 * whose sub-folders are read only when an item is first expanded. Choosing a folder sets it in the
 * DispatchPicker, and refreshLists rebuilds both tick lists from the picker's state. Tick changes
 * are written back to the picker, and the four move buttons call picker methods and then rebuild
 * the lists. The picker holds the state; the widgets only show it, and the confirm button is
 * enabled only while the send list is not empty.
 */
#include "windows/monitor/SendPaperDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// On tree items this holds the folder path. On list items it holds the key the picker knows: the
// file name on the left list and the full path on the right.
constexpr int kPathRole = Qt::UserRole;
// Marks a tree item whose sub-folders have already been read.
constexpr int kFilledRole = Qt::UserRole + 1;

QTreeWidgetItem* folderItem(const QString& path, const QString& text) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kPathRole, path);
    item->setToolTip(0, QDir::toNativeSeparators(path));
    // Expandable until its sub-folders have been read.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

// Builds a checkable list item carrying the picker's key, ticked as the picker says.
QListWidgetItem* tickItem(const QString& text, const QString& key, bool ticked) {
    auto* item = new QListWidgetItem(text);
    item->setData(kPathRole, key);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// Created without a parent; the layout that receives it gives it one.
QPushButton* moveButton(const QString& name, const QString& text, const QString& tip) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setToolTip(tip);
    return button;
}
} // namespace

SendPaperDialog::SendPaperDialog(const DispatchKind& kind, const QString& driveDir, QWidget* parent)
    : QDialog(parent), m_picker(kind), m_drives(new QComboBox), m_folders(new QTreeWidget),
      m_files(new QListWidget), m_chosen(new QListWidget) {
    setObjectName(QStringLiteral("frm_Keyin_Send_Paper"));
    setWindowTitle(QStringLiteral("派送") + kind.label);

    auto* folderFrame =
        new QGroupBox(QStringLiteral("一、指定") + kind.label + QStringLiteral("所在目錄"));
    folderFrame->setObjectName(QStringLiteral("Frame1"));
    m_drives->setObjectName(QStringLiteral("Drive1"));
    m_folders->setObjectName(QStringLiteral("Dir1"));
    m_folders->setHeaderHidden(true);
    m_folders->setMinimumWidth(240);
    // The cleaned paths are compared, so a drive folder that is also the home folder is listed
    // once.
    for (const QString& root : {driveDir, QDir::homePath(), QDir::rootPath()}) {
        const QString clean = QDir::cleanPath(root);
        // The combo box's signal is not connected yet, so adding the first item does not rebuild
        // the tree; setRoot is called explicitly below.
        if (m_drives->findData(clean) < 0)
            m_drives->addItem(QDir::toNativeSeparators(clean), clean);
    }
    auto* folderLayout = new QVBoxLayout(folderFrame);
    folderLayout->addWidget(m_drives);
    folderLayout->addWidget(m_folders, 1);

    auto* fileFrame = new QGroupBox(QStringLiteral("二、請勾選要派送的") + kind.label);
    fileFrame->setObjectName(QStringLiteral("Frame2"));
    auto* pattern = new QLabel(QStringLiteral("副檔名：") + kind.pattern);
    pattern->setObjectName(QStringLiteral("Label1"));
    m_files->setObjectName(QStringLiteral("File1"));
    m_chosen->setObjectName(QStringLiteral("List1"));
    QPushButton* addTicked = moveButton(QStringLiteral("Command1"), QStringLiteral("加入 >"),
                                        QStringLiteral("將勾選的檔案加入派送清單"));
    QPushButton* addAll = moveButton(QStringLiteral("Command2"), QStringLiteral("全部加入 >>"),
                                     QStringLiteral("將全部檔案加入派送清單"));
    QPushButton* removeTicked = moveButton(QStringLiteral("Command3"), QStringLiteral("< 移回"),
                                           QStringLiteral("將派送清單中勾選的檔案移回"));
    QPushButton* removeAll = moveButton(QStringLiteral("Command4"), QStringLiteral("<< 全部移回"),
                                        QStringLiteral("將派送清單的檔案全部移回"));
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {addTicked, addAll, removeTicked, removeAll})
        buttons->addWidget(button);
    buttons->addStretch();

    auto* filesColumn = new QVBoxLayout;
    filesColumn->addWidget(new QLabel(QStringLiteral("目錄中的檔案")));
    filesColumn->addWidget(m_files, 1);
    auto* chosenColumn = new QVBoxLayout;
    chosenColumn->addWidget(new QLabel(QStringLiteral("派送清單")));
    chosenColumn->addWidget(m_chosen, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(filesColumn, 1);
    lists->addLayout(buttons);
    lists->addLayout(chosenColumn, 1);
    auto* fileLayout = new QVBoxLayout(fileFrame);
    fileLayout->addWidget(pattern);
    fileLayout->addLayout(lists, 1);

    auto* box = new QDialogButtonBox;
    m_confirm = box->addButton(QStringLiteral("確定派送"), QDialogButtonBox::AcceptRole);
    m_confirm->setObjectName(QStringLiteral("cmdOK"));
    QPushButton* cancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* frames = new QHBoxLayout;
    frames->addWidget(folderFrame, 2);
    frames->addWidget(fileFrame, 5);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frames, 1);
    layout->addWidget(box);
    resize(860, 480);

    // Sub-folders are read lazily, on the first expansion of each item.
    connect(m_folders, &QTreeWidget::itemExpanded, this, &SendPaperDialog::fillChildren);
    // The previous item passed by the signal is not needed.
    connect(m_folders, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { onFolderChosen(current); });
    // Picking another root throws away the whole tree and starts again from that root.
    connect(m_drives, &QComboBox::currentIndexChanged, this,
            [this](int index) { setRoot(m_drives->itemData(index).toString()); });
    // Fires when the user ticks a file; refreshLists blocks it while it rebuilds, so rebuilding
    // does not send ticks back.
    connect(m_files, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        m_picker.setTicked(item->data(kPathRole).toString(), item->checkState() == Qt::Checked);
    });
    connect(m_chosen, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        m_picker.setChosenTicked(item->data(kPathRole).toString(),
                                 item->checkState() == Qt::Checked);
    });
    // Wraps a picker move method into a slot that runs it and then rebuilds both lists from the
    // picker.
    const auto moving = [this](void (DispatchPicker::*move)()) {
        return [this, move] {
            (m_picker.*move)();
            refreshLists();
        };
    };
    connect(addTicked, &QPushButton::clicked, this, moving(&DispatchPicker::addTicked));
    connect(addAll, &QPushButton::clicked, this, moving(&DispatchPicker::addAll));
    connect(removeTicked, &QPushButton::clicked, this, moving(&DispatchPicker::removeTicked));
    connect(removeAll, &QPushButton::clicked, this, moving(&DispatchPicker::removeAll));

    // The tree must hold its root before showFolder can walk down from it to the starting folder.
    setRoot(QDir::cleanPath(driveDir));
    showFolder(DispatchPicker::startFolder(kind, driveDir));
}

void SendPaperDialog::setRoot(const QString& root) {
    // Clearing can make the current item null, which onFolderChosen ignores.
    m_folders->clear();
    QTreeWidgetItem* top = folderItem(root, QDir::toNativeSeparators(root));
    m_folders->addTopLevelItem(top);
    // Expanding emits itemExpanded, so the root's sub-folders are read here.
    top->setExpanded(true);
    // Makes the root the picker's folder until another one is chosen.
    m_folders->setCurrentItem(top);
}

void SendPaperDialog::fillChildren(QTreeWidgetItem* item) {
    // Each folder is read at most once.
    if (item->data(0, kFilledRole).toBool())
        return;
    item->setData(0, kFilledRole, true);
    const QDir dir(item->data(0, kPathRole).toString());
    const QStringList subFolders =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : subFolders)
        item->addChild(folderItem(dir.filePath(name), name));
    if (subFolders.isEmpty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

void SendPaperDialog::showFolder(const QString& folder) {
    // Made absolute and cleaned so it compares equal to the cleaned paths stored on tree items.
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QTreeWidgetItem* item = m_folders->topLevelItem(0);
    // Walks down from the root, expanding each item so its children are read, until the target is
    // reached. If no child leads to the target, item becomes null and the selection is left as it
    // was.
    while (item) {
        const QString path = item->data(0, kPathRole).toString();
        if (path == target)
            break;
        item->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i) {
            const QString child = item->child(i)->data(0, kPathRole).toString();
            // The added slash keeps a folder such as /data/exam from matching a target inside
            // /data/exam2. For a root of /data and a target of /data/exam/2, the walk goes through
            // /data/exam and stops at /data/exam/2.
            if (target.startsWith(child + QLatin1Char('/')) || target == child)
                next = item->child(i);
        }
        item = next;
    }
    if (item)
        m_folders->setCurrentItem(item);
}

void SendPaperDialog::onFolderChosen(QTreeWidgetItem* item) {
    // A null item arrives when the tree is cleared.
    if (!item)
        return;
    m_picker.setFolder(item->data(0, kPathRole).toString());
    refreshLists();
}

void SendPaperDialog::refreshLists() {
    m_picker.refresh();
    // Signals are blocked so that adding items and setting their tick states does not echo back
    // into the picker through itemChanged.
    const QSignalBlocker filesBlocked(m_files);
    const QSignalBlocker chosenBlocked(m_chosen);
    m_files->clear();
    for (const QString& name : m_picker.files())
        m_files->addItem(tickItem(name, name, m_picker.isTicked(name)));
    m_chosen->clear();
    for (const QString& path : m_picker.chosen()) {
        QListWidgetItem* item =
            tickItem(QFileInfo(path).fileName(), path, m_picker.isChosenTicked(path));
        item->setToolTip(QDir::toNativeSeparators(path));
        m_chosen->addItem(item);
    }
    // Sending is offered only when at least one file is on the send list.
    m_confirm->setEnabled(!m_picker.chosen().isEmpty());
}
