/*
 * Scope guard: the constructor joins the batch, then enters relaxed mode, and the destructor
 * leaves it.
 */
#include "store/RelaxedSync.h"

#include "store/Sql.h"

RelaxedSync::RelaxedSync() {
    Sql::joinPassBatch();
    Sql::enterRelaxed();
}

RelaxedSync::~RelaxedSync() {
    Sql::leaveRelaxed();
}
