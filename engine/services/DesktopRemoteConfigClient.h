#pragma once
// The desktop remote-config client: the values are a JSON object of key to value, read from a
// file or fetched over http(s).
//
// Rules:
// - Ready as soon as it exists (nothing to sign in to): WhenReady's callback runs at the next
//   Poll.
// - Each Fetch reads the source anew. A URL is fetched on a worker thread (engine/net's HttpGet)
//   and handed over by the first Poll after it finished. A file (small, local) is read by the
//   first Poll that finds the request (the same Poll when a ready callback asked for it), so
//   that runs on a fixed frame time stay the same from run to run. No
//   fetched values are cached by the client: the kit keeps them in the preference store.
// - A failure is a result, never an exception: unreadable or missing file, HTTP error or
//   time-out, a body over 256 KiB, text that is not JSON or nested deeper than the bound of
//   engine/io/JsonText.h, JSON that is not an object. A file is read through the file opener
//   (FileKind::RemoteDocument): a FIFO, a device or a folder is refused, never waited on.
// - A source with a scheme other than http(s) ("ftp://...") is not a file name: SourceProblem
//   says so, and the host refuses it before a client is made.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/FileOpener.h"
#include "engine/net/HttpGet.h"
#include "engine/services/RemoteConfigClient.h"

namespace engine::services {

class DesktopRemoteConfigClient final : public RemoteConfigClient {
public:
    /// `source`: an http(s) URL, or a file path.
    explicit DesktopRemoteConfigClient(std::string source, HttpGetOptions http = {});
    ~DesktopRemoteConfigClient() override;

    RequestId WhenReady(Ready ready) override;
    RequestId Fetch(Done done) override;
    void Cancel(RequestId id) override;
    void Poll() override;
    std::string Source() const override { return m_Source; }

    /// The result for a body as read: the JSON object, or why not.
    static RemoteConfigResult Parse(const std::string& body);
    /// Why `source` cannot be read (an address of an unsupported scheme); nothing when it can.
    static std::optional<std::string> SourceProblem(std::string_view source);

    static constexpr size_t kMaxBytes = MaxFileBytes(FileKind::RemoteDocument);

private:
    struct Pending {
        RequestId id;
        Done done;
        /// None for a file source.
        std::unique_ptr<HttpGet> http;
    };

    std::string m_Source;
    HttpGetOptions m_Http;
    RequestId m_Next = 0;
    std::vector<std::pair<RequestId, Ready>> m_Ready;
    std::vector<Pending> m_Fetches;
};

}  // namespace engine::services
