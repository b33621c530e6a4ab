/*
 * Hosts a RecordEditor and mirrors its state in a grid, an entry area and two toolbars. Toolbar
 * actions and field edits go to the editor. The editor answers through signals: changed triggers
 * refresh, which copies its state, entry, current row and hint into the widgets; focusRequested
 * moves the cursor to a field; and a reset of the editor's model reapplies the column setup. The
 * window holds no record data of its own.
 */
#include "windows/classes/RecordTableWindow.h"

#include "windows/classes/EntryKeyFilter.h"

#include <QAction>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Adds a toolbar action with a style icon and text, and gives it the object name passed in.
QAction* addButton(QToolBar* bar, const QString& name, QStyle::StandardPixmap icon,
                   const QString& text) {
    QAction* action = bar->addAction(bar->style()->standardIcon(icon), text);
    action->setObjectName(name);
    return action;
}

void showText(QLineEdit* field, const QString& text) {
    // Only a real difference is written back, so the cursor stays where the teacher types.
    if (field->text() != text)
        field->setText(text);
}
} // namespace

// m_editor is the first data member, so it exists before any widget below asks it for its table or
// model.
RecordTableWindow::RecordTableWindow(const RecordTable& table, AppContext& context,
                                     Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_editor(table, context, dialogs, this) {
    setObjectName(table.windowName);
    setWindowTitle(table.caption);
    // The window is deleted when it closes, and its editor goes with it.
    setAttribute(Qt::WA_DeleteOnClose);

    // Both toolbars must exist before the layouts below place them.
    buildToolbars();
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    m_grid->setModel(m_editor.model());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Records are never edited in the grid. The grid only selects a record, and all changes go
    // through the entry area.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each row is the font height plus 8 px tall, so a 16 px font gives 24 px rows.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->verticalHeader()->setMinimumWidth(24);

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("lblHint"));

    auto* editRow = new QHBoxLayout;
    editRow->addWidget(buildEntryArea(), 1);
    editRow->addWidget(m_toolbar2, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_toolbar1);
    layout->addLayout(editRow);
    layout->addWidget(m_hint);
    layout->addWidget(m_grid, 1);

    // An invalid current index, for example during a model reset, selects nothing in the editor.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_editor.select(current.row());
            });
    // After every reset of the model, the hidden column and the column widths are applied again.
    connect(m_editor.model(), &QAbstractItemModel::modelReset, this, &RecordTableWindow::setgrid);
    connect(&m_editor, &RecordEditor::changed, this, &RecordTableWindow::refresh);
    connect(&m_editor, &RecordEditor::focusRequested, this, &RecordTableWindow::focusField);

    // setgrid and refresh are called directly, so the window starts out correct even if load emits
    // neither modelReset nor changed.
    m_editor.load();
    setgrid();
    refresh();
    resize(620, 520);
}

void RecordTableWindow::buildToolbars() {
    m_toolbar1 = new QToolBar(this);
    m_toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The first toolbar's actions are enabled only while browsing; refresh turns them on and off.
    connect(addButton(m_toolbar1, QStringLiteral("Toolbar1_1"), QStyle::SP_FileIcon,
                      QStringLiteral("新增")),
            &QAction::triggered, &m_editor, &RecordEditor::add);
    connect(addButton(m_toolbar1, QStringLiteral("Toolbar1_2"), QStyle::SP_FileDialogDetailedView,
                      QStringLiteral("修改")),
            &QAction::triggered, &m_editor, &RecordEditor::edit);
    connect(addButton(m_toolbar1, QStringLiteral("Toolbar1_3"), QStyle::SP_TrashIcon,
                      QStringLiteral("刪除")),
            &QAction::triggered, &m_editor, &RecordEditor::remove);
    // Closing is handled by the window itself, not by the editor.
    connect(addButton(m_toolbar1, QStringLiteral("Toolbar1_4"), QStyle::SP_DialogCloseButton,
                      QStringLiteral("關閉")),
            &QAction::triggered, this, &RecordTableWindow::closeWindow);

    // The second toolbar holds save and cancel, which are enabled only while a record is being
    // entered.
    m_toolbar2 = new QToolBar(this);
    m_toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    m_toolbar2->setOrientation(Qt::Vertical);
    m_toolbar2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(addButton(m_toolbar2, QStringLiteral("Toolbar2_1"), QStyle::SP_DialogSaveButton,
                      QStringLiteral("儲存")),
            &QAction::triggered, &m_editor, &RecordEditor::save);
    connect(addButton(m_toolbar2, QStringLiteral("Toolbar2_2"), QStyle::SP_DialogCancelButton,
                      QStringLiteral("取消")),
            &QAction::triggered, &m_editor, &RecordEditor::cancel);
}

