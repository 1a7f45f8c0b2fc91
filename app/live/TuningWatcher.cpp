/*
 * Compares the live-tuning files on disk with the bytes last taken and queues the differences for
 * the game. The constructor takes the starting state before any worker exists; after that Work
 * calls Look on its own thread, or the caller does so by hand. Look owns the file list without a
 * lock, and the mutex covers the queue and the stop flag that the two threads share. Take empties
 * that queue from the other side.
 */
#include "app/live/TuningWatcher.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/live/TuningEdits.h"
#include "engine/io/FileOpener.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kLookPeriod = std::chrono::milliseconds(250);
/// File times are kept at a coarse tick: a file written this recently is read whatever they say.
constexpr auto kRecentlyWritten = std::chrono::seconds(1);

/// The file's bytes through the content opener (confined, bounded, never waiting on a FIFO);
/// empty when it cannot be read.
std::string ReadBytes(const fs::path& root, const std::string& path) {
    std::string error;
    return engine::ReadInFolder(root, path, engine::FileKind::Content, error).value_or("");
}

}  // namespace

TuningWatcher::TuningWatcher(fs::path contentDir, bool worker) : m_Root(std::move(contentDir)) {
    std::vector<std::string> paths;
    std::error_code ec;
    // A folder that cannot be opened sets ec and gives no files; the next folder starts over with
    // its own result.
    for (const char* folder : {"resources", "levels"})
        for (fs::directory_iterator it(m_Root / folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string rel = it->path().lexically_relative(m_Root).generic_string();
            std::error_code typeEc;
            if (it->is_regular_file(typeEc) && TuningEdits::Takes(rel)) paths.push_back(rel);
        }
    std::sort(paths.begin(), paths.end());
    for (std::string& path : paths) {
        File f;
        f.path = std::move(path);
        // Stamped before the bytes are read: a write falling in between leaves an older stamp
        // here, so the next look reads the file again.
        f.settled = StampOf(f);
        f.bytes = f.original = f.looked = ReadBytes(m_Root, f.path);
        m_Files.push_back(std::move(f));
    }
    // Started last, because Look walks m_Files without a lock and the list must be complete by
    // then.
    if (worker) m_Worker = std::thread([this] { Work(); });
}

TuningWatcher::~TuningWatcher() {
    if (!m_Worker.joinable()) return;
    {
        // Set under the mutex, so it cannot slip in between the worker's test of m_Stop and its
        // going to sleep.
        std::lock_guard lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_all();
    m_Worker.join();
}

TuningWatcher::Stamp TuningWatcher::StampOf(const File& f) const {
    struct stat st {};
    // A missing file or one that is not regular keeps the default size of -1, which Look tests
    // for.
    if (stat((m_Root / f.path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return {ns(st.st_mtim), ns(st.st_ctim), static_cast<int64_t>(st.st_size),
            static_cast<uint64_t>(st.st_ino)};
}

void TuningWatcher::Look() {
    const int64_t recent =
        std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::system_clock::now().time_since_epoch() - kRecentlyWritten)
            .count();
    for (File& f : m_Files) {
        const Stamp now = StampOf(f);
        if (now.size < 0) continue;  // gone for now: the file as it was stays
        if (now == f.settled && now.mtime < recent && now.ctime < recent) continue;
        std::string bytes = ReadBytes(m_Root, f.path);
        // Moved since the last look: it may still be being written; the next look decides.
        if (bytes != f.looked) {
            // The settled stamp stays old here, which makes the next look read again even if the
            // file is quiet by then.
            f.looked = std::move(bytes);
            continue;
        }
        f.settled = now;
        // Touched, or saved with the same content: the new stamp is kept but nothing is reported.
        if (bytes == f.bytes) continue;
        Change change{f.path, f.changed ? std::string() : f.original, bytes};
        f.changed = true;
        f.bytes = std::move(bytes);
        std::lock_guard lock(m_Mutex);
        m_Found.push_back(std::move(change));
        m_Any.store(true, std::memory_order_release);
    }
}

std::vector<TuningWatcher::Change> TuningWatcher::Take() {
    if (!m_Any.load(std::memory_order_acquire)) return {};
    std::lock_guard lock(m_Mutex);
    m_Any.store(false, std::memory_order_relaxed);
    return std::exchange(m_Found, {});
}

void TuningWatcher::Work() {
    std::unique_lock lock(m_Mutex);
    while (!m_Wake.wait_for(lock, kLookPeriod, [this] { return m_Stop; })) {
        // Look locks the same mutex to queue a change, so holding it here would deadlock, and Take
        // would wait on disk reads.
        lock.unlock();
        Look();
        lock.lock();
    }
}
