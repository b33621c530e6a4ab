/*
 * Puts a counting layer under SQLite. The constructor registers a file layer as the default, and
 * every call on it is handed on to the system's layer it replaced; the destructor makes the
 * system's layer the default again. Each opened file is a WatchedFile whose real file lives in the
 * bytes right after it. The file methods forward to that real file, and for write-ahead logs they
 * also count written bytes and syncs in process-wide atomics. They can also fail writes, fail
 * syncs, or hold syncs back on a condition variable. The static members read and set those
 * globals, which the constructor resets.
 */
#include "SyncWatch.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {
// The counts outlive the watch: files opened through it may still be closed afterwards.
std::atomic<qint64> g_unsynced{0};
std::atomic<int> g_syncs{0};
std::atomic<bool> g_failSyncs{false};
std::atomic<bool> g_full{false};
std::mutex g_holdMutex;
std::condition_variable g_holdReleased;
// g_hold and g_holder are guarded by g_holdMutex. A log sync waits while g_hold is set, unless it
// runs on g_holder's thread.
bool g_hold = false;
std::thread::id g_holder;
// The layer that was the default when the watch was made. Every forwarded call goes to it, and the
// destructor restores it.
sqlite3_vfs* g_system = nullptr;
sqlite3_vfs g_watch;
sqlite3_io_methods g_methods;

// base must stay the first member, because SQLite hands the methods a pointer to the sqlite3_file
// it allocated and they cast it back. The system's file follows this struct in the same
// allocation.
struct WatchedFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool isLog;
};

sqlite3_file* realOf(sqlite3_file* file) {
    return reinterpret_cast<WatchedFile*>(file)->real;
}

// Closes the system's file only if it has methods; a file that was never opened has nothing to
// close.
int fileClose(sqlite3_file* file) {
    sqlite3_file* real = realOf(file);
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int fileRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    return realOf(file)->pMethods->xRead(realOf(file), buffer, amount, offset);
}
int fileWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset) {
    // While the disk is marked full, every write through the layer fails before reaching the
    // system, for logs and database files alike.
    if (g_full)
        return SQLITE_FULL;
    const int rc = realOf(file)->pMethods->xWrite(realOf(file), buffer, amount, offset);
    // Only successful log writes count. For example, two 4096-byte writes with no sync between
    // them leave 8192 unsynced bytes.
    if (rc == SQLITE_OK && reinterpret_cast<WatchedFile*>(file)->isLog)
        g_unsynced += amount;
    return rc;
}
int fileTruncate(sqlite3_file* file, sqlite3_int64 size) {
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}
int fileSync(sqlite3_file* file, int flags) {
    // The wait comes before the failure check, so a held sync that is set to fail still waits
    // first. A sync on the holder's own thread is never held.
    if (reinterpret_cast<WatchedFile*>(file)->isLog) {
        std::unique_lock lock(g_holdMutex);
        g_holdReleased.wait(lock, [] { return !g_hold || std::this_thread::get_id() == g_holder; });
    }
    if (g_failSyncs && reinterpret_cast<WatchedFile*>(file)->isLog)
        return SQLITE_IOERR_FSYNC;
    const int rc = realOf(file)->pMethods->xSync(realOf(file), flags);
    // A successful log sync zeroes the single global count, so the bytes of every log are cleared,
    // not only this file's.
    if (rc == SQLITE_OK && reinterpret_cast<WatchedFile*>(file)->isLog) {
        g_unsynced = 0;
        ++g_syncs;
    }
    return rc;
}
int fileSize(sqlite3_file* file, sqlite3_int64* size) {
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}
int fileLock(sqlite3_file* file, int level) {
    return realOf(file)->pMethods->xLock(realOf(file), level);
}
int fileUnlock(sqlite3_file* file, int level) {
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}
int fileCheckReservedLock(sqlite3_file* file, int* out) {
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}
int fileControl(sqlite3_file* file, int op, void* arg) {
    return realOf(file)->pMethods->xFileControl(realOf(file), op, arg);
}
int fileSectorSize(sqlite3_file* file) {
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}
int fileDeviceCharacteristics(sqlite3_file* file) {
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}
int fileShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    return realOf(file)->pMethods->xShmMap(realOf(file), page, size, extend, out);
}
int fileShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return realOf(file)->pMethods->xShmLock(realOf(file), offset, n, flags);
}
void fileShmBarrier(sqlite3_file* file) {
    realOf(file)->pMethods->xShmBarrier(realOf(file));
}
int fileShmUnmap(sqlite3_file* file, int deleteFlag) {
    return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
}
int fileFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return realOf(file)->pMethods->xFetch(realOf(file), offset, amount, out);
}
int fileUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return realOf(file)->pMethods->xUnfetch(realOf(file), offset, page);
}

int watchOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* watched = reinterpret_cast<WatchedFile*>(file);
    // The system's file starts right after the WatchedFile header, inside the buffer of szOsFile
    // bytes that SQLite allocated.
    watched->real = reinterpret_cast<sqlite3_file*>(watched + 1);
    // Only files opened as write-ahead logs are counted, or can have their syncs failed or held.
    watched->isLog = (flags & SQLITE_OPEN_WAL) != 0;
    const int rc = g_system->xOpen(g_system, name, watched->real, flags, outFlags);
    // A file the system could not open has no methods; neither has the watched one then.
    watched->base.pMethods = watched->real->pMethods ? &g_methods : nullptr;
    return rc;
}
int watchDelete(sqlite3_vfs*, const char* name, int syncDir) {
    return g_system->xDelete(g_system, name, syncDir);
}
int watchAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_system->xAccess(g_system, name, flags, out);
}
int watchFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_system->xFullPathname(g_system, name, size, out);
}
void* watchDlOpen(sqlite3_vfs*, const char* name) {
    return g_system->xDlOpen(g_system, name);
}
void watchDlError(sqlite3_vfs*, int size, char* out) {
    g_system->xDlError(g_system, size, out);
}
void (*watchDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_system->xDlSym(g_system, handle, symbol);
}
void watchDlClose(sqlite3_vfs*, void* handle) {
    g_system->xDlClose(g_system, handle);
}
int watchRandomness(sqlite3_vfs*, int size, char* out) {
    return g_system->xRandomness(g_system, size, out);
}
int watchSleep(sqlite3_vfs*, int microseconds) {
    return g_system->xSleep(g_system, microseconds);
}
int watchCurrentTime(sqlite3_vfs*, double* out) {
    return g_system->xCurrentTime(g_system, out);
}
int watchGetLastError(sqlite3_vfs*, int size, char* out) {
    return g_system->xGetLastError ? g_system->xGetLastError(g_system, size, out) : 0;
}
int watchCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_system->xCurrentTimeInt64(g_system, out);
}
} // namespace

SyncWatch::SyncWatch() {
    // Passing null finds the current default layer: the one this watch wraps and later restores.
    g_system = sqlite3_vfs_find(nullptr);
    g_unsynced = 0;
    g_syncs = 0;
    g_failSyncs = false;
    g_full = false;
    // Version 3 of the method table, so the shared-memory methods that write-ahead logging uses
    // and the fetch methods are forwarded too.
    g_methods = sqlite3_io_methods{3,
                                   fileClose,
                                   fileRead,
                                   fileWrite,
                                   fileTruncate,
                                   fileSync,
                                   fileSize,
                                   fileLock,
                                   fileUnlock,
                                   fileCheckReservedLock,
                                   fileControl,
                                   fileSectorSize,
                                   fileDeviceCharacteristics,
                                   fileShmMap,
                                   fileShmLock,
                                   fileShmBarrier,
                                   fileShmUnmap,
                                   fileFetch,
                                   fileUnfetch};
    std::memset(&g_watch, 0, sizeof g_watch);
    // Version 2 supplies xGetLastError and xCurrentTimeInt64. The system-call override members
    // stay zero from the memset.
    g_watch.iVersion = 2;
    // If the system's file takes N bytes, each open file gets sizeof(WatchedFile) + N bytes, with
    // the header first.
    g_watch.szOsFile = static_cast<int>(sizeof(WatchedFile)) + g_system->szOsFile;
    g_watch.mxPathname = g_system->mxPathname;
    g_watch.zName = "sync-watch";
    g_watch.xOpen = watchOpen;
    g_watch.xDelete = watchDelete;
    g_watch.xAccess = watchAccess;
    g_watch.xFullPathname = watchFullPathname;
    g_watch.xDlOpen = watchDlOpen;
    g_watch.xDlError = watchDlError;
    g_watch.xDlSym = watchDlSym;
    g_watch.xDlClose = watchDlClose;
    g_watch.xRandomness = watchRandomness;
    g_watch.xSleep = watchSleep;
    g_watch.xCurrentTime = watchCurrentTime;
    g_watch.xGetLastError = watchGetLastError;
    g_watch.xCurrentTimeInt64 = watchCurrentTimeInt64;
    // The second argument 1 makes this layer the default, so connections opened from now on go
    // through it.
    sqlite3_vfs_register(&g_watch, 1);
}

void SyncWatch::fillDisk(bool full) {
    g_full = full;
}

SyncWatch::~SyncWatch() {
    // Releases any held syncs first, so a thread waiting in fileSync is not left blocked once the
    // watch is gone.
    holdLogSyncs(false);
    g_full = false;
    sqlite3_vfs_unregister(&g_watch);
    // Registering the system's layer again with 1 makes it the default once more.
    sqlite3_vfs_register(g_system, 1);
}

qint64 SyncWatch::unsyncedLogBytes() {
    return g_unsynced;
}

int SyncWatch::logSyncs() {
    return g_syncs;
}

void SyncWatch::failLogSyncs(bool fail) {
    g_failSyncs = fail;
}

void SyncWatch::holdLogSyncs(bool hold) {
    {
        const std::lock_guard lock(g_holdMutex);
        g_hold = hold;
        // The caller is recorded even when clearing the hold. While the hold is set, only syncs on
        // the caller's thread pass.
        g_holder = std::this_thread::get_id();
    }
    // Notifies after the lock is released, so waiting syncs recheck the predicate and go on once
    // the hold is cleared.
    g_holdReleased.notify_all();
}
