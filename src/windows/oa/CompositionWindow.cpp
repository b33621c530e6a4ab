/*
 * Builds the paper-composition window and keeps it as a mirror of the PaperComposer it owns.
 * Widget actions forward to the composer, the menu commands or the window registry, and the
 * composer's changed signal drives refresh, which writes the composer's kind, source and paper
 * lists, score boxes, total and paper number back into the widgets. refresh writes texts and lists
 * only where they differ, so an edit in progress is not disturbed. Closing goes through
 * closeWindow, which closes the enclosing MDI sub-window when there is one.
 */
#include "windows/oa/CompositionWindow.h"

#include "logic/shell/WindowRegistry.h"
#include "windows/classes/EntryKeyFilter.h"
#include "windows/oa/FrameCentring.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Registry key of the dispatch console; dispatch closes this window only when that key is
// registered.
const QString kDispatchWindow = QStringLiteral("oa-dispatch");

QLabel* stepLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void showText(QLineEdit* field, const QString& text) {
    // Only a real difference is written back, so the cursor stays where the teacher types.
    if (field->text() != text)
        field->setText(text);
}

// Rebuilds only on a difference, so an unchanged list keeps its selection and scroll position; any
// difference, even in one entry, clears and refills the whole list and drops the selection.
void showEntries(QListWidget* list, const QStringList& entries) {
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        shown << list->item(row)->text();
    if (shown != entries) {
        list->clear();
        list->addItems(entries);
    }
}
} // namespace

CompositionWindow::CompositionWindow(AppContext& context, WindowRegistry& registry,
                                     Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), m_composer(dialogs, this), m_commands(context, registry, dialogs),
      m_registry(registry) {
    setObjectName(QStringLiteral("frm_OA_GRP"));
    setWindowTitle(QStringLiteral("ZRB2003CAI組題系統"));
    // The window is deleted once closed, and with it the composer and menu commands it holds as
    // members.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    buildMenus(layout);
    layout->addWidget(stepLabel(QStringLiteral("一、請選擇您要組題的科目"), this));
    layout->addWidget(buildKindBar());
    layout->addSpacing(6);
    layout->addWidget(stepLabel(QStringLiteral("二、請選擇組題題目"), this));
    layout->addWidget(buildListsAndScores(), 1);
    layout->addSpacing(6);
    layout->addWidget(stepLabel(QStringLiteral("三、設定試卷回次"), this));
    layout->addWidget(buildPaperNumberRow());

    // Connected before open so changes made while opening reach refresh; the refresh call after it
    // shows the first state even if open emits nothing.
    connect(&m_composer, &PaperComposer::changed, this, &CompositionWindow::refresh);
    m_composer.open();
    refresh();
    resize(920, 600);
}

void CompositionWindow::buildMenus(QVBoxLayout* layout) {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("mnuBar"));
    QMenu* next = bar->addMenu(QStringLiteral("下一步執行..."));
    next->setObjectName(QStringLiteral("mnu_Next"));
    next->menuAction()->setObjectName(QStringLiteral("mnu_Next"));
    // `command` may be any callable; with `this` as the context the connection ends when the
    // window is gone.
    const auto item = [this](QMenu* menu, const char* name, const QString& text, auto&& command) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, command);
    };
    item(next, "mnu_Mode_Test", QStringLiteral("測驗成績收集"),
         [this] { m_commands.oaCollection(true); });
    item(next, "mnu_Mode_Train", QStringLiteral("練習成績收集"),
         [this] { m_commands.oaCollection(false); });
    // Actions added straight to the menu bar run on a click without opening a menu.
    const auto barItem = [this, bar](const char* name, const QString& text, auto&& command) {
        QAction* action = bar->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, command);
    };
    barItem("mnu_CreateNewClass", QStringLiteral("開新班級"), [this] { m_commands.createClass(); });
    barItem("mnu_OA_Send", QStringLiteral("試卷派送"), [this] { dispatch(); });
    barItem("mnu_ViewDatabase", QStringLiteral("瀏覽組題資料庫"), [this] {
        // The registry's open callback is tested first, so while it is unset this item does
        // nothing.
        if (m_registry.open)
            m_registry.open(QStringLiteral("oa-papers"));
    });
    barItem("mnu_Exit", QStringLiteral("離開"), [this] { closeWindow(); });
    layout->setMenuBar(bar);
}

