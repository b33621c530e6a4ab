#pragma once

#include "logic/classes/ReviewTargetAsk.h"

#include <QDialog>

class AppContext;
class Dialogs;
class QComboBox;
class QLineEdit;
class QRadioButton;

// frm_CollectionRecheckAsk: asks where reviewed scores are filed. See `askReviewTarget`.
class ReviewTargetDialog : public QDialog {
    Q_OBJECT
public:
    ReviewTargetDialog(AppContext& context, Dialogs& dialogs, QWidget* parent = nullptr);

    ReviewTargetAsk& logic() { return m_ask; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void confirm();

    ReviewTargetAsk m_ask;
    QRadioButton* m_option1 = nullptr;
    QRadioButton* m_option2 = nullptr;
    QLineEdit* m_text1 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QComboBox* m_batch = nullptr;
};

// Shows the review target dialog modally; true when the teacher confirmed a target, which is
// then in the review selection's target or session (and its confirmed flag).
bool askReviewTarget(AppContext& context, Dialogs& dialogs, QWidget* parent);
