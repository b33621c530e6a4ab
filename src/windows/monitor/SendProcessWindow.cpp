/*
 * Shows a live table of one dispatch run: a row per student PC with its address, a files-done bar
 * and a status text, plus an overall bar and a count of finished PCs. Every per-PC signal of the
 * run lands in updatePc, which redraws that row and then the totals through updateOverall. The run
 * is held through a QPointer, so after the run is destroyed every update and the stop button do
 * nothing. Both the run's finished signal and its destruction accept the dialog.
 */
#include "windows/monitor/SendProcessWindow.h"

#include "server/DispatchRun.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Column indices of m_pcs, in the order of the three header labels set in the constructor.
enum Column { AddressColumn, ProgressColumn, StatusColumn };

// Only a failure appends the run's reason to its text. The empty string after the switch covers a
// status value outside the listed cases.
QString statusText(const DispatchRun::Pc& pc) {
    switch (pc.status) {
    case DispatchRun::Status::Waiting:
        return QStringLiteral("等待派送");
    case DispatchRun::Status::Sending:
        return QStringLiteral("派送中");
    case DispatchRun::Status::Sent:
        return QStringLiteral("派送完成");
    case DispatchRun::Status::Failed:
        return QStringLiteral("派送失敗：") + pc.reason;
    case DispatchRun::Status::Cancelled:
        return QStringLiteral("已中止");
    }
    return QString();
}
} // namespace

QString SendProcessWindow::captionFor(const QStringList& addresses) {
    return QStringLiteral("目前正在派送試卷至 ") + addresses.join(QStringLiteral("、"));
}

SendProcessWindow::SendProcessWindow(DispatchRun& run, QWidget* parent)
    : QDialog(parent), m_run(&run), m_caption(new QLabel), m_summary(new QLabel),
      m_overall(new QProgressBar), m_pcs(new QTableWidget(run.pcCount(), 3)) {
    setObjectName(QStringLiteral("frm_Keyin_Send_Process"));
    m_caption->setObjectName(QStringLiteral("Label2"));
    m_caption->setWordWrap(true);
    m_summary->setObjectName(QStringLiteral("Label1"));
    m_overall->setObjectName(QStringLiteral("ProgressBar1"));
    // The maximum is kept at 1 or more, because a 0..0 range makes QProgressBar show a busy
    // indicator; a run with no PCs or no files therefore shows an empty bar.
    m_overall->setRange(0, std::max(1, run.pcCount() * run.filesPerPc()));
    m_overall->setValue(0);
    m_pcs->setObjectName(QStringLiteral("PcList"));
    m_pcs->setHorizontalHeaderLabels(
        {QStringLiteral("學生電腦 IP"), QStringLiteral("進度"), QStringLiteral("狀態")});
    m_pcs->verticalHeader()->hide();
    m_pcs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pcs->setSelectionMode(QAbstractItemView::NoSelection);
    m_pcs->horizontalHeader()->setSectionResizeMode(StatusColumn, QHeaderView::Stretch);
    m_pcs->setColumnWidth(AddressColumn, 130);
    m_pcs->setColumnWidth(ProgressColumn, 150);
    for (int i = 0; i < run.pcCount(); ++i) {
        m_pcs->setItem(i, AddressColumn, new QTableWidgetItem(run.pc(i).address));
        auto* bar = new QProgressBar;
        bar->setRange(0, std::max(1, run.filesPerPc()));
        bar->setValue(0);
        // %v is filled in by the bar with its current value, while %1 is replaced here by the file
        // count, so 2 of 5 files reads "2 / 5".
        bar->setFormat(QStringLiteral("%v / %1").arg(run.filesPerPc()));
        m_pcs->setCellWidget(i, ProgressColumn, bar);
        // The empty status item must exist before updatePc, which writes its text without checking
        // for null.
        m_pcs->setItem(i, StatusColumn, new QTableWidgetItem);
        updatePc(i);
    }

    auto* stop = new QPushButton(QStringLiteral("中止派送"));
    stop->setObjectName(QStringLiteral("cmdCancel"));
    // The run may already be destroyed while the window is still open, so the QPointer is tested
    // first.
    connect(stop, &QPushButton::clicked, this, [this] {
        if (m_run)
            m_run->cancel();
    });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_summary, 1);
    bottom->addWidget(stop);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addWidget(m_overall);
    layout->addWidget(m_pcs, 1);
    layout->addLayout(bottom);
    resize(600, 360);

    // All three per-PC signals carry the PC's index, so one slot redraws the row for any of them.
    connect(&run, &DispatchRun::pcStarted, this, &SendProcessWindow::updatePc);
    connect(&run, &DispatchRun::pcProgress, this, &SendProcessWindow::updatePc);
    connect(&run, &DispatchRun::pcFinished, this, &SendProcessWindow::updatePc);
    connect(&run, &DispatchRun::finished, this, &QDialog::accept);
    // Covers a run deleted without emitting finished, so the window never stays open over a dead
    // run.
    connect(&run, &QObject::destroyed, this, &QDialog::accept);
    updateOverall();
}

// `index` must be a row created in the constructor, i.e. below the run's PC count at that time.
void SendProcessWindow::updatePc(int index) {
    if (!m_run)
        return;
    const DispatchRun::Pc& pc = m_run->pc(index);
    if (auto* bar = qobject_cast<QProgressBar*>(m_pcs->cellWidget(index, ProgressColumn)))
        bar->setValue(pc.filesDone);
    m_pcs->item(index, StatusColumn)->setText(statusText(pc));
    // The tooltip repeats the text so a long failure reason cut off by the column can still be
    // read.
    m_pcs->item(index, StatusColumn)->setToolTip(statusText(pc));
    updateOverall();
}

void SendProcessWindow::updateOverall() {
    if (!m_run)
        return;
    int filesDone = 0;
    for (int i = 0; i < m_run->pcCount(); ++i)
        filesDone += m_run->pc(i).filesDone;
    m_overall->setValue(filesDone);
    // The caption is rebuilt on every update from the PCs still in the Sending state, and the
    // label copies the title so both always match.
    setWindowTitle(captionFor(m_run->addressesWith(DispatchRun::Status::Sending)));
    m_caption->setText(windowTitle());
    m_summary->setText(QStringLiteral("已完成 %1 / %2 台學生電腦")
                           .arg(m_run->finishedCount())
                           .arg(m_run->pcCount()));
}
