#pragma once

#include "logic/monitor/StatusLists.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class AppContext;
class ControlServer;
class Dialogs;
class StudentListPresenter;

// The teacher's commands of the monitoring console, apart from the file dispatch: settings pushed
// to the student PCs (input methods, Zhuyin ban, deduction standard), the select-all toggle,
// pausing and resetting the classroom connections, the status lists and the switch between
// collecting practice and test scores.
//
// A command that addresses students reads the student PC table in list order and writes its
// message on the control connection of every target PC that is connected; the others are skipped
// silently. The window follows the signals: the table changed, a caption changed, the collection
// mode changed.
class TeacherCommands : public QObject {
    Q_OBJECT
public:
    TeacherCommands(AppContext& context, Dialogs& dialogs, ControlServer& server,
                    StudentListPresenter& lists, QObject* parent = nullptr);

    static QString selectAllCaption() { return QStringLiteral("全部選取"); }
    static QString clearSelectionCaption() { return QStringLiteral("取消選取"); }
    static QString pauseCaptionText() { return QStringLiteral("暫停接受學生連線"); }
    static QString resumeCaptionText() { return QStringLiteral("恢復接受學生連線"); }
    static QString resetCaption() { return QStringLiteral("重設與學生電腦連線"); }
    static QString helpTitle() { return QStringLiteral("提示訊息"); }
    static QString helpText();
    // The deduction standards the menu offers, smallest first.
    static QStringList deductionValues();
    // One entry of the command bar's button menus: what it does and its caption.
    struct MenuCommand {
        enum class Action {
            SyncInputMethods,
            ZhuyinForAll,
            ZhuyinForSelected,
            Deduction,
            PauseOrResume, // the caption follows the pause state (pauseCaption())
            Reset,
            StatusList,
        };
        enum class Menu { Zhuyin, Deduction, Connections, StatusLists };

        Action action;
        Menu menu;
        QString caption;
        bool disableZhuyin = false;
        QString deduction;
        StatusLists::Kind list = StatusLists::Kind::Connected;
    };
    // Every button-menu command, in menu order.
    static const QList<MenuCommand>& menuCommands();
    static QStringList menuCaptions();

    // The help button.
    void showHelp();

    // Each returns the number of PCs the message was written to.
    int syncInputMethods();
    int setZhuyinForAll(bool disabled);
    int setZhuyinForSelected(bool disabled);
    int setDeduction(const QString& value);

    // The select-all button: marks every row, or clears every mark, and flips its caption.
    QString selectionCaption() const;
    void toggleSelection();
    void resetSelectionCaption();

    // The pause item offers "暫停接受學生連線" or, while paused, "恢復接受學生連線".
    QString pauseCaption() const;
    void pauseConnections();
    void resumeConnections();

    // Asks first; true when the connections were reset.
    bool resetConnections();

    // `mnu_TrainCollectionMode` (false) and `mnu_TestCollectionMode` (true): sets the collection
    // mode, resets the classroom without asking, tells the window and reports scores left over
    // from the previous collection (they are kept).
    void switchCollectionMode(bool testMode);

    void showStatusList(StatusLists::Kind kind);

    void run(const MenuCommand& command);
    // Runs the button-menu command with that caption (either caption of the pause item); false
    // when the caption is none of them (the dispatch items belong to DispatchCommand).
    bool runMenuCommand(const QString& caption);

signals:
    // The student PC table was changed; the monitoring list re-reads it.
    void survoraChanged();
    void selectionCaptionChanged(const QString& caption);
    void pauseCaptionChanged(const QString& caption);
    // After the switch's reset and before the leftover message: the window shows the view of
    // the mode, checks its menu item, enables `mnu_CollectionFiles` in test mode and rebinds
    // the grids.
    void collectionModeChanged(bool testMode);

private:
    // The target addresses after the preconditions; nullopt when the command stops (the reason
    // has been shown or logged).
    std::optional<QStringList> targets(bool selectedOnly);
    int send(const std::optional<QStringList>& addresses, const QString& message);
    void resetClassroom();
    void logFailure(const QString& reason) const;

    AppContext& m_context;
    Dialogs& m_dialogs;
    ControlServer& m_server;
    StudentListPresenter& m_lists;
    bool m_selectAllNext = true;
};
