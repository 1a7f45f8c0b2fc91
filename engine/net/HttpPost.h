#pragma once
// HttpPost: one HTTP(S) POST, run to its end on the calling thread. For workers that own their
// thread (the analytics delivery); the frame thread uses HttpGet, which never blocks.
//
//   engine::HttpPostRequest request{url, "application/json", body, {"Content-Encoding: gzip"}};
//   engine::HttpResponse r = engine::HttpPost(request, {}, &stopping);
//   if (r.ok) Forget(batch); else if (r.status >= 400 && r.status < 500) Drop(batch); ...
//
// Rules:
// - The same client as HttpGet (libcurl, opened by the first request): only http:// and
//   https:// URLs, certificates checked, a connect time-out, a time-out for the whole exchange,
//   a largest answer body. Redirects are not followed: a POST's body is not sent again
//   elsewhere.
// - `ok` only for a 2xx status with the whole answer; otherwise `error` says why with the same
//   texts as HttpGet ("HTTP 401", "Timeout was reached", "Couldn't connect to server",
//   "Transferred a partial file", ...) and `status` holds the status when one came.
// - `cancel`, when given, is polled as the exchange goes on: setting it ends the request within
//   a fraction of a second with the error "cancelled".
// - Nothing of the request (URL, headers, body) is logged or kept: they may carry keys.

#include <atomic>
#include <string>
#include <vector>

#include "engine/net/HttpGet.h"

namespace engine {

struct HttpPostRequest {
    std::string url;
    std::string contentType;
    std::string body;
    /// Further headers, each "Name: value".
    std::vector<std::string> headers;
};

HttpResponse HttpPost(const HttpPostRequest& request, const HttpGetOptions& options = {},
                      const std::atomic<bool>* cancel = nullptr);

}  // namespace engine
