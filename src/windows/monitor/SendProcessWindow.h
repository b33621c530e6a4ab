#pragma once

#include <QDialog>
#include <QPointer>

class DispatchRun;
class QLabel;
class QProgressBar;
class QTableWidget;

// The send window (`frm_Keyin_Send_Process`): which student PCs are being served, each PC's
// progress and outcome, the overall progress, and a button that stops the dispatch. It closes
// itself when the run ends.
class SendProcessWindow : public QDialog {
    Q_OBJECT
public:
    explicit SendProcessWindow(DispatchRun& run, QWidget* parent = nullptr);

    // "目前正在派送試卷至 " followed by the addresses being served.
    static QString captionFor(const QStringList& addresses);

private:
    void updatePc(int index);
    void updateOverall();

    QPointer<DispatchRun> m_run;
    QLabel* m_caption;
    QLabel* m_summary;
    QProgressBar* m_overall;
    QTableWidget* m_pcs;
};
