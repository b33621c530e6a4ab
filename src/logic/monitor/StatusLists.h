#pragma once

#include "logic/monitor/CommandQueries.h"

#include <QString>
#include <QStringList>

// The three status lists of the linked student PCs: who is connected, their Zhuyin ban and their
// deduction standard. One line per linked PC, shown in the student list window.
class StatusLists {
public:
    enum class Kind { Connected, Zhuyin, Deduction };

    // The menu caption that asks for the list.
    static QString menuCaption(Kind kind);
    // The caption of the list window.
    static QString caption(Kind kind);
    static QString line(Kind kind, const CommandQueries::LinkedPc& pc);
    static QStringList lines(Kind kind, const QList<CommandQueries::LinkedPc>& pcs);
    // What the list says when no PC is linked.
    static QStringList emptyText(Kind kind);
};
