#pragma once

#include "logic/review/ReviewCommands.h"

#include <QMainWindow>

#include <array>
#include <functional>

class AppContext;
class Dialogs;
class QAction;
class ScoreChart;
class QDateEdit;
class QTableView;
class QToolBar;
enum class ExportFormat;

// frm_stuScoreReCheck, the review window ("成績覆核", titled by its subject once open): the
// collected scores of one subject in a grid with tick boxes, under a toolbar of five buttons
// (1 select all, 2 import the ticked rows, 3 workbook, 4 TSC and 5 RPT exports) and the menu
// commands "重覆場次座號處理", "重新整理" and "回監控繳交狀況", with the chart of the view's
// scores beside the grid. The rules are in ReviewCommands and, for the exports, in ScoreExports.
class ReviewWindow : public QMainWindow {
    Q_OBJECT
public:
    // Opens another work window by its registry name.
    using WindowOpener = std::function<void(const QString& name)>;

    ReviewWindow(AppContext& context, Dialogs& dialogs, WindowOpener openWindow = {},
                 QWidget* parent = nullptr);

    ReviewCommands& commands() { return *m_commands; }
    QTableView* grid() const { return m_grid; }
    ScoreChart* chart() const { return m_chart; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolbar();
    void buildMenu();
    void showToolbar();
    void runExport(ExportFormat format);
    void showChart();

    AppContext& m_context;
    Dialogs& m_dialogs;
    WindowOpener m_openWindow;
    ReviewCommands* m_commands = nullptr;
    QToolBar* m_toolbar = nullptr;
    std::array<QAction*, 5> m_buttons{};
    QAction* m_duplicates = nullptr;
    QDateEdit* m_date = nullptr;
    QTableView* m_grid = nullptr;
    ScoreChart* m_chart = nullptr;
    bool m_followsFrame = false;
};
