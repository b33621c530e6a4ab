#pragma once

#include <QString>

// The school's name and code from `teacherset`, unscrambled; sent to the student PCs.
struct SchoolIdentity {
    QString name;
    QString code;
};
