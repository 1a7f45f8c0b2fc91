#pragma once
// FileDownload: an HTTP GET whose answer replaces a file only whole.
//
//   engine::FileDownloadOptions options;
//   options.check = [](const std::filesystem::path& file, std::string& error) { ... };
//   auto download = std::make_unique<engine::FileDownload>(url, dataDir / "VideoAd.mp4", options);
//   ...
//   if (download->IsDone()) {
//       if (download->Response().ok) Use(download->Target()); else Log(download->Response().error);
//   }
//
// Rules:
// - Everything runs on the request's worker thread (HttpGet): the body streams into
//   "<target>.download" beside the target; then, in order: a body came ("empty body"), the length
//   the server announced was reached (HttpGet), `convert` made the file's bytes from the body into
//   "<target>.part" (when set; else the body is the file), `check` accepted that file (when set),
//   and it was synced and renamed over the target (engine/platform/FileReplace.h).
// - Any failure, a full disk included, removes both temporary files, leaves the target as it
//   was, and fails the response with the reason. Only ok means the target is the new file.
// - Destroying it cancels the transfer and waits for the worker; a download cancelled before its
//   rename never replaces the target.
// - WaitUntil and TimeLimit serve runs that hand the result over at a given frame
//   (engine/core/Deliveries.h).

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/net/HttpGet.h"

namespace engine {

struct FileDownloadOptions {
    HttpGetOptions http;
    /// Reads the body file and writes the file's bytes; false with `error` set.
    std::function<bool(const std::filesystem::path& body, const std::filesystem::path& file,
                       std::string& error)>
        convert;
    /// Reads the finished file before it replaces the target; false with `error` set.
    std::function<bool(const std::filesystem::path& file, std::string& error)> check;
};

class FileDownload {
public:
    FileDownload(std::string url, std::filesystem::path target, FileDownloadOptions options);
    ~FileDownload();
    FileDownload(const FileDownload&) = delete;
    FileDownload& operator=(const FileDownload&) = delete;

    const std::string& Url() const { return m_Get->Url(); }
    const std::filesystem::path& Target() const { return m_Target; }
    bool IsDone() const { return m_Get->IsDone(); }
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) const {
        return m_Get->WaitUntil(deadline);
    }
    /// The outcome once done (the body stays empty): ok when the target was replaced.
    const HttpResponse& Response() const { return m_Get->Response(); }
    /// The longest it can take: the transfer's time-out and a margin for the checks.
    std::chrono::milliseconds TimeLimit() const { return m_TimeLimit; }

    /// "<target>.download": where the body arrives.
    static std::filesystem::path BodyFileOf(const std::filesystem::path& target);

private:
    std::filesystem::path m_Target;
    std::chrono::milliseconds m_TimeLimit;
    std::shared_ptr<std::atomic<bool>> m_Cancelled = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<HttpGet> m_Get;
};

}  // namespace engine
