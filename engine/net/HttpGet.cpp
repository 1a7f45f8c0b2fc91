#include "engine/net/HttpGet.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace engine {

namespace {

struct Transfer {
    std::string* body;
    size_t limit;
    bool tooLarge = false;
    const std::atomic<bool>* cancel;
};

size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (t->body->size() + bytes > t->limit) {
        t->tooLarge = true;
        return 0;  // stops the transfer
    }
    t->body->append(data, bytes);
    return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool HttpGet::IsHttpUrl(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

HttpGet::HttpGet(std::string url, HttpGetOptions options)
    : m_Url(std::move(url)), m_Options(options) {
    GlobalInit();
    m_Thread = std::thread([this] { Run(); });
}

HttpGet::~HttpGet() {
    m_Cancel.store(true, std::memory_order_relaxed);
    if (m_Thread.joinable()) m_Thread.join();
}

void HttpGet::Run() {
    HttpResponse r;
    if (!IsHttpUrl(m_Url)) {
        r.error = "not an http(s) URL: " + m_Url;
    } else if (CURL* curl = curl_easy_init()) {
        Transfer t{&r.body, m_Options.maxBodyBytes, false, &m_Cancel};
        curl_easy_setopt(curl, CURLOPT_URL, m_Url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, m_Options.connectTimeoutMs);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, m_Options.totalTimeoutMs);
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(m_Options.maxBodyBytes));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Write);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        const CURLcode code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            r.error = "body larger than " + std::to_string(m_Options.maxBodyBytes) + " bytes";
        else if (code == CURLE_ABORTED_BY_CALLBACK)
            r.error = "cancelled";
        else if (code != CURLE_OK)
            r.error = curl_easy_strerror(code);
        else if (r.status < 200 || r.status > 299)
            r.error = "HTTP " + std::to_string(r.status);
        else
            r.ok = true;
        curl_easy_cleanup(curl);
    } else {
        r.error = "cannot start a transfer";
    }
    if (!r.ok) r.body.clear();
    m_Response = std::move(r);
    m_Done.store(true, std::memory_order_release);
}

}  // namespace engine
