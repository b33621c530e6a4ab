#pragma once

#include "logic/classes/CollectionSetup.h"

#include <QDialog>

class AppContext;
class Dialogs;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class WindowRegistry;

// frm_CollectionAsk: starts a score collection for the working kind in the AppContext. When no
// class or session can be offered it has already said so and does not show itself.
class CollectionAskDialog : public QDialog {
    Q_OBJECT
public:
    CollectionAskDialog(AppContext& context, Dialogs& dialogs, WindowRegistry& registry,
                        QWidget* parent = nullptr);

    // False when there was nothing to offer; exec() and open() then end at once as rejected.
    bool isReady() const { return m_ready; }

    int exec() override;
    void open() override;

private:
    void confirm();
    void cancel();
    void openWindow(const QString& name);

    CollectionSetup m_setup;
    WindowRegistry& m_registry;
    bool m_ready = false;
    QGroupBox* m_subjectFrame = nullptr;
    QButtonGroup* m_subjects = nullptr;
    QComboBox* m_list = nullptr;
};
