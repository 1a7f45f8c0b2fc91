#pragma once
// A local HTTP server for the network suites: cpp-httplib on 127.0.0.1 at a free port, run on
// its own thread for the life of the object.

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace net_test {

class TestServer {
public:
    TestServer() {
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TestServer() {
        server.stop();
        thread.join();
    }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    httplib::Server server;
    int port = 0;

private:
    std::thread thread;
};

}  // namespace net_test
