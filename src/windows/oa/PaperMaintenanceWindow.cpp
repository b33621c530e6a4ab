/*
 * Shows the paper maintenance screen. A PaperMaintenance object holds the papers, the current row,
 * the edit state and every detail box's text, and this widget only mirrors it. Grid row changes,
 * box edits and toolbar actions go to PaperMaintenance. Its changed signal runs refresh, which
 * copies captions, enabled and read-only states and box texts back. Every model reset resizes the
 * grid's columns, and the back action opens the composition window through the registry and closes
 * this one.
 */
#include "windows/oa/PaperMaintenanceWindow.h"

#include "logic/shell/WindowRegistry.h"
#include "windows/classes/EntryKeyFilter.h"
#include "windows/oa/FrameCentring.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPalette>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
void showText(QLineEdit* field, const QString& text) {
    // Only a real difference is written back, so the cursor stays where the teacher types.
    if (field->text() != text)
        field->setText(text);
}
} // namespace

PaperMaintenanceWindow::PaperMaintenanceWindow(WindowRegistry& registry, Dialogs& dialogs,
                                               QWidget* parent)
    : QWidget(parent), m_maintenance(dialogs, this), m_registry(registry) {
    setObjectName(QStringLiteral("frm_OA_GRP_Detial"));
    setWindowTitle(QStringLiteral("組題資料庫"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const auto button = [this, bar](int number, QStyle::StandardPixmap icon, const QString& text) {
        QAction* action = bar->addAction(style()->standardIcon(icon), text);
        action->setObjectName(QStringLiteral("Toolbar1_%1").arg(number));
        return action;
    };
    // Actions are numbered Toolbar1_1 to Toolbar1_4 in the order they are made.
    m_edit = button(1, QStyle::SP_FileDialogDetailedView, QStringLiteral("修  改"));
    m_delete = button(2, QStyle::SP_TrashIcon, QStringLiteral("刪  除"));
    m_save = button(3, QStyle::SP_DialogSaveButton, QStringLiteral("儲存修改"));
    QAction* back = button(4, QStyle::SP_ArrowBack, QStringLiteral("回組題系統"));
    connect(m_edit, &QAction::triggered, this, [this] {
        // After the toggle, focus moves to the caption box only when editing has just started.
        m_maintenance.toggleEdit();
        if (m_maintenance.isEditing()) {
            m_boxes.at(PaperMaintenance::kCaptionBox)->setFocus();
            m_boxes.at(PaperMaintenance::kCaptionBox)->selectAll();
        }
    });
    // Delete and save go straight to PaperMaintenance, and the window sees the outcome only
    // through changed and refresh.
    connect(m_delete, &QAction::triggered, &m_maintenance, &PaperMaintenance::remove);
    connect(m_save, &QAction::triggered, &m_maintenance, &PaperMaintenance::save);
    connect(back, &QAction::triggered, this, &PaperMaintenanceWindow::backToComposition);

    auto* note = new QLabel(QStringLiteral("*系統僅提供修改「試題編號」與「配分」"), this);
    note->setObjectName(QStringLiteral("Label1"));

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("TDBGrid1"));
    m_grid->setModel(m_maintenance.model());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are the font height plus 8 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    // The questions column takes any width left over.
    m_grid->horizontalHeader()->setSectionResizeMode(PaperListModel::Questions,
                                                     QHeaderView::Stretch);
    // Each reload of the list resizes the columns to the new contents.
    connect(m_maintenance.model(), &QAbstractItemModel::modelReset, this,
            &PaperMaintenanceWindow::fitColumns);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid index, as when the selection is cleared, is ignored, so
                // PaperMaintenance keeps its row.
                if (current.isValid())
                    m_maintenance.select(current.row());
            });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(note);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buildDetails());

    // Connected before load, so any change that load announces already reaches refresh. The
    // explicit fitColumns and refresh after it cover the first display either way.
    connect(&m_maintenance, &PaperMaintenance::changed, this, &PaperMaintenanceWindow::refresh);
    m_maintenance.load();
    fitColumns();
    refresh();
    resize(900, 640);
}