QWidget* RecordTableWindow::buildEntryArea() {
    const RecordTable& table = m_editor.table();
    auto* area = new QGroupBox(this);
    area->setObjectName(QStringLiteral("fraEntry"));
    m_entryArea = area;

    m_key = new QLineEdit(area);
    m_key->setObjectName(QStringLiteral("txtClass"));
    m_key->setMaxLength(table.keyMaxLength);
    m_teacher = new QLineEdit(area);
    m_teacher->setObjectName(QStringLiteral("txtTeacher"));
    m_maxClass = new QLineEdit(area);
    m_maxClass->setObjectName(QStringLiteral("MaxClass"));
    m_maxClass->setMaxLength(RecordEditor::kMaxClassLength);

    // Each filter is parented to its field, so it is deleted along with the field. Every key press
    // is first checked by the editor for that field.
    m_key->installEventFilter(new EntryKeyFilter(
        [this](int key, const QString& text) {
            return m_editor.acceptsKey(RecordEditor::Field::Key, key, text);
        },
        m_key));
    m_maxClass->installEventFilter(new EntryKeyFilter(
        [this](int key, const QString& text) {
            return m_editor.acceptsKey(RecordEditor::Field::MaxClass, key, text);
        },
        m_maxClass));
    // textEdited fires only on the teacher's typing and not on setText, so the text refresh writes
    // back is not sent to the editor again.
    connect(m_key, &QLineEdit::textEdited, &m_editor, &RecordEditor::setKey);
    connect(m_teacher, &QLineEdit::textEdited, &m_editor, &RecordEditor::setTeacher);
    connect(m_maxClass, &QLineEdit::textEdited, &m_editor, &RecordEditor::setMaxClass);

    m_shown = new QRadioButton(QStringLiteral("是"), area);
    m_shown->setObjectName(QStringLiteral("Option1_0"));
    m_hidden = new QRadioButton(QStringLiteral("否"), area);
    m_hidden->setObjectName(QStringLiteral("Option1_1"));
    // The ids follow the editor's convention of 0 for shown and 1 for hidden. idClicked fires only
    // on a click, so refresh's setChecked does not reach the editor.
    auto* options = new QButtonGroup(area);
    options->setObjectName(QStringLiteral("Option1"));
    options->addButton(m_shown, 0);
    options->addButton(m_hidden, 1);
    connect(options, &QButtonGroup::idClicked, this,
            [this](int id) { m_editor.setVisible(id == 0); });

    // The key and teacher fields are twelve "中" wide and the max-class field is a third of that;
    // with "中" at 14 px, that is 168 px and 56 px.
    const int fieldWidth = m_key->fontMetrics().horizontalAdvance(QStringLiteral("中")) * 12;
    m_key->setFixedWidth(fieldWidth);
    m_teacher->setFixedWidth(fieldWidth);
    m_maxClass->setFixedWidth(fieldWidth / 3);

    auto* maxClassLabel = new QLabel(QStringLiteral("最大梯次數："), area);
    auto* maxClassNote = new QLabel(QStringLiteral("(最大2位數)"), area);
    auto* optionRow = new QHBoxLayout;
    optionRow->addWidget(m_shown);
    optionRow->addWidget(m_hidden);
    optionRow->addStretch();
    auto* maxClassRow = new QHBoxLayout;
    maxClassRow->addWidget(m_maxClass);
    maxClassRow->addWidget(maxClassNote);
    maxClassRow->addStretch();

    auto* grid = new QGridLayout(area);
    grid->addWidget(new QLabel(table.keyLabel, area), 0, 0, Qt::AlignRight);
    grid->addWidget(m_key, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(table.teacherLabel, area), 1, 0, Qt::AlignRight);
    grid->addWidget(m_teacher, 1, 1, Qt::AlignLeft);
    grid->addWidget(maxClassLabel, 2, 0, Qt::AlignRight);
    grid->addLayout(maxClassRow, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("是否顯示於網路："), area), 3, 0, Qt::AlignRight);
    grid->addLayout(optionRow, 3, 1);
    // Column 1 takes the spare width, so the fixed-width fields stay left-aligned next to their
    // right-aligned labels.
    grid->setColumnStretch(1, 1);

    // The session window keeps the field, hidden and unused.
    maxClassLabel->setVisible(table.hasMaxClass);
    maxClassNote->setVisible(table.hasMaxClass);
    m_maxClass->setVisible(table.hasMaxClass);
    return area;
}

