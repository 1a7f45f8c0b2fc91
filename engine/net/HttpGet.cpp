/*
 * Runs bounded HTTP transfers through a libcurl loaded at run time, on a worker thread for HttpGet
 * and on the caller's thread for HttpPost. Both set up a Transfer, hand it to the callbacks
 * through SetCommonOptions, and let ReadOutcome turn what the callbacks recorded and libcurl's
 * result code into an HttpResponse. HttpGet's worker builds its response locally and publishes it
 * once under m_DoneMutex, setting m_Done last; the cancel flag is how the owner reaches a running
 * transfer.
 */
#include "engine/net/HttpGet.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/net/HttpPost.h"
#include "engine/platform/SharedLibrary.h"

namespace engine {

namespace {

/// libcurl's entry points, opened by the first request: a run that makes none never loads it.
struct Curl {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    std::string error;  // why the table is empty
};

/// The loaded and initialised library, the same table for every request.
const Curl& LoadCurl() {
    // Initialised once, however many threads arrive together. A failed load is kept too, so later
    // requests report the same error without trying again.
    static const Curl curl = [] {
        Curl c;
        auto lib = SharedLibrary::Open({"libcurl.so.4", "libcurl-gnutls.so.4"}, c.error);
        if (!lib) {
            c.error = "no HTTP client library: " + c.error;
            return c;
        }
        if (!(lib->Load(c.global_init, "curl_global_init", c.error) &&
              lib->Load(c.easy_init, "curl_easy_init", c.error) &&
              lib->Load(c.easy_setopt, "curl_easy_setopt", c.error) &&
              lib->Load(c.easy_perform, "curl_easy_perform", c.error) &&
              lib->Load(c.easy_getinfo, "curl_easy_getinfo", c.error) &&
              lib->Load(c.easy_strerror, "curl_easy_strerror", c.error) &&
              lib->Load(c.easy_cleanup, "curl_easy_cleanup", c.error) &&
              lib->Load(c.slist_append, "curl_slist_append", c.error) &&
              lib->Load(c.slist_free_all, "curl_slist_free_all", c.error))) {
            // Callers test easy_init alone to see whether the table is usable, so it is cleared
            // when any other entry is missing.
            c.easy_init = nullptr;
            return c;
        }
        c.global_init(CURL_GLOBAL_DEFAULT);
        return c;
    }();
    return curl;
}

// What the libcurl callbacks and the code that starts the transfer share. The pointers are
// borrowed: the body and the cancel flag must outlive the transfer.
struct Transfer {
    std::string* body;
    size_t limit;
    bool tooLarge = false;
    const std::atomic<bool>* cancel;
    /// The body file, or -1 for a body in memory.
    int fd = -1;
    uint64_t received = 0;
    /// Why the body file took no more; empty while it takes everything.
    std::string writeError;
};

// One write may take less than it was offered: of 1000 bytes it may take 600, and the loop then
// offers the other 400.
bool WriteAll(int fd, const char* data, size_t bytes, std::string& error) {
    while (bytes > 0) {
        const ssize_t n = ::write(fd, data, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
        data += n;
        bytes -= static_cast<size_t>(n);
    }
    return true;
}

// libcurl ends the transfer when this returns anything but the chunk's byte count. The bound is
// tested before storing: with a limit of 1000 and 900 received, a chunk of 100 is taken and one of
// 101 is refused whole.
size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (t->received + bytes > t->limit) {
        t->tooLarge = true;
        return 0;  // stops the transfer
    }
    if (t->fd >= 0) {
        if (!WriteAll(t->fd, data, bytes, t->writeError)) return 0;
    } else {
        t->body->append(data, bytes);
    }
    t->received += bytes;
    return bytes;
}

// A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which ReadOutcome reports
// as "cancelled".
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

/// What every request sets: the URL, http(s) only, the time-outs, the bounded body, the cancel
/// check.
void SetCommonOptions(const Curl& lib, CURL* curl, const std::string& url,
                      const HttpGetOptions& options, Transfer& t) {
    lib.easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time-outs, which would affect the whole process
    // while transfers run on several threads.
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    // Refuses an announced length over the bound before the body comes; Write holds the bound when
    // no length is announced.
    lib.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Write);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
    lib.easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // Progress is called only with this set to 0; without it a cancel would go unnoticed.
    lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

/// How a transfer that ended with `code` went, in the texts HttpGet.h lists.
void ReadOutcome(const Curl& lib, CURL* curl, CURLcode code, const Transfer& t,
                 const HttpGetOptions& options, HttpResponse& r) {
    lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    curl_off_t announced = -1;
    // No content decoding is requested, so the announced length and the bytes counted by Write
    // measure the same thing.
    lib.easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    r.announcedBytes = announced;
    r.receivedBytes = t.received;
    // The callbacks' own reasons come first: when Write stops a transfer, libcurl reports just a
    // general write error, which would hide the full disk or the oversized body.
    if (!t.writeError.empty())
        r.error = "cannot write " + options.bodyFile.string() + ": " + t.writeError;
    else if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        r.error = "body larger than " + std::to_string(options.maxBodyBytes) + " bytes";
    else if (code == CURLE_ABORTED_BY_CALLBACK)
        r.error = "cancelled";
    else if (code != CURLE_OK)
        r.error = lib.easy_strerror(code);
    else if (r.status < 200 || r.status > 299)
        r.error = "HTTP " + std::to_string(r.status);
    else if (r.announcedBytes >= 0 && r.receivedBytes != uint64_t(r.announcedBytes))
        r.error = "cut short: received " + std::to_string(r.receivedBytes) + " of " +
                  std::to_string(r.announcedBytes) + " bytes";
    else
        r.ok = true;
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
    // Loaded here, on the caller's thread: libcurl's global set-up is not thread-safe.
    LoadCurl();
    // Started last, when every member Run uses has been initialised.
    m_Thread = std::thread([this] { Run(); });
}

HttpGet::~HttpGet() {
    // Relaxed order is enough, as the flag carries no other data. The join must finish before the
    // members go, since Run uses them to its last line.
    m_Cancel.store(true, std::memory_order_relaxed);
    if (m_Thread.joinable()) m_Thread.join();
}

bool HttpGet::WaitUntil(std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(m_DoneMutex);
    return m_DoneSignal.wait_until(lock, deadline, [this] { return IsDone(); });
}

void HttpGet::Run() {
    HttpResponse r;
    if (!IsHttpUrl(m_Url)) {
        r.error = "not an http(s) URL: " + m_Url;
    } else if (const Curl& lib = LoadCurl(); !lib.easy_init) {
        r.error = lib.error;
    } else if (CURL* curl = lib.easy_init()) {
        Transfer t{&r.body, m_Options.maxBodyBytes, false, &m_Cancel};
        const bool toFile = !m_Options.bodyFile.empty();
        if (toFile) {
            t.fd =
                ::open(m_Options.bodyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (t.fd < 0) t.writeError = std::strerror(errno);
        }
        SetCommonOptions(lib, curl, m_Url, m_Options, t);
        lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        lib.easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        // If the body file did not open, nothing is sent; writeError already holds the reason.
        const CURLcode code = toFile && t.fd < 0 ? CURLE_WRITE_ERROR : lib.easy_perform(curl);
        // Closing can reveal a late write failure, so it comes before ReadOutcome. An earlier
        // write error is kept as the cause.
        if (t.fd >= 0 && ::close(t.fd) != 0 && t.writeError.empty())
            t.writeError = std::strerror(errno);
        ReadOutcome(lib, curl, code, t, m_Options, r);
        lib.easy_cleanup(curl);
    } else {
        r.error = "cannot start a transfer";
    }
    // A finish that sets ok to false sends the response through the same clean-up as a failed
    // transfer.
    if (r.ok && m_Options.finish) m_Options.finish(r);
    // Any failure, even one before the file was opened, removes what stands at bodyFile.
    if (!r.ok) {
        r.body.clear();
        if (!m_Options.bodyFile.empty()) {
            std::error_code ignored;
            std::filesystem::remove(m_Options.bodyFile, ignored);
        }
    }
    {
        // Holding the mutex keeps m_Done from changing between WaitUntil's check and its sleep,
        // which would lose the wake-up.
        std::lock_guard lock(m_DoneMutex);
        m_Response = std::move(r);
        // Pairs with the acquire in IsDone: a thread that sees true also sees the complete
        // m_Response, without locking.
        m_Done.store(true, std::memory_order_release);
    }
    m_DoneSignal.notify_all();
}

HttpResponse HttpPost(const HttpPostRequest& request, const HttpGetOptions& options,
                      const std::atomic<bool>* cancel) {
    HttpResponse r;
    if (!HttpGet::IsHttpUrl(request.url)) {
        // The URL may carry a key in its path: named by its scheme only.
        r.error = "not an http(s) URL";
        return r;
    }
    const Curl& lib = LoadCurl();
    if (!lib.easy_init) {
        r.error = lib.error;
        return r;
    }
    CURL* curl = lib.easy_init();
    if (!curl) {
        r.error = "cannot start a transfer";
        return r;
    }
    curl_slist* headers = nullptr;
    const std::string contentType = "Content-Type: " + request.contentType;
    headers = lib.slist_append(headers, contentType.c_str());
    // A server that waits for "100 Continue" would add a round trip to every batch.
    headers = lib.slist_append(headers, "Expect:");
    for (const std::string& h : request.headers)
        headers = lib.slist_append(headers, h.c_str());

    // Stands in when the caller gave no flag, so Progress can read its pointer unchecked.
    const std::atomic<bool> never{false};
    Transfer t{&r.body, options.maxBodyBytes, false, cancel ? cancel : &never};
    SetCommonOptions(lib, curl, request.url, options, t);
    // A redirect answer therefore ends here as a failure, for example "HTTP 302".
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib.easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    lib.easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying, so the body must stay unchanged until the
    // transfer ends. The explicit size lets it contain zero bytes, as gzip data does.
    lib.easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                    static_cast<curl_off_t>(request.body.size()));
    ReadOutcome(lib, curl, lib.easy_perform(curl), t, options, r);
    // The handle refers to the header list, so it is released before the list is freed.
    lib.easy_cleanup(curl);
    lib.slist_free_all(headers);
    if (!r.ok) r.body.clear();
    return r;
}

}  // namespace engine
