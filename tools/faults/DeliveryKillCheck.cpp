// fault_delivery: the game, delivering to a local stand-in of both analytics services, killed
// with SIGKILL at random moments again and again on one data folder; then one more launch sends
// what the killed ones left. Every event the killed runs listed in their events logs must arrive
// at its service once.
//
//   fault_delivery --binary build/app/discwalk [--kills 100] [--seed 1] [--max-delay-ms 400]
//                  [--content DIR] [--keep]
//
// Each run plays with the bot (many events a second) and lists in its --events-out what it has
// queued. Matched per stream (GameAnalytics' events, Facebook's events, Facebook's users), in
// order, against what the server took:
// - every listed event arrives, in the order listed (the queue is first in, first out);
// - an event arrives twice only inside a batch sent again after a kill: a batch in flight when
//   its process died, whose rows were still queued;
// - an event nobody listed may arrive only where one run's events end: written to the queue in
//   the moment of a kill, before that run's events log had it;
// - the server saw no request that broke a published rule (signature, gzip, fields, limits).
// Exit 0 when every check held; each failure is one "FAIL:" line.

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <random>

#include "tests/support/AnalyticsTestServer.h"
#include "tests/support/DeliveryContent.h"
#include "tools/faults/FaultSupport.h"

namespace {

using namespace faults;
using Json = nlohmann::json;
using test_support::AnalyticsTestServer;
using Route = AnalyticsTestServer::Route;
using SteadyTime = std::chrono::steady_clock::time_point;

constexpr Route kStreams[] = {Route::GameAnalyticsEvents, Route::FacebookEvents,
                              Route::FacebookUsers};

const char* StreamName(Route r) {
    return r == Route::GameAnalyticsEvents ? "GameAnalytics events"
           : r == Route::FacebookEvents    ? "Facebook events"
                                           : "Facebook users";
}

/// The first 100 characters, as Facebook takes a text.
std::string Cut(const std::string& text) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == 100)
            return text.substr(0, i);
    return text;
}

Json CutValues(const Json& object) {
    Json out = Json::object();
    for (const auto& [key, value] : object.items())
        out[key] = value.is_string() ? Json(Cut(value.get<std::string>())) : value;
    return out;
}

/// An event as the service should see it, from an events log line; null when it is not sent.
Json Expected(const Json& line, Route& stream) {
    if (line.contains("rejected")) return nullptr;
    const std::string service = line.value("service", "");
    const std::string call = line.value("call", "");
    if (service == "GameAnalytics" && call == "DesignEvent") {
        stream = Route::GameAnalyticsEvents;
        Json e = {{"event_id", line["name"]}};
        if (line.contains("value")) e["value"] = line["value"];
        return e;
    }
    if (service == "GameAnalytics" && call == "ProgressionEvent") {
        stream = Route::GameAnalyticsEvents;
        return {{"event_id",
                 line["status"].get<std::string>() + ":" + line["progression"].get<std::string>()}};
    }
    if (service == "Facebook" && call == "LogAppEvent") {
        stream = Route::FacebookEvents;
        Json e = CutValues(line["params"]);
        e["_eventName"] = line["name"];
        return e;
    }
    if (service == "Facebook" && call == "UpdateUserProperties") {
        stream = Route::FacebookUsers;
        return CutValues(line["properties"]);
    }
    return nullptr;
}

/// An event as the server took it, in the form of Expected; null for the sessions' own events.
Json Took(const Json& item, Route stream) {
    if (stream == Route::FacebookUsers) return item["custom_data"];
    if (stream == Route::FacebookEvents) {
        Json e = item;
        e.erase("_logTime");
        return e;
    }
    const std::string category = item.value("category", "");
    if (category != "design" && category != "progression") return nullptr;
    Json e = {{"event_id", item["event_id"]}};
    if (item.contains("value")) e["value"] = item["value"];
    return e;
}

bool Same(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number())
        return std::abs(a.get<double>() - b.get<double>()) <=
               1e-6 * std::max(1.0, std::abs(a.get<double>()));
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size()) return false;
        for (const auto& [key, value] : a.items())
            if (!b.contains(key) || !Same(value, b[key])) return false;
        return true;
    }
    return a == b;
}

struct Run {
    fs::path events;
    SteadyTime start, end;
    bool killed = false;
};

struct Listed {
    Json event;
    size_t run;
    /// The first listed event of its run in this stream.
    bool firstOfRun;
};

/// The events each run listed, per stream, in order.
std::map<Route, std::vector<Listed>> ReadListed(const std::vector<Run>& runs, Report& report) {
    std::map<Route, std::vector<Listed>> listed;
    for (size_t r = 0; r < runs.size(); ++r) {
        std::map<Route, bool> seen;
        const std::vector<std::string> lines = Lines(ReadFile(runs[r].events));
        for (size_t i = 0; i < lines.size(); ++i) {
            const Json line = Json::parse(lines[i], nullptr, false);
            if (line.is_discarded()) {
                // Only the line being written when the process died may be cut short.
                if (i + 1 != lines.size() || !runs[r].killed)
                    report.Fail("run " + std::to_string(r + 1) + ": events log line " +
                                std::to_string(i + 1) + " is not JSON");
                continue;
            }
            Route stream{};
            Json e = Expected(line, stream);
            if (e.is_null()) continue;
            listed[stream].push_back({std::move(e), r, !seen[stream]});
            seen[stream] = true;
        }
    }
    return listed;
}