QWidget* PaperMaintenanceWindow::buildDetails() {
    auto* frame = new QGroupBox(QStringLiteral("試題內容"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    // The boxes are made in index order, so m_boxes.at(i) is PaperMaintenance's box i, and the
    // names run from Text1_1 upward.
    for (int box = 0; box < PaperMaintenance::kBoxes; ++box) {
        auto* field = new QLineEdit(frame);
        field->setObjectName(QStringLiteral("Text1_%1").arg(box + 1));
        // Every box from kFirstScoreBox on is a score box: right-aligned, four digits wide, with
        // each key checked by acceptsScoreKey.
        if (box >= PaperMaintenance::kFirstScoreBox) {
            field->setAlignment(Qt::AlignRight);
            field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000")) +
                                 16);
            field->installEventFilter(
                new EntryKeyFilter(&PaperMaintenance::acceptsScoreKey, field));
        }
        // textEdited fires only for typing, not for setText, so refresh writing a box back does
        // not send the text to setBox again.
        connect(field, &QLineEdit::textEdited, this,
                [this, box](const QString& text) { m_maintenance.setBox(box, text); });
        m_boxes << field;
    }
    // The caption, kind and date boxes get room for a date-and-time string plus padding.
    const int wide =
        m_boxes.first()->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00 00:00:00")) +
        16;
    m_boxes.at(PaperMaintenance::kCaptionBox)->setMinimumWidth(wide);
    m_boxes.at(PaperMaintenance::kKindBox)->setMinimumWidth(wide);
    m_boxes.at(PaperMaintenance::kDateBox)->setMinimumWidth(wide);

    auto* grid = new QGridLayout(frame);
    const auto label = [frame](const QString& text) {
        return new QLabel(text, frame);
    };
    grid->addWidget(label(QStringLiteral("試題編號")), 0, 0, Qt::AlignRight);
    grid->addWidget(m_boxes.at(PaperMaintenance::kCaptionBox), 0, 1);
    grid->addWidget(label(QStringLiteral("軟體別")), 1, 0, Qt::AlignRight);
    grid->addWidget(m_boxes.at(PaperMaintenance::kKindBox), 1, 1);
    grid->addWidget(label(QStringLiteral("組題日期")), 2, 0, Qt::AlignRight);
    grid->addWidget(m_boxes.at(PaperMaintenance::kDateBox), 2, 1);
    // Question k and its score share row k on the right, while caption, kind and date take rows 0
    // to 2 on the left.
    for (int k = 0; k < PaperMaintenance::kPositions; ++k) {
        grid->addWidget(label(QStringLiteral("第%1題").arg(k + 1)), k, 3, Qt::AlignRight);
        grid->addWidget(m_boxes.at(PaperMaintenance::kFirstQuestionBox + k), k, 4);
        grid->addWidget(label(QStringLiteral("配分")), k, 5, Qt::AlignRight);
        grid->addWidget(m_boxes.at(PaperMaintenance::kFirstScoreBox + k), k, 6);
    }
    // Column 2 is an empty gap between the two halves. The stretching row below the last question
    // keeps the rows packed at the top.
    grid->setColumnMinimumWidth(2, 16);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(PaperMaintenance::kPositions, 1);
    return frame;
}

void PaperMaintenanceWindow::fitColumns() {
    m_grid->resizeColumnsToContents();
    const QHeaderView* header = m_grid->horizontalHeader();
    for (int column = 0; column < PaperListModel::ColumnCount; ++column) {
        const QString caption = m_grid->model()->headerData(column, Qt::Horizontal).toString();
        // Each column is widened, never narrowed, to fit its header caption plus 24 pixels.
        const int need = header->fontMetrics().horizontalAdvance(caption) + 24;
        if (m_grid->columnWidth(column) < need)
            m_grid->setColumnWidth(column, need);
    }
}

void PaperMaintenanceWindow::refresh() {
    const bool editing = m_maintenance.isEditing();
    m_edit->setText(m_maintenance.editCaption());
    m_edit->setEnabled(m_maintenance.canEdit());
    m_delete->setEnabled(m_maintenance.canDelete());
    m_save->setEnabled(m_maintenance.canSave());
    // The grid is disabled while editing, so the current paper cannot change under the edit.
    m_grid->setEnabled(!editing);
    for (int box = 0; box < PaperMaintenance::kBoxes; ++box) {
        QLineEdit* field = m_boxes.at(box);
        const bool locked = !m_maintenance.isBoxEditable(box);
        field->setReadOnly(locked);
        // A locked box looks like the window behind it, so the boxes open to typing stand out.
        QPalette look = palette();
        if (locked)
            look.setColor(QPalette::Base, look.color(QPalette::Window));
        field->setPalette(look);
        // showText leaves a box alone when it already holds the same text, so its cursor is not
        // moved.
        showText(field, m_maintenance.boxes().at(box));
    }
    const int row = m_maintenance.currentRow();
    // The row is selected only when the view differs, because selecting fires currentRowChanged,
    // which calls select again.
    if (row >= 0 && m_grid->currentIndex().row() != row)
        m_grid->selectRow(row);
}

void PaperMaintenanceWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // m_centred limits the centring and the connection to the first show, so refreshPapers is
    // connected only once.
    if (!m_centred) {
        m_centred = true;
        // Deferred to the next pass of the event loop, so the show has finished before the
        // sub-window is moved.
        QTimer::singleShot(0, this, [this] { centreInFrame(this); });
        // The frame raises this window again rather than open a second one: it shows the papers
        // composed since.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            connect(frame, &QMdiSubWindow::aboutToActivate, &m_maintenance,
                    &PaperMaintenance::refreshPapers);
    }
}

void PaperMaintenanceWindow::backToComposition() {
    // The opener is called only when the registry has one set.
    if (m_registry.open)
        m_registry.open(QStringLiteral("oa-compose"));
    // Inside the main frame the window sits in a sub-window, which is what has to close.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}
