#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Who of the connected students has handed in: the collection window's two lists. A PC counts as
// handed in when the collection table holds a score from its computer name for its student; a
// PC whose computer name or student is not known yet is matched on what is known, and one that
// has told neither has not handed in.
class CollectionRoom {
public:
    struct Pc {
        QString ip;
        QString name;     // the student logged in, empty before the login
        QString computer; // LocalHostName, empty before the PC registered
        QString seat;
    };
    // A score of the collection table, by who sent it.
    struct Score {
        QString name;
        QString computer;
    };

    QList<Pc> unsent;
    QList<Pc> sent;

    static CollectionRoom split(const QList<Pc>& connected, const QList<Score>& scores);
    static bool handedIn(const Pc& pc, const QList<Score>& scores);

    // One line of a list: name, computer and seat.
    static QString line(const Pc& pc);
    static QString unsentCaption(int count);
    static QString sentCaption(int count);
    static QString connectedText(int count);
    static QString progressText(int handedIn, int roster);
};
