/*
 * Opens a window-modal send window over the parent for each run; it deletes itself once closed.
 */
#include "windows/monitor/SendProcessPresenter.h"

#include "windows/monitor/SendProcessWindow.h"

void SendProcessPresenter::present(DispatchRun& run) {
    auto* window = new SendProcessWindow(run, m_parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}
