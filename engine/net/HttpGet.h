#pragma once
// HttpGet: one HTTP(S) GET of a text body on a worker thread, polled by the frame loop.
//
//   auto request = std::make_unique<engine::HttpGet>("https://example.com/config.json");
//   ...
//   // every frame:
//   if (request && request->IsDone()) {
//       const engine::HttpResponse& r = request->Response();
//       if (r.ok) Use(r.body); else log.Error("download failed: " + r.error);
//       request.reset();
//   }
//
// Rules:
// - The request starts in the constructor and runs on its own thread; IsDone and Response never
//   block. The frame never waits on the network.
// - Only http:// and https:// URLs, also after redirects (at most 5). HTTPS certificates are
//   checked.
// - Bounded: a connect time-out, a time-out for the whole transfer, and a largest body; a body
//   over the bound fails the request ("body larger than N bytes") rather than being cut.
// - ok only for a 2xx status with the whole body; otherwise `error` says why ("HTTP 404",
//   "Timeout was reached", "Couldn't connect to server", ...), and `status` holds the status
//   when one came.
// - A body that falls short of the length the server announced fails ("cut short: received N of
//   M bytes"), even where the transport took the close for the end.
// - Destroying the object cancels a transfer still running and waits for the thread to end
//   (within a fraction of a second: the transfer checks the cancel flag as it goes).
// - WaitUntil blocks the caller until the request is done or a deadline passes: for runs on a
//   fixed clock that hand the answer over at a given frame (engine/core/Deliveries.h).
// - With `bodyFile` set the body streams into that file (created or emptied first) instead of
//   `body`; a failed request removes it. A disk that takes no more fails the request ("cannot
//   write ..."). `finish`, when set, runs on the worker after a successful transfer and before
//   IsDone turns true: it may check or move what came and fail the response.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

struct HttpResponse;

struct HttpGetOptions {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    size_t maxBodyBytes = 8 * 1024 * 1024;
    /// Where the body goes instead of HttpResponse::body; none when empty.
    std::filesystem::path bodyFile = {};
    /// Runs on the worker after a successful transfer; may set ok false with an error.
    std::function<void(HttpResponse&)> finish = {};
};

struct HttpResponse {
    bool ok = false;
    /// The HTTP status, 0 when none came (refused, timed out before an answer, bad URL).
    long status = 0;
    std::string body;
    /// Why it failed; empty when ok.
    std::string error;
    /// Bytes of body received (in `body` or the body file).
    uint64_t receivedBytes = 0;
    /// The length the server announced, -1 when it announced none.
    int64_t announcedBytes = -1;
};

class HttpGet {
public:
    explicit HttpGet(std::string url, HttpGetOptions options = {});
    ~HttpGet();
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

    const std::string& Url() const { return m_Url; }
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    /// The outcome; valid once IsDone() is true.
    const HttpResponse& Response() const { return m_Response; }
    /// Blocks until the request is done or `deadline` passed; IsDone() then.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) const;

    /// Whether `url` starts with http:// or https:// (ignoring case).
    static bool IsHttpUrl(const std::string& url);

private:
    void Run();

    std::string m_Url;
    HttpGetOptions m_Options;
    HttpResponse m_Response;
    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_Cancel{false};
    mutable std::mutex m_DoneMutex;
    mutable std::condition_variable m_DoneSignal;
    std::thread m_Thread;
};

}  // namespace engine
