#include "RelaxedSync.h"

#include "Sql.h"

RelaxedSync::RelaxedSync() {
    Sql::joinPassBatch();
    Sql::enterRelaxed();
}

RelaxedSync::~RelaxedSync() {
    Sql::leaveRelaxed();
}
