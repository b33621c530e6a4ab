#pragma once

#include <QString>

// The column captions of the review window's grid by field name (compared without regard to
// case), hidden columns included: what the review exports write as their header when they read
// the rows straight from the database. The monitoring console's grids caption a few fields
// differently (ColumnLayout).
class ReviewCaptions {
public:
    // `subject`: the subject code in any letter case. A field without a caption keeps its name.
    static QString caption(const QString& field, bool testMode, const QString& subject);
};
