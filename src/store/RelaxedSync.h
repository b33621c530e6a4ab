#pragma once

// The shared connection commits with synchronous=FULL: every commit reaches the disk before the
// next step. Volatile or re-sent state (the student PC table, rebuilt at every start; a login's
// register row, sent again at every login) may skip the sync while this scope lives; WAL keeps the
// file consistent, and the next sync of the log flushes it too. Collected scores are committed
// this way as well, and acknowledged only after LogSync has brought the log to the disk.
class RelaxedSync {
public:
    RelaxedSync();
    ~RelaxedSync();
    RelaxedSync(const RelaxedSync&) = delete;
    RelaxedSync& operator=(const RelaxedSync&) = delete;
};
