#pragma once

#include <QDialog>

class AppContext;
class ControlServer;
class Dialogs;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class TestFileReceiver;

// `frm_RecivieFile`: lists the connected student PCs (`List1`, refilled by `Timer1`) and receives
// their test files (`Command1`); `Command2` leaves after the teacher confirms. Closing the
// window any other way asks the same question.
class ReceiveFilesWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kListRefreshMs = 1000;

    ReceiveFilesWindow(AppContext& context, Dialogs& dialogs, ControlServer& server,
                       QWidget* parent = nullptr);

    TestFileReceiver& receiver() { return *m_receiver; }
    // Timer1's tick: the list shows the PCs connected now.
    void refreshList();
    void reject() override;

private:
    void startReceiving();
    void onFinished();

    TestFileReceiver* m_receiver;
    QListWidget* m_list;
    QProgressBar* m_progress;
    QPushButton* m_start;
    QPushButton* m_leave;
    QTimer* m_timer;
};
