#pragma once
// ReplayWriter: appends a replay's records to its file without ever making a frame wait.
//
// - Records are copied into one region of memory reserved for the whole file (kMaxBytes, made
//   present by the worker a little ahead of the records, so a frame never meets a fresh page)
//   and sealed into blocks every few frames; a worker thread writes what is sealed to the file
//   every 50 ms. A frame pays for the copy of its records, and every sixth one for the check of
//   a block.
// - The file is made beside its name (mode 0600: it holds the device's identifier and the
//   store) and renamed over it once its head is written, so a launch replaces the last
//   session's replay at once and whole.
// - A crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) seals what is open and writes the rest
//   before the process dies, so the file ends with the frame that crashed; the signal then goes
//   on to the handler there was before. A kill loses at most the last 50 ms. One writer at a
//   time is guarded so: the latest made.
// - At its bound Append refuses (false) and appends nothing; room for a last small record (the
//   end) is always kept.
// - A write that fails (a full disk) stops the writing for good; WriteFailure says why.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace replay {

class ReplayWriter {
public:
    /// Writes `head` (the file start and the header block) to `file`; null with `error` set.
    static std::unique_ptr<ReplayWriter> Create(const std::filesystem::path& file,
                                                std::string_view head, std::string& error);
    /// Seals, writes the rest and closes.
    ~ReplayWriter();
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;

    /// Appends one whole record to the open block; false, appending nothing, when the file
    /// would pass its bound.
    bool Append(std::string_view record);
    /// Appends a record in the room kept for the last one (the end); false when even that is
    /// too small.
    bool AppendLast(std::string_view record);
    /// A frame ended: every few frames the open block is sealed for the worker.
    void FrameDone();
    /// Seals and writes everything now; false when a write failed.
    bool Flush();
    /// Whether writing stopped, and why (empty while it goes on).
    bool WriteFailed() const { return m_Errno.load(std::memory_order_relaxed) != 0; }
    std::string WriteFailure() const;
    /// Bytes appended so far, the file's head included.
    uint64_t Size() const { return m_End.load(std::memory_order_relaxed); }

    /// The crash path: seals what is open and writes everything not written yet. Async-signal
    /// safe; for the signal handler.
    void WriteOnCrash();

private:
    ReplayWriter() = default;
    void Seal();
    /// Writes [m_Written, upTo); the worker's and the crash path's one writer.
    bool WriteUpTo(uint64_t upTo);
    void Work();
    /// Makes the memory ahead of the records present (the worker's).
    void ReadyAhead();

    int m_Fd = -1;
    char* m_Arena = nullptr;
    uint64_t m_Capacity = 0;
    // The open block starts at m_OpenStart (its head there, filled in when sealed); m_End is the
    // end of the last whole record appended; m_Sealed the end of the last sealed block.
    std::atomic<uint64_t> m_OpenStart{0};
    std::atomic<uint64_t> m_End{0};
    std::atomic<uint64_t> m_Sealed{0};
    std::atomic<uint64_t> m_Written{0};
    int m_FramesOpen = 0;
    uint64_t m_ReadyUpTo = 0;  // the worker's
    std::atomic<bool> m_Writing{false};
    std::atomic<bool> m_Crashed{false};
    std::atomic<int> m_Errno{0};

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop = false;
    std::thread m_Worker;
};

}  // namespace replay
