#pragma once

#include "logic/oa/ComposedPapers.h"

#include <QString>

#include <optional>

class Dialogs;
class OaDispatchServer;

// "立刻派送": sends the one marked paper to every checked PC, in tree order, and takes the mark
// away afterwards. Each dispatch is logged in the sent log; a checked PC that has meanwhile gone
// is logged in the errors pane instead.
class PaperDispatch {
public:
    PaperDispatch(OaDispatchServer& server, Dialogs& dialogs);

    struct Result {
        QString paper;
        int sent = 0;
        int gone = 0; // checked PCs that were no longer connected
    };
    // nullopt when the dispatch was refused (the teacher has been told why).
    std::optional<Result> run();

    // "[GetTestData] " + Caption, FileNum, FileNo, Score, AP and AddDate joined with "|".
    static QString message(const ComposedPapers::Paper& paper);

    static QString noPcMessage() { return QStringLiteral("您尚未選擇派送到哪些學生電腦"); }
    static QString noPaperMessage() { return QStringLiteral("您沒有選擇派送的試卷，請重新選擇"); }
    static QString twoPapersMessage() {
        return QStringLiteral("您選擇派送超過一筆試卷編號，請重新選擇");
    }

private:
    OaDispatchServer& m_server;
    Dialogs& m_dialogs;
};
