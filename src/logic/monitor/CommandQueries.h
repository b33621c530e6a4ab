#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The statements the teacher commands run on the shared connection: the student PC table
// (`Survora`), the input-method list and the leftover check of the collection tables. Every value
// is bound. A statement that fails throws SqlError.
class CommandQueries {
public:
    struct RowCounts {
        int rows = 0;
        int selected = 0;
    };

    // A linked PC as the status lists show it.
    struct LinkedPc {
        QString stuName;
        QString classNum;
        QString hostName;
        bool disableZy = false;
        QString subtractScore;
    };

    static RowCounts rowCounts();
    // The addresses of every row (or of the selected rows), in list order (by TestNum), each
    // address once.
    static QStringList addresses(bool selectedOnly);
    // Rows with IsLinking set, in list order.
    static QList<LinkedPc> linkedPcs();
    // Marks or clears every row.
    static void setAllSelected(bool selected);
    // keyinname + "," + keyincode of every KeyinCode row in table order, joined by "|".
    static QString inputMethodList();
    // True when the test (or the practice) collection table still holds scores.
    static bool hasCollectedScores(bool testScores);
};
