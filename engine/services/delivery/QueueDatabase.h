#pragma once
// The analytics queue on disk: `<data dir>/analytics-queue.sqlite`, the events that wait to be
// sent, oldest first, with the little state the services' rules need across launches.
//
// Rules:
// - One row per event: its service ("GameAnalytics", "Facebook"), its endpoint ("events",
//   "user_properties"), its payload (a JSON object, everything but the send-time fields) and
//   the Unix second it was made in. Rows leave only by Remove (after the service took them) or
//   by the bound (the oldest first).
// - Append writes its rows and the state in one committed transaction (WAL, synchronous
//   NORMAL): once it returns true, a kill of the process loses none of them. On false nothing
//   of it was written and the caller keeps it.
// - Several processes may share the file (two instances of the game on one data folder); SQLite
//   serialises their writes. The session counter rises in SQL, so two instances never take the
//   same number.
// - Opening: a file that is not a database of ours (not a database, damaged, another
//   application's, not a plain file) is moved aside with one error line and a fresh queue
//   starts; when no file can be used the queue lives in memory for this run, with one error
//   line.
// - Safe to call from any thread; calls are serialised.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

struct sqlite3;

namespace engine::services {

struct QueuedRow {
    std::string service;
    std::string endpoint;
    std::string payload;
    int64_t unixSeconds = 0;
};

/// What the rules remember beyond one launch, written with the rows that changed it.
struct RuleState {
    std::vector<std::string> newFacebookEventNames;
    /// Progression id -> starts since its last completion.
    std::map<std::string, int64_t> progressionAttempts;
};

class QueueDatabase {
public:
    QueueDatabase(const std::filesystem::path& dataDir, Log& log);
    ~QueueDatabase();
    QueueDatabase(const QueueDatabase&) = delete;
    QueueDatabase& operator=(const QueueDatabase&) = delete;

    static constexpr const char* kFileName = "analytics-queue.sqlite";

    struct Row {
        int64_t id = 0;
        std::string payload;
        int64_t unixSeconds = 0;
    };
    struct Appended {
        bool ok = false;
        /// Why not, when not ok.
        std::string error;
        /// Rows the bound dropped, per service.
        std::map<std::string, std::size_t> dropped;
    };

    /// Writes `rows` and `state`, then drops the oldest rows of each service beyond
    /// `maxPerService`.
    Appended Append(const std::vector<QueuedRow>& rows, const RuleState& state,
                    std::size_t maxPerService);
    /// The oldest rows of one stream, at most `count`.
    std::vector<Row> Oldest(std::string_view service, std::string_view endpoint, std::size_t count);
    /// Takes rows out; false when the database refused (they stay and go again).
    bool Remove(const std::vector<int64_t>& ids);
    std::size_t Count(std::string_view service);

    /// The next GameAnalytics session number: 1 on a new queue, then one more each call.
    int64_t NextSessionNumber();
    std::set<std::string> FacebookEventNames();
    std::map<std::string, int64_t> ProgressionAttempts();

    const std::filesystem::path& Path() const { return m_Path; }
    bool InMemory() const { return m_InMemory; }

private:
    bool Open(const char* filename, std::string& reason, bool& badContents);
    void OpenInMemory(const std::string& why);
    void Close();
    int Exec(const char* sql);

    std::filesystem::path m_Path;
    Log& m_Log;
    bool m_InMemory = false;
    std::mutex m_Mutex;
    sqlite3* m_Db = nullptr;
    int64_t m_MemorySession = 0;
};

}  // namespace engine::services
