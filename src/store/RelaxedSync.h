#pragma once

// The shared connection commits with synchronous=FULL: every commit reaches the disk before the
// next step. Volatile or re-sent state (the student PC table, rebuilt at every start; a login's
// register row, sent again at every login) need not wait: while this scope lives, writes join the
// pass's batch (Sql::joinPassBatch), one transaction committed without a disk sync within 10 ms;
// WAL keeps the file consistent, and the next sync of the log flushes it too.
// Collected scores are written this way as well, and acknowledged only after LogSync has brought
// the log to the disk. Inside an explicit transaction, or without an event loop, the writes
// commit as usual.
class RelaxedSync {
public:
    RelaxedSync();
    ~RelaxedSync();
    RelaxedSync(const RelaxedSync&) = delete;
    RelaxedSync& operator=(const RelaxedSync&) = delete;
};
