// What an analytics event costs the frame while the delivery is on, and how soon it is safe on
// disk.
//
//   Delivery/LogEventFrameCost: the game scene with the delivery configured for both services
//                       (offline: nothing listens at their URLs, so the sender only waits), and
//                       the kit's LogEvent of a level event (five parameters, to Facebook and
//                       GameAnalytics) called again and again on the frame thread. Each call is
//                       timed alone on the steady clock; "median_us" and "p99_us" over them.
//   Delivery/WrittenAfter: the same game; one LogEvent, then the time until its rows are in
//                       the queue database (read with a connection of our own), again and
//                       again; "median_ms" and "max_ms" over them. A process killed at any
//                       moment loses at most that much.
// The worlds have no log sink, so the calls' log lines cost what the log's switch costs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "_ZantrelSDK_Slim/analytics/AnalyticsManager.h"
#include "_ZantrelSDK_Slim/core/Managers.h"
#include "app/GameHost.h"
#include "engine/core/World.h"
#include "engine/services/delivery/EventDelivery.h"
#include "tests/support/DeliveryContent.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using test_support::TempDir;

/// The game scene, started, delivering to both services at an address where nothing listens.
struct DeliveringGame {
    DeliveringGame() {
        std::string refused = test_support::TestHttpServer::RefusedUrl();
        refused = refused.substr(0, refused.rfind('/'));
        test_support::CopyContentForDelivery(DW_CONTENT_DIR, dir.Path() / "content", {}, refused,
                                             refused + "/v21.0");
        HostSettings s;
        s.contentDir = dir.Path() / "content";
        s.dataDir = dir.Path() / "data";
        fs::create_directories(s.dataDir);
        s.deliverEvents = true;
        host = std::make_unique<GameHost>(s);
        if (!host->LoadScene("Game")) throw std::runtime_error("the game scene does not load");
        for (int i = 0; i < 10; ++i)
            host->Step(engine::TicksFromSeconds(1.0 / 60.0));
        delivery = host->World().Services().Get<engine::services::EventDelivery>();
        auto* hub = ZantrelSDKSlim::Managers::Instance();
        analytics = hub ? hub->Analytics.Get() : nullptr;
        if (!delivery || !analytics) throw std::runtime_error("no delivery or no analytics");
    }
    void LevelEvent() { analytics->LogEvent("LevelStarted", "LevelId", "3", 0, params); }

    TempDir dir{"dw-bench-delivery"};
    std::unique_ptr<GameHost> host;
    engine::services::EventDelivery* delivery = nullptr;
    ZantrelSDKSlim::AnalyticsManagerBase* analytics = nullptr;
    const std::vector<ZantrelSDKSlim::kv> params = [] {
        std::vector<ZantrelSDKSlim::kv> p(5);
        const char* names[] = {"CurrentScore", "HighScore", "CurrentLevel", "HighScoreLevel",
                               "CurrentLevelAttempts"};
        for (int i = 0; i < 5; ++i) {
            p[static_cast<size_t>(i)].key = names[i];
            p[static_cast<size_t>(i)].SetValueLong(i + 1);
        }
        return p;
    }();
};

double Percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

void BM_LogEventFrameCost(benchmark::State& state) {
    DeliveringGame game;
    std::vector<double> us;
    us.reserve(1 << 20);
    for (auto _ : state) {
        const auto start = Clock::now();
        game.LevelEvent();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    state.counters["median_us"] = Percentile(us, 0.5);
    state.counters["p99_us"] = Percentile(us, 0.99);
}
BENCHMARK(BM_LogEventFrameCost)->Name("Delivery/LogEventFrameCost")->Iterations(20000);

long long Rows(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM queue", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return n;
}

void BM_WrittenAfter(benchmark::State& state) {
    DeliveringGame game;
    game.delivery->Flush(std::chrono::seconds(5));
    sqlite3* db = nullptr;
    const fs::path file = game.dir.Path() / "data/analytics-queue.sqlite";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot read the queue");
    std::vector<double> ms;
    for (auto _ : state) {
        const long long before = Rows(db);
        game.LevelEvent();
        const auto start = Clock::now();
        while (Rows(db) < before + 2)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    sqlite3_close(db);
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
}
BENCHMARK(BM_WrittenAfter)->Name("Delivery/WrittenAfter")->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