QWidget* CompositionWindow::buildKindBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The action group makes the kind buttons exclusive; refresh checks them again by caption, so
    // the checked one follows the composer's kind even when it changes without a click.
    auto* kinds = new QActionGroup(bar);
    int number = 1;
    for (const PaperKind& kind : PaperKind::all()) {
        QAction* button = bar->addAction(kind.name);
        // Kind buttons are numbered from 1 in the order PaperKind::all gives them.
        button->setObjectName(QStringLiteral("Toolbar1_%1").arg(number++));
        button->setCheckable(true);
        kinds->addAction(button);
        connect(button, &QAction::triggered, this, [this, &kind] { m_composer.chooseKind(kind); });
        m_kindButtons << button;
    }
    bar->addSeparator();
    QAction* back =
        bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("回主選單"));
    back->setObjectName(QStringLiteral("Toolbar1_5"));
    connect(back, &QAction::triggered, this, [this] {
        // Unlike the exit item, going back also clears the paper number, in the composer and in
        // the field, before closing.
        m_composer.setPaperNumber(QString());
        m_paperNumber->clear();
        closeWindow();
    });
    return bar;
}

QWidget* CompositionWindow::buildListsAndScores() {
    auto* area = new QWidget(this);

    m_sourceCaption = new QLabel(area);
    m_sourceCaption->setObjectName(QStringLiteral("lblSource"));
    m_source = new QListWidget(area);
    m_source->setObjectName(QStringLiteral("SouceList"));
    // Extended selection allows several rows with Shift and Ctrl; chosenRows passes all of them
    // on.
    m_source->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* import = new QPushButton(QStringLiteral("匯入題目清單…"), area);
    import->setObjectName(QStringLiteral("cmdImportCatalogue"));
    connect(import, &QPushButton::clicked, &m_composer, &PaperComposer::importCatalogue);
    auto* sourceColumn = new QVBoxLayout;
    sourceColumn->addWidget(m_sourceCaption);
    sourceColumn->addWidget(m_source, 1);
    sourceColumn->addWidget(import, 0, Qt::AlignLeft);

    // Each mover is a one-action vertical toolbar with text under its icon; the action takes its
    // bar's name with _1 added, e.g. AddItem_1.
    const auto mover = [this, area](const char* name, QStyle::StandardPixmap icon,
                                    const QString& text) {
        auto* bar = new QToolBar(area);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setOrientation(Qt::Vertical);
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        QAction* action = bar->addAction(style()->standardIcon(icon), text);
        action->setObjectName(QString::fromLatin1(name) + QStringLiteral("_1"));
        return std::pair{bar, action};
    };
    const auto [addBar, add] = mover("AddItem", QStyle::SP_ArrowRight, QStringLiteral("加入"));
    const auto [removeBar, remove] =
        mover("RemoveItem", QStyle::SP_ArrowLeft, QStringLiteral("移出"));
    // The add and remove actions pass row numbers rather than texts, so they rely on the list rows
    // matching the composer's source and paper lists, which refresh keeps in step.
    connect(add, &QAction::triggered, this, [this] { m_composer.moveIn(chosenRows(m_source)); });
    connect(remove, &QAction::triggered, this, [this] { m_composer.moveOut(chosenRows(m_paper)); });
    auto* moveColumn = new QVBoxLayout;
    moveColumn->addStretch();
    moveColumn->addWidget(addBar, 0, Qt::AlignHCenter);
    moveColumn->addWidget(removeBar, 0, Qt::AlignHCenter);
    moveColumn->addStretch();

    m_paper = new QListWidget(area);
    m_paper->setObjectName(QStringLiteral("TargetList"));
    m_paper->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* paperColumn = new QVBoxLayout;
    paperColumn->addWidget(new QLabel(QStringLiteral("試卷題目（依加入順序）"), area));
    paperColumn->addWidget(m_paper, 1);
    // A double click moves the one entry, as choosing it and pressing the button would.
    connect(m_source, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { m_composer.moveIn({m_source->row(item)}); });
    connect(m_paper, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { m_composer.moveOut({m_paper->row(item)}); });

    auto* scores = new QGroupBox(QStringLiteral("配分設定"), area);
    scores->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(scores);
    // One label and one box per score slot; refresh hides the slots isScoreBoxShown rejects.
    for (int box = 0; box < PaperComposer::kScoreBoxes; ++box) {
        auto* label = new QLabel(QStringLiteral("%1.").arg(box + 1), scores);
        label->setObjectName(QStringLiteral("lblScore%1").arg(box + 1));
        auto* field = new QLineEdit(scores);
        field->setObjectName(QStringLiteral("Text1_%1").arg(box + 1));
        field->setAlignment(Qt::AlignRight);
        // Wide enough for four digits plus room for the frame.
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
        // Two filters watch each box: EntryKeyFilter with acceptsScoreKey screens the keys, and
        // this window's eventFilter selects the text on focus.
        field->installEventFilter(new EntryKeyFilter(&PaperComposer::acceptsScoreKey, field));
        field->installEventFilter(this);
        // textEdited fires only on the teacher's edits, not on setText, so refresh writing a score
        // back does not feed it to setScore again.
        connect(field, &QLineEdit::textEdited, this,
                [this, box](const QString& text) { m_composer.setScore(box, text); });
        grid->addWidget(label, box, 0, Qt::AlignRight);
        grid->addWidget(field, box, 1, Qt::AlignLeft);
        m_scoreLabels << label;
        m_scoreBoxes << field;
    }
    m_total = new QLabel(scores);
    m_total->setObjectName(QStringLiteral("Label7"));
    // The total spans both columns under the last box, and the stretch row below keeps the boxes
    // at the top.
    grid->addWidget(m_total, PaperComposer::kScoreBoxes, 0, 1, 2);
    grid->setRowStretch(PaperComposer::kScoreBoxes + 1, 1);

    // The two lists share extra width 3:3, while the mover column and the score group keep their
    // natural widths.
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(sourceColumn, 3);
    row->addLayout(moveColumn);
    row->addLayout(paperColumn, 3);
    row->addWidget(scores);
    return area;
}

