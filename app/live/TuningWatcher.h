#pragma once
// TuningWatcher: notices that a file live tuning takes (TuningEdits::Takes: the tuning, the
// kit's settings, the courses under levels/) changed on disk, for a window run.
//
// - The files are those there when it starts; their bytes then are the session's originals.
// - A worker thread looks every 250 ms. A file is read when its size, time stamps or inode moved,
//   or while it was written in the last second (file times are coarser than a look, so a second
//   save of the same size may not move them); it is a change once two looks in a row read the same
//   bytes (an editor's save in several writes is waited out) and those differ from the bytes
//   taken last. So an edit reaches the game within about half a second, and an untouched file
//   costs one stat a look.
// - Take hands the changes found so far to the main thread, oldest first, each with the file's
//   new bytes and, the first time it changes, its original bytes (a replay plays the start of
//   the session with those).
// - Look is the worker's one step; a watcher made without its worker (tests) is looked by hand,
//   so no test waits on a clock.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TuningWatcher {
public:
    struct Change {
        std::string path;  // content-relative
        /// The bytes at the start; empty after the file's first change.
        std::string original;
        std::string bytes;
    };

    /// Reads the files' bytes now; `worker` starts the looking thread.
    TuningWatcher(std::filesystem::path contentDir, bool worker = true);
    ~TuningWatcher();
    TuningWatcher(const TuningWatcher&) = delete;
    TuningWatcher& operator=(const TuningWatcher&) = delete;

    void Look();
    std::vector<Change> Take();

private:
    struct Stamp {
        int64_t mtime = -1;
        int64_t ctime = -1;
        int64_t size = -1;
        uint64_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct File {
        std::string path;
        Stamp settled;       // when its bytes were last found settled
        std::string looked;  // the bytes the last look read
        std::string bytes;   // the bytes taken last
        std::string original;
        bool changed = false;
    };
    Stamp StampOf(const File& f) const;
    void Work();

    std::filesystem::path m_Root;
    std::vector<File> m_Files;  // the worker's (or the test's) alone
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop = false;
    std::vector<Change> m_Found;
    std::atomic<bool> m_Any{false};  // m_Found is not empty: Take skips the lock each frame
    std::thread m_Worker;
};
