/*
 * Runs an HTTP listener on its own thread inside the test process and judges analytics requests as
 * they arrive. A connection goes through Serve, which reads the raw request, has Handle choose a
 * reply, then sends it or acts out the fault. Handle routes by path, uses up a planned answer if
 * one is queued, and otherwise runs the service's checks, which report by appending to a shared
 * violation list. Test threads and server threads share the plans, counters, batches and
 * violations under one mutex. Plans and init settings apply to requests handled after they are
 * set, so a test sets them before triggering the delivery.
 */
#pragma once
// A local stand-in for GameAnalytics' Collector REST API v2 and Facebook's App Events API, on
// 127.0.0.1 at a free port, for the delivery's tests and the kill check:
//
//   test_support::AnalyticsTestServer server;
//   config.gameAnalytics = {server.GameAnalyticsUrl(), keys.gameKey, keys.secretKey};
//   config.facebook = {server.FacebookUrl(), keys.appId, keys.clientToken};
//   server.Answer(Route::GameAnalyticsEvents, {{Fault::Status, 500}});   // then 200 again
//   ...
//   EXPECT_EQ(server.Violations(), std::vector<std::string>{});
//
// It checks every request as the services publish their rules, independently of the code under
// test: the path and keys, GameAnalytics' signature (HMAC-SHA256 of the body as sent, keyed
// with the secret key, in base64) and gzip body, every annotation and field rule of each event,
// Facebook's form fields, access token and the limits of names, parameters and values. A broken
// rule is a violation (kept, and the request answered 400); what a 2xx answer took is recorded.
//
// Faults are planned per route: a status, a hang (no answer for `hangSeconds`), a cut (the
// answer announces more bytes than it sends). A planned fault answers before anything is
// recorded, as a service that did not take the batch. A slow answer is the exception: the batch
// is taken, and the 2xx answer comes half a second later.
//
// cpp-httplib accepts the connections and runs them on its threads; each exchange is read here
// from the socket, because its own request parsing inflates a gzip body before a handler sees
// the bytes that were signed.

#include <httplib.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

/// Keys of the shapes the services issue.
struct AnalyticsKeys {
    std::string gameKey = "a1b2c3d4e5f60718293a4b5c6d7e8f90";
    std::string secretKey = "0f67142917200868ae22d45d186a16eded90fe30";
    std::string appId = "987654321012345";
    std::string clientToken = "c0ffee00c0ffee00c0ffee00c0ffee00";
};

class AnalyticsTestServer {
public:
    // Routes key every per-route map below. GameAnalyticsInit is counted and can be given plans,
    // but it never gets a batch because it carries no events.
    enum class Route { GameAnalyticsInit, GameAnalyticsEvents, FacebookEvents, FacebookUsers };
    enum class Fault { None, Status, Hang, Cut, Slow };
    // The defaults describe an ordinary answer, so a default Plan uses up one place in the queue
    // and lets that request through to the normal checks. The status is sent only with
    // Fault::Status.
    struct Plan {
        Fault fault = Fault::None;
        int status = 200;
    };
    /// One request a 2xx answer took: what it carried, when it came.
    struct Batch {
        std::vector<nlohmann::json> items;
        // Taken from the steady clock when the batch is recorded, before the delay of a slow
        // answer, so differences between batches measure arrival and not reply time.
        std::chrono::steady_clock::time_point at;
    };