QWidget* CompositionWindow::buildPaperNumberRow() {
    auto* area = new QWidget(this);
    m_paperNumber = new QLineEdit(area);
    m_paperNumber->setObjectName(QStringLiteral("Text2"));
    m_paperNumber->setFixedWidth(
        m_paperNumber->fontMetrics().horizontalAdvance(QStringLiteral("WWWWWWWWWWWW")) + 16);
    // Each key and the current text go to paperNumberKey, and the lambda returns true for every
    // key whatever the composer does with it.
    m_paperNumber->installEventFilter(new EntryKeyFilter(
        [this](int key, const QString& text) {
            m_composer.paperNumberKey(key, text);
            return true;
        },
        m_paperNumber));
    // As with the score boxes, only the teacher's edits reach setPaperNumber, not refresh's own
    // setText.
    connect(m_paperNumber, &QLineEdit::textEdited, &m_composer, &PaperComposer::setPaperNumber);
    auto* compose = new QPushButton(QStringLiteral("開始組題"), area);
    compose->setObjectName(QStringLiteral("Command1"));
    connect(compose, &QPushButton::clicked, &m_composer, &PaperComposer::compose);
    auto* hint =
        new QLabel(QStringLiteral("試卷回次：科目代碼、「-」與四位數字，例如 W03-0001"), area);
    hint->setObjectName(QStringLiteral("lblPaperNumberHint"));

    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("試卷回次："), area));
    row->addWidget(m_paperNumber);
    row->addWidget(compose);
    row->addSpacing(12);
    row->addWidget(hint);
    row->addStretch();
    return area;
}

void CompositionWindow::refresh() {
    const PaperKind& kind = m_composer.kind();
    for (QAction* button : std::as_const(m_kindButtons))
        button->setChecked(button->text() == kind.name);
    m_sourceCaption->setText(QStringLiteral("%1 題目清單（可多選）").arg(kind.name));
    showEntries(m_source, m_composer.source());
    showEntries(m_paper, m_composer.paper());
    // Hidden boxes still get their text written, so they hold the composer's value when shown
    // again; scores() must have at least kScoreBoxes entries.
    for (int box = 0; box < PaperComposer::kScoreBoxes; ++box) {
        const bool shown = m_composer.isScoreBoxShown(box);
        m_scoreLabels.at(box)->setVisible(shown);
        m_scoreBoxes.at(box)->setVisible(shown);
        showText(m_scoreBoxes.at(box), m_composer.scores().at(box));
    }
    m_total->setText(m_composer.totalCaption());
    showText(m_paperNumber, m_composer.paperNumber());
}

// Returns the rows of the selected items, empty when nothing is selected.
QList<int> CompositionWindow::chosenRows(const QListWidget* list) {
    QList<int> rows;
    for (const QListWidgetItem* item : list->selectedItems())
        rows << list->row(item);
    return rows;
}

bool CompositionWindow::eventFilter(QObject* watched, QEvent* event) {
    // A score box selects its whole text when it gains the focus, so typing replaces it.
    if (event->type() == QEvent::FocusIn) {
        // Only the score boxes have this window installed as a filter.
        if (auto* field = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, field, &QLineEdit::selectAll);
    }
    // The base call returns false, so the event still reaches the box.
    return QWidget::eventFilter(watched, event);
}

// Centring runs once, on the first show, deferred to the event loop so it measures the frame after
// the show has been handled.
void CompositionWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        QTimer::singleShot(0, this, [this] { centreInFrame(this); });
    }
}

void CompositionWindow::dispatch() {
    // The dispatch console takes over from this window; while it is not there, the frame says
    // so and this window stays.
    if (m_registry.contains(kDispatchWindow))
        closeWindow();
    m_commands.oaDispatch();
}

void CompositionWindow::closeWindow() {
    // Inside the main frame the window sits in a sub-window, which is what has to close.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}