// A width of 0 twips hides a column; a positive width is converted to pixels. Columns with
// negative widths, and columns beyond the table's list, keep the view's settings.
void RecordTableWindow::setgrid() {
    const QList<RecordTable::GridColumn>& columns = m_editor.table().columns;
    for (int column = 0; column < columns.size(); ++column) {
        const int twips = columns.at(column).widthTwips;
        m_grid->setColumnHidden(column, twips == 0);
        if (twips > 0)
            m_grid->setColumnWidth(column, twipsToPixels(twips));
    }
}

// While browsing, the grid and the first toolbar are enabled and the entry area and second toolbar
// are disabled; while entering a record, it is the other way round.
void RecordTableWindow::refresh() {
    const bool browsing = m_editor.state() == RecordEditor::State::Browsing;
    m_grid->setEnabled(browsing);
    m_entryArea->setEnabled(!browsing);
    for (QAction* action : m_toolbar1->actions())
        action->setEnabled(browsing);
    for (QAction* action : m_toolbar2->actions())
        action->setEnabled(!browsing);

    const RecordEditor::Entry& entry = m_editor.entry();
    showText(m_key, entry.key);
    showText(m_teacher, entry.teacher);
    showText(m_maxClass, entry.maxClass);
    (entry.visible ? m_shown : m_hidden)->setChecked(true);

    const int row = m_editor.currentRow();
    // The grid's selection moves only when it differs from the editor's row, because selectRow
    // changes the current row and so calls select again. A row of -1 leaves the grid as it is.
    if (row >= 0 && m_grid->currentIndex().row() != row)
        m_grid->selectRow(row);
    // An empty table shows its own hint in place of the usual instruction.
    m_hint->setText(m_editor.model()->rowCount() == 0
                        ? m_editor.table().emptyHint
                        : QStringLiteral("※欲修改資料請在下表選取該筆記錄後，按下刪除、修改按鈕"));
}

void RecordTableWindow::focusField(RecordEditor::Field field) {
    // Any field other than the key or the teacher goes to the max-class field.
    QLineEdit* target = field == RecordEditor::Field::Key       ? m_key
                        : field == RecordEditor::Field::Teacher ? m_teacher
                                                                : m_maxClass;
    target->setFocus();
    // The whole text is selected, so the next keystroke replaces it.
    target->selectAll();
}

void RecordTableWindow::closeWindow() {
    // Inside the main frame the window sits in a sub-window, which is what has to close.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}
