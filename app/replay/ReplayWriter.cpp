#include "app/replay/ReplayWriter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "app/replay/ReplayFile.h"

namespace fs = std::filesystem;

namespace replay {

namespace {

constexpr uint64_t kBlockHead = 8;
/// Kept free for the end record and the head of its block.
constexpr uint64_t kLastRoom = 64;
/// Blocks are sealed every this many frames (100 ms at 60 fps), or sooner when large.
constexpr int kFramesPerBlock = 6;
constexpr uint64_t kLargeBlock = 16u << 10;
constexpr auto kWritePeriod = std::chrono::milliseconds(50);
/// The worker makes this much memory past the records ready ahead of them, so that a frame never
/// pays for a page's first touch.
constexpr uint64_t kReadyAhead = 256u << 10;

// The writer whose file a crash completes, and the handlers there were before ours.
std::atomic<ReplayWriter*> g_Guarded{nullptr};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction g_Previous[NSIG];

void OnFatalSignal(int sig) {
    if (ReplayWriter* writer = g_Guarded.exchange(nullptr)) writer->WriteOnCrash();
    // On to what would have happened without us (the sanitizers' report, a core dump).
    sigaction(sig, &g_Previous[sig], nullptr);
    raise(sig);
}

void GuardAgainstCrashes(ReplayWriter* writer) {
    static const bool installed = [] {
        // A crash from a stack overflow needs a stack of its own to run the handler on.
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
            static char altStack[64 * 1024];
            stack_t alt{};
            alt.ss_sp = altStack;
            alt.ss_size = sizeof altStack;
            sigaltstack(&alt, nullptr);
        }
        struct sigaction action {};
        action.sa_handler = &OnFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        for (int sig : kFatalSignals)
            sigaction(sig, &action, &g_Previous[sig]);
        return true;
    }();
    (void)installed;
    g_Guarded.store(writer);
}

void PutU32At(char* at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::unique_ptr<ReplayWriter> ReplayWriter::Create(const fs::path& file, std::string_view head,
                                                   std::string& error) {
    std::unique_ptr<ReplayWriter> w(new ReplayWriter());
    w->m_Capacity = kMaxBytes;
    void* arena = mmap(nullptr, w->m_Capacity, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (arena == MAP_FAILED || head.size() + kBlockHead + kLastRoom > w->m_Capacity) {
        error = "no memory for the replay";
        return nullptr;
    }
    w->m_Arena = static_cast<char*>(arena);
    std::memcpy(w->m_Arena, head.data(), head.size());

    const fs::path fresh = file.string() + ".new-" + std::to_string(getpid());
    w->m_Fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (w->m_Fd < 0) {
        error = "cannot write '" + fresh.string() + "': " + std::strerror(errno);
        return nullptr;
    }
    if (!w->WriteUpTo(head.size())) {
        error = "cannot write '" + fresh.string() + "': " + std::strerror(w->m_Errno.load());
        unlink(fresh.c_str());
        return nullptr;
    }
    if (rename(fresh.c_str(), file.c_str()) != 0) {
        error = "cannot replace '" + file.string() + "': " + std::strerror(errno);
        unlink(fresh.c_str());
        return nullptr;
    }
    w->m_Sealed = w->m_OpenStart = head.size();
    w->m_End = head.size() + kBlockHead;
    GuardAgainstCrashes(w.get());
    w->ReadyAhead();
    w->m_Worker = std::thread([raw = w.get()] { raw->Work(); });
    return w;
}

ReplayWriter::~ReplayWriter() {
    ReplayWriter* self = this;
    g_Guarded.compare_exchange_strong(self, nullptr);
    if (m_Worker.joinable()) {
        {
            std::lock_guard lock(m_Mutex);
            m_Stop = true;
        }
        m_Wake.notify_all();
        m_Worker.join();
    }
    if (m_Fd >= 0) {
        Flush();
        fdatasync(m_Fd);
        close(m_Fd);
    }
    if (m_Arena) munmap(m_Arena, m_Capacity);
}

bool ReplayWriter::Append(std::string_view record) {
    const uint64_t end = m_End.load(std::memory_order_relaxed);
    if (record.size() > m_Capacity - kLastRoom - end) return false;
    std::memcpy(m_Arena + end, record.data(), record.size());
    m_End.store(end + record.size(), std::memory_order_release);
    return true;
}

bool ReplayWriter::AppendLast(std::string_view record) {
    const uint64_t end = m_End.load(std::memory_order_relaxed);
    if (record.size() > m_Capacity - end) return false;
    std::memcpy(m_Arena + end, record.data(), record.size());
    m_End.store(end + record.size(), std::memory_order_release);
    return true;
}

void ReplayWriter::FrameDone() {
    if (++m_FramesOpen >= kFramesPerBlock ||
        m_End.load(std::memory_order_relaxed) - m_OpenStart.load(std::memory_order_relaxed) >=
            kLargeBlock)
        Seal();
}

void ReplayWriter::Seal() {
    m_FramesOpen = 0;
    const uint64_t open = m_OpenStart.load(std::memory_order_relaxed);
    const uint64_t end = m_End.load(std::memory_order_relaxed);
    if (end <= open + kBlockHead) return;
    const uint64_t length = end - open - kBlockHead;
    PutU32At(m_Arena + open, static_cast<uint32_t>(length));
    PutU32At(m_Arena + open + 4, Crc32(m_Arena + open + kBlockHead, length));
    // In this order a crash at any point finds either this block sealed or still open whole.
    m_Sealed.store(end, std::memory_order_release);
    m_OpenStart.store(end, std::memory_order_release);
    // The next block's head is kept free (Append's bound leaves room for it).
    m_End.store(end + kBlockHead, std::memory_order_release);
}

bool ReplayWriter::Flush() {
    Seal();
    m_Writing.store(true);
    const bool ok = !m_Crashed.load() && WriteUpTo(m_Sealed.load(std::memory_order_acquire));
    m_Writing.store(false);
    return ok;
}

std::string ReplayWriter::WriteFailure() const {
    const int e = m_Errno.load(std::memory_order_relaxed);
    return e ? std::strerror(e) : std::string();
}

bool ReplayWriter::WriteUpTo(uint64_t upTo) {
    if (m_Errno.load(std::memory_order_relaxed) != 0) return false;
    uint64_t at = m_Written.load(std::memory_order_relaxed);
    while (at < upTo) {
        const ssize_t n = pwrite(m_Fd, m_Arena + at, upTo - at, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            m_Errno.store(n < 0 ? errno : ENOSPC, std::memory_order_relaxed);
            return false;
        }
        at += static_cast<uint64_t>(n);
        m_Written.store(at, std::memory_order_relaxed);
    }
    return true;
}

void ReplayWriter::Work() {
    std::unique_lock lock(m_Mutex);
    while (!m_Stop) {
        m_Wake.wait_for(lock, kWritePeriod, [this] { return m_Stop; });
        // The busy flag is raised before the crash flag is read, and the crash path raises its
        // flag before it reads this one: one of the two always sees the other.
        m_Writing.store(true);
        if (!m_Crashed.load()) WriteUpTo(m_Sealed.load(std::memory_order_acquire));
        m_Writing.store(false);
        ReadyAhead();
    }
}

void ReplayWriter::ReadyAhead() {
    // The pages are made present, not written: the appends there stay the main thread's alone.
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t from = m_End.load(std::memory_order_relaxed) / page * page;
    const uint64_t to = std::min(m_Capacity, from + kReadyAhead);
    if (to > m_ReadyUpTo && from < to) {
        const uint64_t start = std::max(from, m_ReadyUpTo);
        if (madvise(m_Arena + start, to - start, MADV_POPULATE_WRITE) == 0) m_ReadyUpTo = to;
    }
}

void ReplayWriter::WriteOnCrash() {
    m_Crashed.store(true);
    // The worker may be in the middle of a write: it is given up to 100 ms to finish it.
    for (int i = 0; i < 2000 && m_Writing.load(); ++i) {
        timespec pause{0, 50'000};
        nanosleep(&pause, nullptr);
    }
    const uint64_t open = m_OpenStart.load(std::memory_order_acquire);
    const uint64_t end = m_End.load(std::memory_order_acquire);
    uint64_t upTo = open;
    if (end > open + kBlockHead) {
        const uint64_t length = end - open - kBlockHead;
        PutU32At(m_Arena + open, static_cast<uint32_t>(length));
        PutU32At(m_Arena + open + 4, Crc32(m_Arena + open + kBlockHead, length));
        upTo = end;
    }
    WriteUpTo(upTo);
}

}  // namespace replay
