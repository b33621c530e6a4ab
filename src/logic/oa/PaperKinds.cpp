/*
 * Holds the fixed table of paper kinds and two lookups over it. The table is built once on first
 * use and returned by reference, so pointers from find() and ofQuestion() stay valid for the
 * program's life.
 */
#include "logic/oa/PaperKinds.h"

const QList<PaperKind>& PaperKind::all() {
    static const QList<PaperKind> kinds = {
        {QStringLiteral("Access"), QStringLiteral("A03-"), 4,
         QStringLiteral("Access 組題上限最多4題"),
         QStringLiteral("Access 最多可組四題，請調整您選擇的題目")},
        {QStringLiteral("Excel"), QStringLiteral("E03-"), 5,
         QStringLiteral("Excel 組題上限最多5題"),
         QStringLiteral("Excel 最多可組五題，請調整您選擇的題目")},
        {QStringLiteral("PowerPoint"), QStringLiteral("P03-"), 4,
         QStringLiteral("PowerPoint 組題上限最多4題"),
         QStringLiteral("PowerPoint 最多可組四題，請調整您選擇的題目")},
        {QStringLiteral("Word"), QStringLiteral("W03-"), 6, QStringLiteral("Word 組題上限最多6題"),
         QStringLiteral("Word 最多可組六題，請調整您選擇的題目")},
    };
    return kinds;
}

const PaperKind* PaperKind::find(const QString& name) {
    for (const PaperKind& kind : all()) {
        // Exact match in any case: "excel" finds Excel.
        if (kind.name.compare(name, Qt::CaseInsensitive) == 0)
            return &kind;
    }
    return nullptr;
}

const PaperKind* PaperKind::ofQuestion(const QString& questionNumber) {
    for (const PaperKind& kind : all()) {
        // Matched against the name, not the prefix, in table order; e.g. "word03" gives Word.
        if (questionNumber.startsWith(kind.name, Qt::CaseInsensitive))
            return &kind;
    }
    return nullptr;
}
