#pragma once

#include "ReviewExports.h"

class Dialogs;

// The exports while they are not built yet: each says so.
class PendingExports : public ReviewExports {
public:
    explicit PendingExports(Dialogs& dialogs) : m_dialogs(dialogs) {}

    bool exportWorkbook(ReviewModel& view) override;
    bool exportTsc(ReviewModel& view) override;
    bool exportRpt(ReviewModel& view) override;

private:
    bool notYet();

    Dialogs& m_dialogs;
};