struct StreamResult {
    size_t listed = 0, arrived = 0, again = 0, unlisted = 0, resentBatches = 0;
};

/// Whether `batch` begins with the events `before` held: the same rows sent again.
bool BeginsAs(const std::vector<Json>& batch, const std::vector<Json>& before) {
    const size_t n = std::min(batch.size(), before.size());
    for (size_t i = 0; i < n; ++i)
        if (!Same(batch[i], before[i])) return false;
    return n > 0;
}

/// One way of reading the batches so far: how far the listed events have arrived.
struct Reading {
    size_t p = 0;  // the next listed event not yet arrived
    StreamResult counts;
};

/// Reads `items[skip..]` as rows queued after those before: each the next listed event, or one
/// queued at a kill where one run's listed events end. False, with `why`, when that fails.
bool ReadOn(const std::vector<Json>& items, size_t skip, const std::vector<Listed>& listed,
            Reading& r, std::string& why) {
    for (size_t i = skip; i < items.size(); ++i) {
        if (r.p < listed.size() && Same(items[i], listed[r.p].event)) {
            ++r.p;
            ++r.counts.arrived;
        } else if (r.p == 0 || r.p == listed.size() || listed[r.p].firstOfRun) {
            ++r.counts.unlisted;
        } else {
            why = items[i].dump() + " arrived, but the next listed event (run " +
                  std::to_string(listed[r.p].run + 1) + ") is " + listed[r.p].event.dump();
            return false;
        }
    }
    return true;
}

/// Walks what the server took against what the runs listed (see the top of the file). A batch
/// is the oldest rows then queued; one that begins as the batch before it did, with a kill
/// between the two, may be that batch sent again (its rows still queued when their process
/// died) or, where runs list the same events, new rows: every reading that fits is followed,
/// and the one with the fewest batches sent again is kept.
StreamResult Match(Route stream, const std::vector<Listed>& listed,
                   const std::vector<AnalyticsTestServer::Batch>& batches,
                   const std::vector<Run>& runs, Report& report) {
    const std::string name = StreamName(stream);
    std::map<size_t, Reading> readings = {{0, Reading{}}};
    std::vector<Json> previous;
    SteadyTime previousAt{};
    for (const AnalyticsTestServer::Batch& batch : batches) {
        std::vector<Json> items;
        for (const Json& item : batch.items)
            if (Json e = Took(item, stream); !e.is_null()) items.push_back(std::move(e));
        if (items.empty()) continue;
        // A request a killed run had already written to its socket is read by the server after
        // the kill: the kill may come up to a second before the batch it cut off.
        bool afterKill = false;
        for (const Run& r : runs)
            afterKill = afterKill || (r.killed && r.end + std::chrono::seconds(1) >= previousAt &&
                                      r.end <= batch.at);
        const bool mayBeAgain = afterKill && BeginsAs(items, previous);
        std::map<size_t, Reading> next;
        std::string why;
        for (const auto& [p, reading] : readings)
            for (bool again : {false, true}) {
                if (again && !mayBeAgain) continue;
                Reading r = reading;
                const size_t skip = again ? std::min(items.size(), previous.size()) : 0;
                r.counts.again += skip;
                r.counts.resentBatches += again;
                if (!ReadOn(items, skip, listed, r, why)) continue;
                auto it = next.find(r.p);
                if (it == next.end() || r.counts.resentBatches < it->second.counts.resentBatches)
                    next[r.p] = r;
            }
        if (next.empty()) {
            report.Fail(name + ": " + why);
            StreamResult counts = readings.begin()->second.counts;
            counts.listed = listed.size();
            return counts;
        }
        readings = std::move(next);
        previous = std::move(items);
        previousAt = batch.at;
    }
    Reading best = readings.rbegin()->second;
    best.counts.listed = listed.size();
    if (best.p < listed.size())
        report.Fail(name + ": " + std::to_string(listed.size() - best.p) +
                    " listed events never arrived, the first of run " +
                    std::to_string(listed[best.p].run + 1) + ": " + listed[best.p].event.dump());
    return best.counts;
}

