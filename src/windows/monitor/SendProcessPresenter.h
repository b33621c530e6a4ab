#pragma once

#include "core/DispatchPresenter.h"

class QWidget;

// Shows every dispatch run in a send window over `parent`; the window closes and deletes itself
// when the run ends.
class SendProcessPresenter : public DispatchPresenter {
public:
    explicit SendProcessPresenter(QWidget* parent) : m_parent(parent) {}

    void present(DispatchRun& run) override;

private:
    QWidget* m_parent;
};
