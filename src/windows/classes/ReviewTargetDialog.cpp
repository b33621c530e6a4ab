/*
 * Asks where reviewed scores are filed, with both the layout and the answer handled by a
 * ReviewTargetAsk. Every caption, the batch list and the hidden or disabled parts come from the
 * view that load() fills in, so load() runs before any widget is built. The teacher picks one of
 * two options, each with a name field, and the first option also has a batch. Confirming passes
 * all of these to the logic's accept, and the dialog closes only if it agrees. askReviewTarget
 * runs the dialog modally and reads the outcome from the context rather than from exec().
 */
#include "windows/classes/ReviewTargetDialog.h"

#include "core/AppContext.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ReviewTargetDialog::ReviewTargetDialog(AppContext& context, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_ask(context, dialogs) {
    setObjectName(QStringLiteral("frm_CollectionRecheckAsk"));
    // view() is read only after load(), because each widget below takes its caption or contents
    // from it.
    m_ask.load();
    const ReviewTargetAsk::View& view = m_ask.view();
    setWindowTitle(view.windowCaption);

    auto* frame = new QGroupBox(view.frameCaption, this);
    frame->setObjectName(QStringLiteral("fraTarget"));
    m_option1 = new QRadioButton(view.option1Caption, frame);
    m_option1->setObjectName(QStringLiteral("Option1"));
    // The first option starts checked; while the choice is disabled, it stays the only option.
    m_option1->setChecked(true);
    m_option2 = new QRadioButton(view.option2Caption, frame);
    m_option2->setObjectName(QStringLiteral("Option2"));
    // Only the first name comes prefilled from the view; the second starts empty.
    m_text1 = new QLineEdit(view.text1, frame);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text2 = new QLineEdit(frame);
    m_text2->setObjectName(QStringLiteral("Text2"));
    m_batch = new QComboBox(frame);
    m_batch->setObjectName(QStringLiteral("Combo1"));
    m_batch->addItems(view.batches);
    m_batch->setMinimumContentsLength(3);
    auto* batchLabel = new QLabel(QStringLiteral("梯次"), frame);
    batchLabel->setObjectName(QStringLiteral("lblBatch"));
    auto* separatorHint = new QLabel(ReviewTargetAsk::separatorHint(), frame);
    separatorHint->setObjectName(QStringLiteral("Label1"));
    auto* rankingHint = new QLabel(ReviewTargetAsk::rankingHint(), frame);
    rankingHint->setObjectName(QStringLiteral("Label2"));

    // Both names get a minimum width of twelve "中" and can grow, because column 1 stretches.
    const int nameWidth = m_text1->fontMetrics().horizontalAdvance(QStringLiteral("中")) * 12;
    m_text1->setMinimumWidth(nameWidth);
    m_text2->setMinimumWidth(nameWidth);

    auto* grid = new QGridLayout(frame);
    grid->addWidget(m_option1, 0, 0);
    grid->addWidget(m_text1, 0, 1);
    grid->addWidget(batchLabel, 0, 2);
    grid->addWidget(m_batch, 0, 3);
    grid->addWidget(m_option2, 1, 0);
    grid->addWidget(m_text2, 1, 1);
    // The two hints span all four columns, under the options.
    grid->addWidget(separatorHint, 2, 0, 1, 4);
    grid->addWidget(rankingHint, 3, 0, 1, 4);
    grid->setColumnStretch(1, 1);

    m_batch->setVisible(view.batchShown);
    batchLabel->setVisible(view.batchShown);
    separatorHint->setVisible(view.hintsShown);
    rankingHint->setVisible(view.hintsShown);
    // When the choice is disabled, both options and the second name are disabled. The first option
    // stays checked, and only the first name and the batch can be changed.
    m_option1->setEnabled(view.choiceEnabled);
    m_option2->setEnabled(view.choiceEnabled);
    m_text2->setEnabled(view.choiceEnabled);

    auto* ok = new QPushButton(QStringLiteral("確定"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    // The fixed size constraint makes the dialog shrink to fit when the batch or hints are hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The dialog filters events for both name fields itself, so that focus can pick an option.
    m_text1->installEventFilter(this);
    m_text2->installEventFilter(this);
    connect(ok, &QPushButton::clicked, this, &ReviewTargetDialog::confirm);
}

bool ReviewTargetDialog::eventFilter(QObject* watched, QEvent* event) {
    // Putting the cursor in a name picks the option that goes with it.
    if (event->type() == QEvent::FocusIn) {
        // While the options are disabled, focus leaves the choice unchanged.
        if (watched == m_text1 && m_option1->isEnabled())
            m_option1->setChecked(true);
        else if (watched == m_text2 && m_option2->isEnabled())
            m_option2->setChecked(true);
    }
    // The filter only watches events and never consumes them; the field still gets its focus
    // event.
    return QDialog::eventFilter(watched, event);
}

void ReviewTargetDialog::confirm() {
    // The batch text is passed even when the batch is hidden, and it is empty when the view gave
    // no batches. If accept refuses, the dialog stays open.
    if (m_ask.accept(m_option2->isChecked(), m_text1->text(), m_batch->currentText(),
                     m_text2->text()))
        accept();
}

// The dialog lives on the stack and is destroyed on return.
bool askReviewTarget(AppContext& context, Dialogs& dialogs, QWidget* parent) {
    ReviewTargetDialog dialog(context, dialogs, parent);
    dialog.exec();
    // The result comes from context.review.confirmed, not from exec(), so a dialog closed without
    // confirming reports whatever that flag holds.
    return context.review.confirmed;
}
