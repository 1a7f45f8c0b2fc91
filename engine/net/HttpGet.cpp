#include "engine/net/HttpGet.h"

#include <curl/curl.h>

#include <climits>
#include <mutex>

namespace engine {

namespace {
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

std::shared_ptr<HttpGet> HttpGet::Start(std::string url, Options options) {
    GlobalInit();
    std::shared_ptr<HttpGet> request(new HttpGet(std::move(url), options));
    request->m_Worker = std::thread([raw = request.get()] { raw->Run(); });
    return request;
}

HttpGet::HttpGet(std::string url, Options options) : m_Url(std::move(url)), m_Options(options) {}

HttpGet::~HttpGet() {
    m_Cancel.store(true, std::memory_order_release);
    if (m_Worker.joinable()) m_Worker.join();
}

size_t HttpGet::OnData(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpGet*>(self);
    const size_t bytes = size * count;
    if (request->m_Body.size() + bytes > request->m_Options.maxBodyBytes) {
        request->m_TooLarge = true;
        return 0;  // curl stops with a write error
    }
    request->m_Body.append(data, bytes);
    return bytes;
}

int HttpGet::OnProgress(void* self, long long, long long, long long, long long) {
    return static_cast<HttpGet*>(self)->m_Cancel.load(std::memory_order_acquire) ? 1 : 0;
}

void HttpGet::Run() {
    CURL* curl = curl_easy_init();
    if (!curl) {
        m_Error = "cannot start a transfer";
        m_Done.store(true, std::memory_order_release);
        return;
    }
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, m_Url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, m_Options.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, m_Options.totalSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_Options.stallSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &HttpGet::OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &HttpGet::OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    if (m_Options.maxBodyBytes <= static_cast<size_t>(LONG_MAX))
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE, static_cast<long>(m_Options.maxBodyBytes));

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &m_Status);
    if (m_TooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        m_Error = "body larger than " + std::to_string(m_Options.maxBodyBytes) + " bytes";
    } else if (code != CURLE_OK) {
        m_Error = detail[0] ? detail : curl_easy_strerror(code);
    } else if (m_Status < 200 || m_Status > 299) {
        m_Error = "HTTP " + std::to_string(m_Status);
    }
    if (!m_Error.empty()) m_Body.clear();
    curl_easy_cleanup(curl);
    m_Done.store(true, std::memory_order_release);
}

}  // namespace engine
