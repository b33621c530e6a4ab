#pragma once

#include "core/CollectionContext.h"
#include "core/ReviewSelection.h"
#include "core/SchoolIdentity.h"
#include "core/WorkMode.h"
#include "store/Settings.h"

#include <QString>

// The process-wide working values, grouped by purpose: one instance lives for the whole run and
// is passed by reference. Code that needs one group takes that group, `const` where it only reads.
class AppContext {
public:
    static QString administrator() { return QStringLiteral("管理者"); }

    explicit AppContext(Settings settings = Settings()) : settings(std::move(settings)) {}

    Settings settings;

    // Who is working; compared with the owner of classes and sessions.
    QString currentUser = administrator();

    WorkMode mode;
    CollectionContext collection;
    ReviewSelection review;
    SchoolIdentity school;
};
