#pragma once
// HttpGet: one HTTP GET of a text or file body through libcurl on a worker thread. The frame loop
// never waits on the network: start a request, then poll IsDone() (a routine does it with
// `co_await engine::WaitUntil{[raw] { return raw->IsDone(); }}` with a plain pointer while a
// shared_ptr keeps the request) and read the result once it is done.
//
//   auto request = engine::HttpGet::Start(url);
//   ... later frames ...
//   if (request->IsDone() && request->Succeeded()) Use(request->Body());
//
// Rules:
// - Every request has time-outs: connecting, and a stall (less than one byte per second for
//   `stallSeconds`), and a whole-transfer limit. The body is bounded by `maxBodyBytes`; a larger
//   one fails the request ("body larger than N bytes") instead of growing memory.
// - A request succeeds only with a complete body and a 2xx status. A refused connection, a
//   time-out, a body cut short and an HTTP error status (Error() "HTTP 404") fail it; Error()
//   says why and Body() is then empty.
// - Only http and https addresses are fetched; redirects are followed within those, at most 5.
// - Dropping the last reference cancels the transfer and joins the worker, so a request never
//   outlives its owner. Results are read on the thread that polls.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace engine {

class HttpGet {
public:
    struct Options {
        long connectSeconds = 10;
        long stallSeconds = 15;
        long totalSeconds = 120;
        size_t maxBodyBytes = 64u << 20;
    };

    static std::shared_ptr<HttpGet> Start(std::string url, Options options);
    static std::shared_ptr<HttpGet> Start(std::string url) { return Start(std::move(url), {}); }
    ~HttpGet();
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

    const std::string& Url() const { return m_Url; }
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    // Valid once IsDone():
    bool Succeeded() const { return IsDone() && m_Error.empty(); }
    /// The HTTP status, 0 when no response came.
    long Status() const { return m_Status; }
    const std::string& Body() const { return m_Body; }
    const std::string& Error() const { return m_Error; }

private:
    HttpGet(std::string url, Options options);
    void Run();
    static size_t OnData(char* data, size_t size, size_t count, void* self);
    static int OnProgress(void* self, long long, long long, long long, long long);

    std::string m_Url;
    Options m_Options;
    std::string m_Body;
    std::string m_Error;
    long m_Status = 0;
    bool m_TooLarge = false;
    std::atomic<bool> m_Cancel{false};
    std::atomic<bool> m_Done{false};
    std::thread m_Worker;
};

}  // namespace engine
