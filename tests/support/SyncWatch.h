#pragma once

#include <QtGlobal>

// Watches the database's disk syncs: while it lives, the default SQLite file layer is one that
// hands everything on to the system's and counts, for write-ahead logs, the syncs and the bytes
// written since the last one. A connection opened while it lives goes through it; one opened
// before does not.
class SyncWatch {
public:
    SyncWatch();
    ~SyncWatch();
    SyncWatch(const SyncWatch&) = delete;
    SyncWatch& operator=(const SyncWatch&) = delete;

    // Bytes written to a write-ahead log and not synced to the disk since.
    static qint64 unsyncedLogBytes();
    // Syncs of a write-ahead log so far.
    static int logSyncs();
    // While set, every sync of a write-ahead log fails as a full or broken disk would.
    static void failLogSyncs(bool fail);
    // While set, the disk is full: every write to a database file or its log fails as the
    // system's would, for lack of room.
    static void fillDisk(bool full);
    // While set, a sync of a write-ahead log made on another thread than the caller's waits, as
    // on a slow disk; cleared, the waiting syncs go on.
    static void holdLogSyncs(bool hold);
};
