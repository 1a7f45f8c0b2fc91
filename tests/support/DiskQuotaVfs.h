/*
 * Wraps the system's SQLite VFS and lets its files draw on one process-wide byte counter. Open
 * puts a File record in front of the system's own file object and gives SQLite the table from
 * Methods(), so later calls on that file arrive here and go on to the inner file. Write and ShmMap
 * take room before the real call; Truncate and Delete return it once the real call has succeeded.
 */
#pragma once
// A disk with little room, for tests of what a full disk does to SQLite files. Installed as the
// default SQLite VFS, it hands everything to the system's own, but counts the room the files
// take: a write that would grow a file past the room left fails as a full disk fails it
// (SQLITE_FULL), and so does growing the shared-memory file (SQLITE_IOERR_SHMSIZE). Truncating
// or deleting a file gives its room back. Unlimited until SetRoom says otherwise.
//
//   test_support::DiskQuotaVfs::Install();   // before the first database opens
//   test_support::DiskQuotaVfs::SetRoom(0);  // the disk is full from now on
//   test_support::DiskQuotaVfs::SetRoom(-1); // room again

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

namespace test_support {

class DiskQuotaVfs {
public:
    static void Install() {
        // The initializer runs once, so later calls change nothing. The system's VFS has to be
        // looked up before this one becomes the default, or Real() would be this VFS and forwarded
        // calls would come back here.
        static const bool installed = [] {
            sqlite3_initialize();
            Real() = sqlite3_vfs_find(nullptr);
            static sqlite3_vfs vfs = *Real();
            vfs.zName = "dw-disk-quota";
            vfs.pAppData = nullptr;
            // SQLite allocates this many bytes per file: the File record, then the system's own
            // object, which Inner() finds right behind it.
            vfs.szOsFile = int(sizeof(File)) + Real()->szOsFile;
            vfs.xOpen = &Open;
            vfs.xDelete = &Delete;
            // The wrappers pass Real(), not the VFS they were called with, so that the system's
            // methods see their own struct and its pAppData, which is cleared in this copy.
            vfs.xAccess = [](sqlite3_vfs*, const char* n, int f, int* out) {
                return Real()->xAccess(Real(), n, f, out);
            };
            vfs.xFullPathname = [](sqlite3_vfs*, const char* n, int size, char* out) {
                return Real()->xFullPathname(Real(), n, size, out);
            };
            vfs.xDlOpen = nullptr;
            vfs.xDlError = nullptr;
            vfs.xDlSym = nullptr;
            vfs.xDlClose = nullptr;
            vfs.xRandomness = [](sqlite3_vfs*, int n, char* out) {
                return Real()->xRandomness(Real(), n, out);
            };
            vfs.xSleep = [](sqlite3_vfs*, int us) { return Real()->xSleep(Real(), us); };
            vfs.xCurrentTime = [](sqlite3_vfs*, double* t) {
                return Real()->xCurrentTime(Real(), t);
            };
            vfs.xGetLastError = [](sqlite3_vfs*, int n, char* out) {
                return Real()->xGetLastError(Real(), n, out);
            };
            vfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* t) {
                return Real()->xCurrentTimeInt64(Real(), t);
            };
            // xCurrentTimeInt64 counts from version 2. The copied struct may also carry the
            // system-call methods of version 3, which SQLite then ignores here.
            vfs.iVersion = 2;
            return sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
        }();
        (void)installed;
    }

    /// Bytes the files may still grow by; -1 for no limit.
    static void SetRoom(std::int64_t bytes) { RoomLeft() = bytes; }
    static std::int64_t Room() { return RoomLeft(); }

private:
    // base must stay the first member: SQLite holds a pointer to it, and Of() casts that pointer
    // back to the whole record.
    struct File {
        sqlite3_file base;
        sqlite3_int64 size;
        char shm[512];  // the shared-memory file beside a main database, else empty
        sqlite3_file* Inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    static sqlite3_vfs*& Real() {
        static sqlite3_vfs* real = nullptr;
        return real;
    }
    static std::atomic<std::int64_t>& RoomLeft() {
        static std::atomic<std::int64_t> room{-1};
        return room;
    }
    // Takes all of `bytes` or nothing: with 100 left, 40 leaves 60, while 101 fails and leaves the
    // 100 untouched. A failed exchange reloads `room`, so the check is repeated on the new value.
    // A negative room means no limit, and nothing is counted.
    static bool Take(std::int64_t bytes) {
        std::int64_t room = RoomLeft().load();
        while (room >= 0) {
            if (room < bytes) return false;
            if (RoomLeft().compare_exchange_weak(room, room - bytes)) return true;
        }
        return true;
    }
    static void GiveBack(std::int64_t bytes) {
        std::int64_t room = RoomLeft().load();
        while (room >= 0 && !RoomLeft().compare_exchange_weak(room, room + bytes)) {
        }
    }
    static std::int64_t SizeOf(const char* path) {
        struct stat st {};
        return path && *path && ::stat(path, &st) == 0 ? std::int64_t(st.st_size) : 0;
    }