/// Rows waiting in the data folder's queue, read without the game's code; -1 while unreadable.
long long Queued(const fs::path& data) {
    sqlite3* db = nullptr;
    long long count = -1;
    const fs::path file = data / "analytics-queue.sqlite";
    if (fs::exists(file) &&
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 500);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM queue", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            count = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    const Args args(argc, argv);
    const std::string binary = args.Text("binary", "");
    if (binary.empty() || !args.Bad().empty()) {
        std::fprintf(stderr,
                     "usage: fault_delivery --binary PATH [--kills N] [--seed N] "
                     "[--max-delay-ms N] [--content DIR] [--keep]\n");
        return 2;
    }
    Scratch root("discwalk-fault-delivery");
    if (args.Has("keep")) root.Keep();
    Report report;
    const fs::path shipped = args.Text("content", DW_CONTENT_DIR);
    AnalyticsTestServer server({}, test_support::ShippedDimensions(shipped));
    const fs::path content = root.Path() / "content";
    test_support::CopyContentForDelivery(shipped, content, server);
    const fs::path data = root.Path() / "data";

    const int kills = static_cast<int>(args.Number("kills", 100));
    std::mt19937 random(static_cast<unsigned>(args.Number("seed", 1)));
    std::uniform_int_distribution<int> delay(0, static_cast<int>(args.Number("max-delay-ms", 400)));
    std::vector<Run> runs;
    auto start = [&](int k, std::vector<std::string> extra) {
        Run run;
        run.events = root.Path() / ("events-" + std::to_string(k) + ".jsonl");
        extra.insert(extra.end(), {"--content-dir", content.string(), "--events-out",
                                   run.events.string(), "--seed", std::to_string(k)});
        run.start = std::chrono::steady_clock::now();
        const fs::path log = root.Path() / ("run-" + std::to_string(k) + ".log");
        return std::make_pair(Start(GameArgs(binary, data, log, extra), log), run);
    };
    int endedByThemselves = 0;
    for (int k = 1; k <= kills; ++k) {
        auto [child, run] = start(k, {"--autoplay", "--levels", "100000000"});
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        ::kill(child.pid, SIGKILL);
        if (Wait(child) != -SIGKILL) ++endedByThemselves;
        run.end = std::chrono::steady_clock::now();
        run.killed = true;
        runs.push_back(run);
    }

    // One more launch, waiting on the welcome screen, sends what the killed ones left; it is
    // stopped once the queue is empty and its own events are in (nothing then is in flight).
    auto [last, lastRun] = start(kills + 1, {});
    size_t lastLines = 0;
    auto stableSince = std::chrono::steady_clock::now();
    bool drained = AnalyticsTestServer::WaitFor(
        [&] {
            const size_t lines = Lines(ReadFile(lastRun.events)).size();
            if (lines != lastLines) {
                lastLines = lines;
                stableSince = std::chrono::steady_clock::now();
            }
            return lines > 0 && Queued(data) == 0 &&
                   std::chrono::steady_clock::now() - stableSince > std::chrono::milliseconds(300);
        },
        std::chrono::seconds(120));
    ::kill(last.pid, SIGKILL);
    Wait(last);
    lastRun.end = std::chrono::steady_clock::now();
    runs.push_back(lastRun);
    if (!drained) report.Fail("the last launch did not empty the queue in 120 s");

    for (const std::string& v : server.Violations())
        report.Fail("the server: " + v);
    // What the server took, batch by batch, beside the runs' events logs, for a look afterwards.
    if (args.Has("keep"))
        for (Route stream : kStreams) {
            std::ofstream out(root.Path() / (std::string(StreamName(stream)) + ".jsonl"));
            for (const auto& batch : server.Batches(stream)) {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    batch.at - runs.front().start)
                                    .count();
                out << Json{{"ms", ms}, {"items", batch.items}}.dump() << "\n";
            }
            std::printf("kept in %s\n", root.Path().c_str());
        }
    std::map<Route, std::vector<Listed>> listed = ReadListed(runs, report);
    StreamResult total;
    for (Route stream : kStreams) {
        const StreamResult r = Match(stream, listed[stream], server.Batches(stream), runs, report);
        std::printf(
            "%s: %zu listed, %zu arrived, %zu sent again in %zu batches after a kill, %zu "
            "queued at a kill before their run listed them\n",
            StreamName(stream), r.listed, r.arrived, r.again, r.resentBatches, r.unlisted);
        total.listed += r.listed;
        total.arrived += r.arrived;
    }
    if (total.listed == 0) report.Fail("no run listed any event");
    if (args.Has("keep")) {
        std::ofstream out(root.Path() / "runs.txt");
        for (size_t r = 0; r < runs.size(); ++r)
            out << "run " << r + 1 << ": "
                << std::chrono::duration_cast<std::chrono::milliseconds>(runs[r].start -
                                                                         runs.front().start)
                       .count()
                << " to "
                << std::chrono::duration_cast<std::chrono::milliseconds>(runs[r].end -
                                                                         runs.front().start)
                       .count()
                << " ms\n";
    }
    std::printf(
        "delivery kill: %d SIGKILLs on one folder (%d ended by themselves), then one "
        "launch to send what was left; %zu of %zu listed events arrived\n",
        kills, endedByThemselves, total.arrived, total.listed);
    std::printf("%s: %d failures\n", report.Failures() ? "FAILED" : "passed", report.Failures());
    return report.Failures() ? 1 : 0;
}
