#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct PaperKind;

// The checks a paper passes before it is stored: "開始組題" in the composition window and
// "儲存修改" in the maintenance window. Each returns the first refusal, or nothing.
namespace paperrules {
struct Refusal {
    QString text;
    QString title;
};

// The composition window's message title.
QString compositionTitle();

// The value of a score box: its leading digits as a number, 0 when it has none. A number too
// long for any real score counts as very large, so it never adds up to 100.
qint64 scoreValue(const QString& text);

// "開始組題", checks 1-6 in order: the paper holds `questions` entries, `scores` are the texts of
// the six score boxes.
std::optional<Refusal> checkComposition(const PaperKind& kind, int questions,
                                        const QString& paperNumber, const QStringList& scores);

// "儲存修改": an eight-character paper number and the scores of the paper's `questions`
// positions (`scores` holds at least that many texts).
std::optional<Refusal> checkCorrection(const QString& paperNumber, int questions,
                                       const QStringList& scores);
} // namespace paperrules