    static File& Of(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }
    static sqlite3_file* In(sqlite3_file* f) { return Of(f).Inner(); }

    static int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
        File& file = Of(f);
        // Only bytes past the known end cost room. At size 4096, writing 4096 bytes at offset 0
        // takes none, so it can succeed on a full disk; the same write at offset 4096 takes 4096.
        const sqlite3_int64 end = offset + amount;
        const sqlite3_int64 grows = end > file.size ? end - file.size : 0;
        if (grows > 0 && !Take(grows)) return SQLITE_FULL;
        const int rc = In(f)->pMethods->xWrite(In(f), data, amount, offset);
        if (rc == SQLITE_OK)
            file.size += grows;
        else
            GiveBack(grows);
        return rc;
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        const int rc = In(f)->pMethods->xTruncate(In(f), size);
        if (rc == SQLITE_OK && size < Of(f).size) {
            GiveBack(Of(f).size - size);
            Of(f).size = size;
        }
        return rc;
    }
    static int ShmMap(sqlite3_file* f, int region, int regionSize, int extend, void volatile** p) {
        // Regions count from 0: region 1 of 32768 bytes needs 65536, so a file already at 32768
        // takes another 32768. The size is read from the disk each time, as other connections may
        // have grown the file.
        const std::int64_t needs = std::int64_t(region + 1) * regionSize;
        const std::int64_t has = SizeOf(Of(f).shm);
        if (extend && needs > has && !Take(needs - has)) return SQLITE_IOERR_SHMSIZE;
        return In(f)->pMethods->xShmMap(In(f), region, regionSize, extend, p);
    }

    static const sqlite3_io_methods* Methods() {
        // The entries are positional and must keep the order of sqlite3_io_methods. Version 3
        // promises xFetch and xUnfetch, so both must be present.
        static const sqlite3_io_methods methods = {
            3,
            [](sqlite3_file* f) {
                const int rc = In(f)->pMethods ? In(f)->pMethods->xClose(In(f)) : SQLITE_OK;
                return rc;
            },
            [](sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
                return In(f)->pMethods->xRead(In(f), out, n, at);
            },
            &Write,
            &Truncate,
            [](sqlite3_file* f, int flags) { return In(f)->pMethods->xSync(In(f), flags); },
            [](sqlite3_file* f, sqlite3_int64* size) {
                return In(f)->pMethods->xFileSize(In(f), size);
            },
            [](sqlite3_file* f, int lock) { return In(f)->pMethods->xLock(In(f), lock); },
            [](sqlite3_file* f, int lock) { return In(f)->pMethods->xUnlock(In(f), lock); },
            [](sqlite3_file* f, int* out) {
                return In(f)->pMethods->xCheckReservedLock(In(f), out);
            },
            [](sqlite3_file* f, int op, void* arg) {
                return In(f)->pMethods->xFileControl(In(f), op, arg);
            },
            [](sqlite3_file* f) { return In(f)->pMethods->xSectorSize(In(f)); },
            [](sqlite3_file* f) { return In(f)->pMethods->xDeviceCharacteristics(In(f)); },
            &ShmMap,
            [](sqlite3_file* f, int offset, int n, int flags) {
                return In(f)->pMethods->xShmLock(In(f), offset, n, flags);
            },
            [](sqlite3_file* f) { In(f)->pMethods->xShmBarrier(In(f)); },
            [](sqlite3_file* f, int deleteFlag) {
                return In(f)->pMethods->xShmUnmap(In(f), deleteFlag);
            },
            // No memory-mapped reads: every page goes through xRead.
            [](sqlite3_file*, sqlite3_int64, int, void** p) {
                *p = nullptr;
                return SQLITE_OK;
            },
            [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; },
        };
        return &methods;
    }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags,
                    int* outFlags) {
        File& file = Of(f);
        // With null methods SQLite does not call xClose after a failed open.
        file.base.pMethods = nullptr;
        file.size = 0;
        file.shm[0] = 0;
        const int rc = Real()->xOpen(Real(), name, file.Inner(), flags, outFlags);
        if (rc != SQLITE_OK) return rc;
        file.base.pMethods = Methods();
        // Starting from the real size means that content already in the file is not charged.
        In(f)->pMethods->xFileSize(In(f), &file.size);
        // The 5 covers "-shm" and the terminating zero, so names of up to 506 characters fit.
        if ((flags & SQLITE_OPEN_MAIN_DB) && name && std::strlen(name) + 5 < sizeof file.shm) {
            std::strcpy(file.shm, name);
            std::strcat(file.shm, "-shm");
        }
        return rc;
    }
    static int Delete(sqlite3_vfs*, const char* name, int syncDir) {
        // Measured first, since stat finds nothing after the delete.
        const std::int64_t size = SizeOf(name);
        const int rc = Real()->xDelete(Real(), name, syncDir);
        if (rc == SQLITE_OK) GiveBack(size);
        return rc;
    }
};

}  // namespace test_support