    /// `dimensions` are the custom-dimension values GameAnalytics was given, per dimension.
    explicit AnalyticsTestServer(AnalyticsKeys keys = {},
                                 std::vector<std::vector<std::string>> dimensions = {},
                                 int hangSeconds = 3)
        : m_Keys(std::move(keys)),
          m_Dimensions(std::move(dimensions)),
          m_Server(*this),
          m_HangSeconds(hangSeconds) {
        // Forces exactly one list per custom dimension, so the event check can index 0 to 2
        // whatever the caller passed. A dimension left empty here allows no value at all.
        m_Dimensions.resize(3);
        // Binding happens before the thread starts, so the port is fixed and the URLs are valid
        // once the constructor returns.
        m_Port = m_Server.bind_to_any_port("127.0.0.1");
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        // Waits until the listener runs, so a request sent right after construction finds it and
        // stop() in the destructor has a running server to end. A failed bind gives no positive
        // port, and the test on m_Port then keeps this from looping forever.
        while (m_Port > 0 && !m_Server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~AnalyticsTestServer() {
        // Set before stop() so that a hanging exchange leaves its wait within about 50 ms. Joining
        // the thread then ends the serving work before the mutex and the maps it uses are
        // destroyed.
        m_Stopping = true;
        m_Server.stop();
        if (m_Thread.joinable()) m_Thread.join();
    }
    // The listener holds a reference to this object and the thread captured its address, so a copy
    // would share neither correctly.
    AnalyticsTestServer(const AnalyticsTestServer&) = delete;
    AnalyticsTestServer& operator=(const AnalyticsTestServer&) = delete;

    // Returned by reference without the lock because the keys don't change after construction. The
    // code under test must be configured with these same keys: the paths, the signature and the
    // access token are all compared against them.
    const AnalyticsKeys& Keys() const { return m_Keys; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_Port); }
    // The client adds "/v2/{game key}/..." to this base, while the Facebook base below already
    // includes its version. Both prefixes must stay in step with the paths that Handle compares.
    std::string GameAnalyticsUrl() const { return Base() + "/ga"; }
    std::string FacebookUrl() const { return Base() + "/fb/v21.0"; }

    /// The next requests of `route` get these answers, in order; later ones are taken.
    void Answer(Route route, std::vector<Plan> plans) {
        // New plans go behind those still waiting on the route, so two calls add up and the second
        // doesn't replace the first.
        std::lock_guard lock(m_Mutex);
        for (const Plan& p : plans)
            m_Plans[route].push_back(p);
    }
    /// The init answer's "enabled" and "server_ts" (0: the server's own clock).
    void SetInit(bool enabled, int64_t serverTs = 0) {
        std::lock_guard lock(m_Mutex);
        m_InitEnabled = enabled;
        m_ServerTs = serverTs;
    }

    // Counts requests that reached a known route with POST, including those answered with a fault
    // or a 400. It can therefore be higher than the number of batches.
    int Requests(Route route) const {
        std::lock_guard lock(m_Mutex);
        auto it = m_Requests.find(route);
        return it == m_Requests.end() ? 0 : it->second;
    }
    // Returns a copy made under the lock, so a test can walk it while server threads go on
    // recording.
    std::vector<Batch> Batches(Route route) const {
        std::lock_guard lock(m_Mutex);
        auto it = m_Batches.find(route);
        return it == m_Batches.end() ? std::vector<Batch>{} : it->second;
    }
    /// Every item that 2xx answers took on `route`, in arrival order.
    std::vector<nlohmann::json> Items(Route route) const {
        // Takes no lock of its own: Batches locks, and the mutex isn't recursive, so locking here
        // as well would deadlock.
        std::vector<nlohmann::json> out;
        for (const Batch& b : Batches(route))
            out.insert(out.end(), b.items.begin(), b.items.end());
        return out;
    }
    /// The form fields of the last Facebook request on `route` (without the token).
    std::map<std::string, std::string> LastForm(Route route) const {
        std::lock_guard lock(m_Mutex);
        auto it = m_LastForm.find(route);
        return it == m_LastForm.end() ? std::map<std::string, std::string>{} : it->second;
    }
    std::vector<std::string> Violations() const {
        std::lock_guard lock(m_Mutex);
        return m_Violations;
    }
    /// Waits (polling) up to `limit` for `done`; its last value.
    static bool WaitFor(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            // Asks once more after the deadline, so a condition that came true during the last
            // sleep still counts. The predicate runs on the caller's thread with no lock held,
            // which lets it call the getters above.
            if (std::chrono::steady_clock::now() > until) return done();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    using Json = nlohmann::json;

    struct Exchange {
        std::string method, path, body;
        std::map<std::string, std::string> headers;  // lower-case names
        // Gives an empty string for an absent header, so callers can compare directly. The name
        // must be passed in lower case, as Read stores it.
        std::string Header(const std::string& name) const {
            auto it = headers.find(name);
            return it == headers.end() ? std::string() : it->second;
        }
    };
    // The fault travels with the reply because Handle only decides, under the lock. Serve carries
    // out waits and cuts after the lock is released, so a hanging exchange doesn't block the
    // others or the getters.
    struct Reply {
        int status = 200;
        std::string body = "{}";
        Fault fault = Fault::None;
    };

    // cpp-httplib's listener, each accepted connection handed to Serve.
    class Listener final : public httplib::Server {
    public:
        // Built while the owner is still under construction, so it only stores the reference.
        // Connections arrive only after the owner's constructor body starts the thread, when the
        // other members exist.
        explicit Listener(AnalyticsTestServer& owner) : m_Owner(owner) {}

    private:
        // Replaces the library's own request handling for a connection. The override takes over
        // the socket, so it must close it on every path, including when Serve returns without an
        // answer.
        bool process_and_close_socket(socket_t sock) override {
            m_Owner.Serve(sock);
            ::shutdown(sock, SHUT_RDWR);
            ::close(sock);
            return true;
        }
        AnalyticsTestServer& m_Owner;
    };

    // The exchange ---------------------------------------------------------------------------

    void Serve(int sock) {
        // Limits each wait for data to five seconds. A client that connects and then goes silent
        // makes recv fail, which ends the exchange instead of holding a server thread.
        timeval timeout{5, 0};
        ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        Exchange request;
        if (!Read(sock, request)) return;
        const Reply reply = Handle(request);
        // Sleeps in 50 ms steps, 20 to the second, so the default 3 seconds make 60 steps and a
        // stopping server is noticed between them. It then returns without sending a byte, and the
        // client sees the connection close.
        if (reply.fault == Fault::Hang) {
            for (int i = 0; i < m_HangSeconds * 20 && !m_Stopping; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return;
        }
        // By now Handle has recorded the batch and released the lock, so a test can see the items
        // before the client has its answer.
        if (reply.fault == Fault::Slow) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const bool cut = reply.fault == Fault::Cut;
        // A cut announces 1000 bytes but sends 10 before the connection closes, so the client gets
        // a good status line with an incomplete body.
        const std::string head = "HTTP/1.1 " + std::to_string(reply.status) +
                                 " X\r\nContent-Type: application/json\r\nContent-Length: " +
                                 std::to_string(cut ? 1000 : reply.body.size()) +
                                 "\r\nConnection: close\r\n\r\n";
        const std::string out = head + (cut ? std::string(10, '{') : reply.body);
        ::send(sock, out.data(), out.size(), MSG_NOSIGNAL);
    }

    // Reads one request with its body bytes untouched, which the signature check depends on. False
    // means the peer closed, timed out or sent too long a head; the request is then dropped
    // without being counted.
    static bool Read(int sock, Exchange& request) {
        std::string data;
        char buffer[16384];
        size_t headEnd = std::string::npos;
        // Searches all the data again after each read because the blank line may be split across
        // two of them. The size test bounds a head that never ends.
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
            if (n <= 0 || data.size() > 65536) return false;
            data.append(buffer, static_cast<size_t>(n));
        }
        const std::string head = data.substr(0, headEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        const size_t space = first.find(' ');
        request.method = first.substr(0, space);
        // Takes the text between the first two spaces: "POST /ga/v2/k/init HTTP/1.1" gives
        // "/ga/v2/k/init".
        request.path = first.substr(space + 1, first.find(' ', space + 1) - space - 1);
        // Each pass handles the line after lineEnd. For the last header `next` is npos, so the
        // oversized count makes substr run to the end of the head, and the loop then stops.
        while (lineEnd != std::string::npos && lineEnd < head.size()) {
            const size_t next = head.find("\r\n", lineEnd + 2);
            const std::string line = head.substr(lineEnd + 2, next - lineEnd - 2);
            lineEnd = next;
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
        }
        // The leading zero makes an absent header parse as 0, where stoul would throw on an empty
        // string. It doesn't change a real value: "042" is still 42.
        const size_t length = std::stoul("0" + request.Header("content-length"));
        // The last read of the head may already have brought part of the body, so this starts with
        // what follows the four bytes of the blank line and the loop fetches the rest.
        request.body = data.substr(headEnd + 4);
        while (request.body.size() < length) {
            const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            request.body.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    Reply Handle(const Exchange& r) {
        const std::string ga = "/ga/v2/" + m_Keys.gameKey;
        const std::string fb = "/fb/v21.0/" + m_Keys.appId;
        std::optional<Route> route;
        if (r.path == ga + "/init") route = Route::GameAnalyticsInit;
        if (r.path == ga + "/events") route = Route::GameAnalyticsEvents;
        if (r.path == fb + "/activities") route = Route::FacebookEvents;
        if (r.path == fb + "/user_properties") route = Route::FacebookUsers;
        // Held for the rest of the method, so the checks run with the mutex locked. They must not
        // call the public getters, which lock it again.
        std::lock_guard lock(m_Mutex);
        if (!route || r.method != "POST") {
            m_Violations.push_back(r.method + " to an unknown path");
            return {404, "{}"};
        }
        // Counted before plans and checks, so faulted and rejected requests show up in Requests
        // too.
        ++m_Requests[*route];
        Fault slow = Fault::None;
        // One plan is used per request. A slow plan only sets a mark and goes on to the checks;
        // the other faults return here, so their requests are neither checked nor recorded.
        if (auto& plans = m_Plans[*route]; !plans.empty()) {
            const Plan plan = plans.front();
            plans.pop_front();
            if (plan.fault == Fault::Slow)
                slow = Fault::Slow;
            else if (plan.fault != Fault::None || plan.status / 100 != 2)
                return {plan.fault == Fault::Status ? plan.status : 200, "{}", plan.fault};
        }
        // The checks return items and report faults only through the violation list, so growth of
        // that list is what marks this request as bad. The lock keeps other requests from adding
        // to it in between.
        const size_t before = m_Violations.size();
        std::vector<Json> items;
        if (*route == Route::GameAnalyticsInit || *route == Route::GameAnalyticsEvents)
            items = CheckGameAnalytics(r, *route);
        else
            items = CheckFacebook(r, *route);
        if (m_Violations.size() != before) return {400, "{}"};
        if (*route == Route::GameAnalyticsInit) {
            const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
            return {200, Json{{"enabled", m_InitEnabled},
                              {"server_ts", m_ServerTs ? m_ServerTs : now},
                              {"flags", Json::array()}}
                             .dump()};
        }
        // Reached only when no rule was broken, so a batch is recorded whole or not at all.
        m_Batches[*route].push_back({std::move(items), std::chrono::steady_clock::now()});
        return {200, *route == Route::GameAnalyticsEvents ? "{}" : R"({"success":true})", slow};
    }

    // Call with m_Mutex held; it doesn't lock.
    void Violation(const std::string& what) { m_Violations.push_back(what); }

    // GameAnalytics ---------------------------------------------------------------------------

    std::vector<Json> CheckGameAnalytics(const Exchange& r, Route route) {
        unsigned char digest[32];
        size_t length = 0;
        EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, m_Keys.secretKey.data(),
                  m_Keys.secretKey.size(), reinterpret_cast<const unsigned char*>(r.body.data()),
                  r.body.size(), digest, sizeof digest, &length);
        // 32 digest bytes become 44 base64 characters and a terminating zero, which fits in 64.
        unsigned char encoded[64] = {};
        EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
        // The length test matters if the MAC call fails: the encoded text would then be empty and
        // would equal an absent header.
        if (length != 32 || r.Header("authorization") != reinterpret_cast<char*>(encoded))
            Violation("GameAnalytics: the Authorization is not the body's signature");
        if (r.Header("content-encoding") != "gzip")
            Violation("GameAnalytics: the body is not marked gzip");
        if (r.Header("content-type") != "application/json")
            Violation("GameAnalytics: the body is not application/json");
        std::string json;
        if (!Gunzip(r.body, json)) {
            Violation("GameAnalytics: the body is not gzip");
            return {};
        }
        // With exceptions off, bad JSON gives a discarded value that is neither object nor array,
        // so the type checks below report it.
        const Json body = Json::parse(json, nullptr, false);
        if (route == Route::GameAnalyticsInit) {
            if (!body.is_object() || body.value("platform", "") != "linux" ||
                !IsOsVersion(body.value("os_version", "")) ||
                body.value("sdk_version", "") != "rest api v2")
                Violation("GameAnalytics init: " + json);
            return {};
        }
        if (!body.is_array() || body.empty()) {
            Violation("GameAnalytics events: not a non-empty JSON array");
            return {};
        }
        std::vector<Json> items;
        for (const Json& e : body) {
            CheckGameAnalyticsEvent(e);
            items.push_back(e);
        }
        return items;
    }

    void CheckGameAnalyticsEvent(const Json& e) {
        const std::string where = "GameAnalytics event " + e.dump() + ": ";
        if (!e.is_object()) return Violation(where + "not an object");
        static const std::set<std::string> known = {
            "v",        "user_id",  "client_ts",   "sdk_version", "os_version", "manufacturer",
            "device",   "platform", "session_id",  "session_num", "build",      "category",
            "event_id", "value",    "attempt_num", "length",      "custom_01",  "custom_02",
            "custom_03"};
        for (const auto& [key, value] : e.items())
            if (!known.count(key)) Violation(where + "unknown field " + key);
        // Returns "\x01" for a field that is absent or not a string, which keeps it apart from an
        // empty one. The marker fails the exact and format checks by itself, but it is one
        // character long, so fields with only a length limit must test for it explicitly.
        auto text = [&](const char* key) {
            return e.contains(key) && e[key].is_string() ? e[key].get<std::string>()
                                                         : std::string("\x01");
        };
        if (!(e.contains("v") && e["v"] == 2)) Violation(where + "v is not 2");
        if (text("user_id").empty() || text("user_id") == "\x01") Violation(where + "user_id");
        if (!(e.contains("client_ts") && e["client_ts"].is_number_integer() &&
              e["client_ts"].get<int64_t>() > 1'500'000'000))
            Violation(where + "client_ts");
        if (text("sdk_version") != "rest api v2") Violation(where + "sdk_version");
        if (!IsOsVersion(text("os_version"))) Violation(where + "os_version");
        if (Characters(text("manufacturer")) > 64 || text("manufacturer") == "\x01")
            Violation(where + "manufacturer");
        if (Characters(text("device")) > 64 || text("device") == "\x01")
            Violation(where + "device");
        if (text("platform") != "linux") Violation(where + "platform");
        if (!IsSessionId(text("session_id"))) Violation(where + "session_id");
        if (!(e.contains("session_num") && e["session_num"].is_number_integer() &&
              e["session_num"].get<int64_t>() >= 1))
            Violation(where + "session_num");
        if (Characters(text("build")) > 32 || text("build") == "\x01") Violation(where + "build");
        // Dimensions are optional, but one that is present must be in the list given to the
        // constructor.
        static const char* dims[] = {"custom_01", "custom_02", "custom_03"};
        for (int i = 0; i < 3; ++i)
            if (e.contains(dims[i])) {
                const auto& allowed = m_Dimensions[static_cast<size_t>(i)];
                if (std::find(allowed.begin(), allowed.end(), text(dims[i])) == allowed.end())
                    Violation(where + dims[i] + " is not a value given at initialisation");
            }
        const std::string category = text("category");
        if (category == "user") return;
        if (category == "session_end") {
            if (!(e.contains("length") && e["length"].is_number_integer() && e["length"] >= 0))
                Violation(where + "length");
            return;
        }
        if (category == "design") {
            if (!IsGameAnalyticsId(text("event_id"), 1, 5)) Violation(where + "design event_id");
            if (e.contains("value") && !e["value"].is_number()) Violation(where + "value");
            return;
        }
        if (category == "progression") {
            // "Start:world1:level2" splits into the status "Start" and the id "world1:level2",
            // which has two parts. The test for a colon must come before the substr: for a bare
            // "Start", npos + 1 wraps to 0 and the whole text would pass as a one-part id.
            const std::string id = text("event_id");
            const std::string status = id.substr(0, id.find(':'));
            if ((status != "Start" && status != "Complete" && status != "Fail") ||
                id.find(':') == std::string::npos ||
                !IsGameAnalyticsId(id.substr(id.find(':') + 1), 1, 3))
                Violation(where + "progression event_id");
            // Complete and Fail need an integer attempt_num of at least 1, and a Start that
            // carries one is a violation.
            const bool attempt = e.contains("attempt_num") &&
                                 e["attempt_num"].is_number_integer() && e["attempt_num"] >= 1;
            if (attempt != (status != "Start")) Violation(where + "attempt_num");
            return;
        }
        Violation(where + "category");
    }

    static bool Gunzip(const std::string& in, std::string& out) {
        z_stream z{};
        // 15 selects the largest window and the added 16 accepts only a gzip wrapper, so a plain
        // zlib stream fails.
        if (inflateInit2(&z, 15 + 16) != Z_OK) return false;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = static_cast<uInt>(in.size());
        char buffer[16384];
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            rc = inflate(&z, Z_NO_FLUSH);
            out.append(buffer, sizeof buffer - z.avail_out);
        }
        inflateEnd(&z);
        // Truncated input ends the loop with an error code instead of the end of the stream, and
        // the avail_in test rejects bytes after it. On failure `out` may hold partial text.
        return rc == Z_STREAM_END && z.avail_in == 0;
    }

    // Checks a colon-separated id with between `least` and `most` parts, each 1 to 64 bytes long.
    // "a:b" has two parts; "a:" fails because its last part is empty.
    static bool IsGameAnalyticsId(const std::string& id, int least, int most) {
        int parts = 0;
        size_t start = 0;
        for (;;) {
            const size_t colon = id.find(':', start);
            const std::string part = id.substr(start, colon - start);
            if (part.empty() || part.size() > 64) return false;
            for (char c : part)
                if (!std::isalnum(static_cast<unsigned char>(c)) &&
                    std::string(" -_.()!?").find(c) == std::string::npos)
                    return false;
            ++parts;
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
        return parts >= least && parts <= most;
    }

    // Accepts "linux " followed by a digit, then digits and at most two dots, with no run of
    // digits over five. "linux 6.5.13" passes, while "linux 6.5.0-41" fails at the dash.
    static bool IsOsVersion(const std::string& v) {
        if (v.rfind("linux ", 0) != 0) return false;
        int groups = 0;
        size_t digits = 0;
        for (size_t i = 6; i < v.size(); ++i) {
            if (v[i] == '.') {
                if (++groups > 2) return false;
                digits = 0;
            } else if (!std::isdigit(static_cast<unsigned char>(v[i])) || ++digits > 5) {
                return false;
            }
        }
        return v.size() > 6 && std::isdigit(static_cast<unsigned char>(v[6]));
    }

    // Requires a version 4 UUID in lower case: dashes at 8, 13, 18 and 23, the version digit 4 at
    // index 14 and a variant digit at index 19.
    static bool IsSessionId(const std::string& id) {
        if (id.size() != 36) return false;
        for (size_t i = 0; i < id.size(); ++i) {
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            if (dash ? id[i] != '-'
                     : std::string("0123456789abcdef").find(id[i]) == std::string::npos)
                return false;
        }
        return id[14] == '4' && std::string("89ab").find(id[19]) != std::string::npos;
    }

    // Counts UTF-8 characters by skipping continuation bytes, whose top bits are 10. "é" is two
    // bytes but counts as one.
    static size_t Characters(const std::string& text) {
        size_t n = 0;
        for (unsigned char c : text)
            n += (c & 0xC0) != 0x80;
        return n;
    }

    // Facebook --------------------------------------------------------------------------------

    static std::map<std::string, std::string> Form(const std::string& body) {
        std::map<std::string, std::string> fields;
        size_t start = 0;
        // Splits on '&' and '=' before decoding, so escaped separators stay inside their values.
        // The last pair has no '&', so `end` becomes the body's size and the next start passes it,
        // ending the loop.
        while (start <= body.size()) {
            const size_t end = std::min(body.find('&', start), body.size());
            const std::string pair = body.substr(start, end - start);
            const size_t eq = pair.find('=');
            fields[httplib::detail::decode_url(pair.substr(0, eq), true)] =
                eq == std::string::npos ? ""
                                        : httplib::detail::decode_url(pair.substr(eq + 1), true);
            start = end + 1;
        }
        return fields;
    }

    static bool IsFacebookName(const std::string& name) {
        if (name.size() < 2 || name.size() > 40 || name[0] == '-' || name[0] == ' ') return false;
        for (char c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != ' ')
                return false;
        return true;
    }

    // Serves both event parameters and user properties, with `most` as the limit for each. The
    // three reserved event keys are neither counted nor checked here; values other than strings
    // and numbers, such as booleans and null, are violations.
    void CheckFacebookValues(const Json& object, const std::string& where, size_t most) {
        size_t count = 0;
        for (const auto& [key, value] : object.items()) {
            if (key == "_eventName" || key == "_logTime" || key == "_valueToSum") continue;
            ++count;
            if (!IsFacebookName(key)) Violation(where + "the name '" + key + "'");
            if (value.is_string() && Characters(value.get<std::string>()) > 100)
                Violation(where + "'" + key + "' is over 100 characters");
            if (!value.is_string() && !value.is_number()) Violation(where + "'" + key + "'");
        }
        if (count > most) Violation(where + std::to_string(count) + " parameters");
    }

    std::vector<Json> CheckFacebook(const Exchange& r, Route route) {
        if (r.Header("content-type") != "application/x-www-form-urlencoded")
            Violation("Facebook: the body is not form-encoded");
        std::map<std::string, std::string> form = Form(r.body);
        if (form["access_token"] != m_Keys.appId + "|" + m_Keys.clientToken)
            Violation("Facebook: the access token is not '{app id}|{client token}'");
        form.erase("access_token");
        // Stored before the remaining checks, so LastForm also shows a form that is then rejected.
        // The lookups below add absent fields to `form` as empty strings, and copying first keeps
        // those out of what tests see.
        m_LastForm[route] = form;
        std::vector<Json> items;
        if (route == Route::FacebookUsers) {
            const Json data = Json::parse(form["data"], nullptr, false);
            if (!data.is_array() || data.empty()) {
                Violation("Facebook users: data is not a non-empty JSON array");
                return items;
            }
            // A malformed user is still added to the items, but its violation makes Handle discard
            // the whole batch.
            for (const Json& user : data) {
                const std::string where = "Facebook user " + user.dump() + ": ";
                if (!user.is_object() || !user.contains("user_unique_id") ||
                    !user["user_unique_id"].is_string() || !user.contains("custom_data") ||
                    !user["custom_data"].is_object())
                    Violation(where + "not {user_unique_id, custom_data}");
                else
                    CheckFacebookValues(user["custom_data"], where, 100);
                items.push_back(user);
            }
            return items;
        }
        if (form["event"] != "CUSTOM_APP_EVENTS") Violation("Facebook: event");
        if (form["anon_id"].empty()) Violation("Facebook: anon_id");
        for (const char* flag : {"application_tracking_enabled", "advertiser_tracking_enabled"})
            if (form[flag] != "0" && form[flag] != "1") Violation(std::string("Facebook: ") + flag);
        const Json events = Json::parse(form["custom_events"], nullptr, false);
        if (!events.is_array() || events.empty()) {
            Violation("Facebook: custom_events is not a non-empty JSON array");
            return items;
        }
        for (const Json& e : events) {
            const std::string where = "Facebook event " + e.dump() + ": ";
            // The checks for an object and for the key must come first, since indexing a const
            // value without them isn't allowed.
            if (!e.is_object() || !e.contains("_eventName") || !e["_eventName"].is_string() ||
                !IsFacebookName(e["_eventName"].get<std::string>()))
                Violation(where + "_eventName");
            if (!e.is_object() || !e.contains("_logTime") || !e["_logTime"].is_number_integer())
                Violation(where + "_logTime");
            if (e.is_object()) CheckFacebookValues(e, where, 25);
            items.push_back(e);
        }
        return items;
    }

    // The keys, dimensions and hang time are set before the thread starts and don't change
    // afterwards, so server threads read them without the lock.
    AnalyticsKeys m_Keys;
    std::vector<std::vector<std::string>> m_Dimensions;
    Listener m_Server;
    int m_HangSeconds;
    std::thread m_Thread;
    int m_Port = 0;
    // Atomic because the hang loop polls it without holding the mutex.
    std::atomic<bool> m_Stopping{false};

    // Guards the members declared below it. It is mutable so that the const getters can lock it.
    mutable std::mutex m_Mutex;
    std::map<Route, std::deque<Plan>> m_Plans;
    std::map<Route, int> m_Requests;
    std::map<Route, std::vector<Batch>> m_Batches;
    std::map<Route, std::map<std::string, std::string>> m_LastForm;
    std::vector<std::string> m_Violations;
    bool m_InitEnabled = true;
    int64_t m_ServerTs = 0;
};

}  // namespace test_support
