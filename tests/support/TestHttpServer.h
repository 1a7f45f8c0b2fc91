#pragma once
// A local HTTP server for tests, on 127.0.0.1 at a free port, serving fixed routes:
//   /text/<name>   the body set with SetBody(name, text), status 200
//   /status/<n>    status n with a short body
//   /stall         headers, then nothing for `stallSeconds` seconds
//   /cut           announces 1000 bytes, sends 100 and closes the connection
// and whatever a suite adds through Routes() before its first request. It runs on its own thread
// from construction to destruction.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class TestHttpServer {
public:
    explicit TestHttpServer(int stallSeconds = 4) : m_StallSeconds(stallSeconds) {
        m_Server.Get(R"(/text/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_Mutex);
            auto it = m_Bodies.find(req.matches[1].str());
            if (it == m_Bodies.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "text/plain");
        });
        m_Server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1].str());
            res.set_content("status body", "text/plain");
        });
        m_Server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                1000, "text/plain", [this](size_t, size_t, httplib::DataSink&) {
                    // Hold the connection without sending, until the client gives up or we stop.
                    for (int i = 0; i < m_StallSeconds * 10 && !m_Stopping; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    return false;
                });
        });
        m_Server.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(1000, "text/plain",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false;  // closes mid-body
                                         std::string part(100, 'A');
                                         return sink.write(part.data(), part.size());
                                     });
        });
        m_Port = m_Server.bind_to_any_port("127.0.0.1");
        m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
        // stop() does nothing to a server that is not running yet: a test that never connects
        // would otherwise leave the thread waiting in accept for ever.
        while (m_Port > 0 && !m_Server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestHttpServer() {
        m_Stopping = true;
        m_Server.stop();
        if (m_Thread.joinable()) m_Thread.join();
    }
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    /// The server itself, for a suite's own routes; add them before the first request.
    httplib::Server& Routes() { return m_Server; }
    void SetBody(const std::string& name, std::string body) {
        std::lock_guard lock(m_Mutex);
        m_Bodies[name] = std::move(body);
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_Port) + path;
    }
    /// The failures every download must report, each with a part of its reason: error statuses,
    /// a refused connection, a stalled server and a body cut short.
    struct FailureCase {
        std::string url;
        std::string reason;
    };
    std::vector<FailureCase> FailureCases() const {
        return {{Url("/status/404"), "HTTP 404"},
                {Url("/status/500"), "HTTP 500"},
                {RefusedUrl(), "onnect"},
                {Url("/stall"), "imeout"},
                {Url("/cut"), "artial"}};
    }
    /// An address where nothing listens: a port bound and released again.
    static std::string RefusedUrl() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(fd);
        return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/none";
    }

private:
    httplib::Server m_Server;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::map<std::string, std::string> m_Bodies;
    int m_Port = 0;
    int m_StallSeconds;
    std::atomic<bool> m_Stopping{false};
};

}  // namespace test_support
