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
// - Destroying the object cancels a transfer still running and waits for the thread to end
//   (within a fraction of a second: the transfer checks the cancel flag as it goes).

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace engine {

struct HttpGetOptions {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    size_t maxBodyBytes = 8 * 1024 * 1024;
};

struct HttpResponse {
    bool ok = false;
    /// The HTTP status, 0 when none came (refused, timed out before an answer, bad URL).
    long status = 0;
    std::string body;
    /// Why it failed; empty when ok.
    std::string error;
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

    /// Whether `url` starts with http:// or https:// (ignoring case).
    static bool IsHttpUrl(const std::string& url);

private:
    void Run();

    std::string m_Url;
    HttpGetOptions m_Options;
    HttpResponse m_Response;
    std::atomic<bool> m_Done{false};
    std::atomic<bool> m_Cancel{false};
    std::thread m_Thread;
};

}  // namespace engine
