#include "engine/net/FileDownload.h"

#include <system_error>

#include "engine/platform/FileReplace.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

/// Time for the checks after the transfer: decoding and reading a file of tens of megabytes.
constexpr std::chrono::milliseconds kCheckMargin{5000};

void Fail(HttpResponse& r, std::string why) {
    r.ok = false;
    r.error = std::move(why);
}

}  // namespace

fs::path FileDownload::BodyFileOf(const fs::path& target) {
    fs::path body = target;
    body += ".download";
    return body;
}

FileDownload::FileDownload(std::string url, fs::path target, FileDownloadOptions options)
    : m_Target(std::move(target)),
      m_TimeLimit(std::chrono::milliseconds(options.http.totalTimeoutMs) + kCheckMargin) {
    HttpGetOptions http = options.http;
    http.bodyFile = BodyFileOf(m_Target);
    http.finish = [target = m_Target, body = http.bodyFile, convert = std::move(options.convert),
                   check = std::move(options.check), cancelled = m_Cancelled](HttpResponse& r) {
        const fs::path part = convert ? PartFileOf(target) : body;
        auto failed = [&](std::string why) {
            std::error_code ignored;
            fs::remove(part, ignored);
            fs::remove(body, ignored);
            Fail(r, std::move(why));
        };
        if (r.receivedBytes == 0) return failed("empty body");
        std::string why;
        if (convert) {
            const bool made = convert(body, part, why);
            std::error_code ignored;
            fs::remove(body, ignored);
            if (!made) return failed(why);
        }
        if (check && !check(part, why)) return failed(why);
        if (cancelled->load()) return failed("cancelled");
        if (!CommitFile(part, target, why)) return failed(why);
    };
    m_Get = std::make_unique<HttpGet>(std::move(url), std::move(http));
}

FileDownload::~FileDownload() {
    m_Cancelled->store(true);
    m_Get.reset();
}

}  // namespace engine
