#pragma once

#include <QList>
#include <QString>

class AppContext;
class Dialogs;
class WindowRegistry;

// What the main menu's items do: set the working values, then open a work window by name.
// Kept apart from the menu widgets so the rules (the class check before an OA collection, the
// exit question) run without a window.
class MenuCommands {
public:
    MenuCommands(AppContext& context, WindowRegistry& registry, Dialogs& dialogs);

    // Typing work: the monitoring console.
    void typingMonitor();
    // Office-software tests: the OA dispatch console.
    void oaDispatch();
    void oaComposition();
    // Typing score collection, practice (`test` false) or test scores.
    void typingCollection(bool test);
    // OA score collection; refused while no class exists.
    void oaCollection(bool test);
    void createClass();
    void createSession();
    // The review window over the collected Chinese test scores of every session.
    void reviewTestScores();

    // A work window that `--open NAME` opens as its menu item would.
    struct OpenableWindow {
        QString name;
        QString description;
    };
    // The one list of those windows: --help, the refusal of an unknown name and the README
    // name these.
    static const QList<OpenableWindow>& openableWindows();

    // Opens one of the openable windows as its menu item would; false for another name.
    bool openByName(const QString& name);
    // Whether the last openByName refused to open its window (and said why).
    bool openRefused() const { return m_openRefused; }

    // The exit question; true when the teacher confirms.
    bool confirmExit();
    // "關於 Score Monitor": the version and the licence.
    void about();

    static QString aboutTitle();
    static QString aboutText();

    static QString noClassMessage();
    static QString oaCollectionCaption();

private:
    void open(const QString& name);
    // "網路小考成績收錄" as after a confirmed setup with the first offered class, receiving at
    // once; false after saying why when there is no visible class.
    bool oaCollectionAtOnce();

    AppContext& m_context;
    WindowRegistry& m_registry;
    Dialogs& m_dialogs;
    bool m_openRefused = false;
};
