#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class AppContext;
class Dialogs;

// Where reviewed scores are filed: a class and batch (training), the session or a custom name
// holding "_" (test). The answer is left in the AppContext (review target, current session,
// dialog-confirmed flag) for the review windows.
class ReviewTargetAsk {
public:
    static constexpr int kDefaultMaxClass = 10;

    // What the dialog shows after `load()`.
    struct View {
        QString windowCaption;
        QString frameCaption;
        QString option1Caption;
        QString option2Caption;
        QString text1 = QStringLiteral("工一丁");
        QStringList batches;
        bool batchShown = true;
        bool hintsShown = false;
        bool choiceEnabled = true; // both options and the custom name
    };

    ReviewTargetAsk(AppContext& context, Dialogs& dialogs);

    // Clears the confirmed flag and prepares the view for the current collection mode. In
    // training mode a class missing from the class table is added with ten batches.
    void load();
    const View& view() const { return m_view; }

    // OK with the default target (`custom` false: name and batch) or the custom name. True when
    // the choice is confirmed and the dialog closes.
    bool accept(bool custom, const QString& text1, const QString& batch, const QString& text2);

    // The day written into an added class; an invalid date (the default) means today.
    void setToday(const QDate& day) { m_fixedToday = day; }

    static QString separatorHint() {
        return QStringLiteral("    請以「_」區隔「會考名稱」及「班級識別名稱」");
    }
    static QString rankingHint() {
        return QStringLiteral("※若要進行班際排名，請選擇自訂。例：大會考_資一甲");
    }

private:
    // The class's batch count (MaxClass); a class not in the table is added with the default.
    // Throws SqlError.
    int batchesOf(const QString& className);

    AppContext& m_context;
    Dialogs& m_dialogs;
    View m_view;
    QDate m_fixedToday;
};
