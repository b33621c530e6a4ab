#pragma once

#include <QString>

#include <optional>

// Captions, widths and visibility of the score grids, by field name (compared without regard to
// case): the review window's layout for test and practice scores (also used by the duplicate
// seat editor), and the monitoring console's two variants of it, one for the test score grid
// `TDBGrid2` (test collection), one for the training score grid `TDBGrid3` (practice collection).
// The office-test grids take the review layout, whose office-test columns are wider for tests.
class ColumnLayout {
public:
    enum class Grid { TestScores, TrainingScores, ReviewTest, ReviewPractice, OaTest, OaPractice };

    struct Look {
        std::optional<QString> caption; // nullopt: the field name stays
        std::optional<int> width;       // pixels; nullopt: the grid's default
        bool hidden = false;
    };

    // `subject`: the current subject code, any letter case.
    static Look look(Grid grid, const QString& field, const QString& subject);
    // The review window's caption of a field (its name when it has none), hidden columns
    // included: the header the exports write.
    static QString reviewCaption(const QString& field, bool testMode, const QString& subject);

    // Widths are given in twips; a pixel is 15 twips.
    static constexpr int pixels(int twips) { return twips / 15; }
};
