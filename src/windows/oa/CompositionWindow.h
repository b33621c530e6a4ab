/*
 * Declares the composition window, which holds its PaperComposer and MenuCommands by value, so
 * both live exactly as long as the window. The widget pointers are null until the build methods
 * the constructor calls set them.
 */
#pragma once

#include "logic/oa/PaperComposer.h"
#include "logic/shell/MenuCommands.h"

#include <QList>
#include <QWidget>

class AppContext;
class Dialogs;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class WindowRegistry;

// frm_OA_GRP: composing one office-test paper from the question catalogue. Everything it does is
// the composer's; it mirrors the composer's state.
class CompositionWindow : public QWidget {
    Q_OBJECT
public:
    CompositionWindow(AppContext& context, WindowRegistry& registry, Dialogs& dialogs,
                      QWidget* parent = nullptr);

    PaperComposer& composer() { return m_composer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus(class QVBoxLayout* layout);
    QWidget* buildKindBar();
    QWidget* buildListsAndScores();
    QWidget* buildPaperNumberRow();
    void refresh();
    void closeWindow();
    void dispatch();
    static QList<int> chosenRows(const QListWidget* list);

    PaperComposer m_composer;
    MenuCommands m_commands;
    WindowRegistry& m_registry;
    // Filled by buildKindBar in PaperKind::all order.
    QList<QAction*> m_kindButtons;
    QListWidget* m_source = nullptr;
    QListWidget* m_paper = nullptr;
    QLabel* m_sourceCaption = nullptr;
    // Parallel to m_scoreBoxes: entry n is the label and box of score slot n, both kScoreBoxes
    // long once built.
    QList<QLabel*> m_scoreLabels;
    QList<QLineEdit*> m_scoreBoxes;
    QLabel* m_total = nullptr;
    QLineEdit* m_paperNumber = nullptr;
    // Set on the first show so the window is centred only once.
    bool m_centred = false;
};
