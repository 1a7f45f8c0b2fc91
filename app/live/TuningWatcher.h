#pragma once
// TuningWatcher: notices that a file live tuning takes (TuningEdits::Takes: the tuning, the
// kit's settings, the courses under levels/) changed on disk, for a window run.
//
// - The files are those there when it starts; their bytes then are the session's originals.
// - A worker thread looks every 250 ms: a file whose size or time stamp moved is read once two
//   looks in a row find it the same (an editor's save in several writes is waited out), and is a
//   change when its bytes differ from those taken last. So an edit reaches the game within about
//   half a second.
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
        int64_t size = -1;
        bool operator==(const Stamp&) const = default;
    };
    struct File {
        std::string path;
        Stamp seen;   // at the last look
        Stamp taken;  // when its bytes were read last
        std::string bytes;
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
