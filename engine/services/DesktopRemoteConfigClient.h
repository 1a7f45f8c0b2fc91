#pragma once
// The desktop remote-config client: the values are read from a file or fetched over http(s).
//
// Rules:
// - Ready as soon as it exists (nothing to sign in to): WhenReady's callback runs at the next
//   hand-over.
// - Each Fetch reads the source anew. A URL is fetched on a worker thread (engine/net's HttpGet)
//   and handed over through the world's deliveries (engine/core/Deliveries.h): a window takes it
//   at the first frame after it came, a run on a fixed clock waits for it at the end of the frame
//   that asked, for at most the transfer's time-out and a second. A file (small, local) is read
//   at the hand-over itself. No fetched values are cached by the client: the kit keeps them in
//   the preference store.
// - Two shapes are read (Parse): a flat JSON object of key to value, and the template the
//   remote-config service's REST API returns for a project ({"parameters": {key:
//   {"defaultValue": {"value": text}, "valueType": ...}}, "parameterGroups": ...}). A template's
//   texts become values by their valueType: BOOLEAN "true" or "false", NUMBER a JSON number,
//   STRING and JSON (and no type) the text itself. Conditional values are left out (the
//   defaults apply) and named in the result's note; a parameter that keeps the in-app default
//   gives no value.
// - What a fetch found is recorded with its hand-over (Encode); a replay gives it back instead
//   of reading or fetching anything.
// - A failure is a result, never an exception: unreadable or missing file, HTTP error or
//   time-out, a body over 256 KiB, text that is not JSON or nested deeper than the bound of
//   engine/io/JsonText.h, JSON that is not an object, a template value that does not read as its
//   type. A file is read through the file opener (FileKind::RemoteDocument): a FIFO, a device or
//   a folder is refused, never waited on. Bad values and keys are quoted in short.
// - A source with a scheme other than http(s) ("ftp://...") is not a file name: SourceProblem
//   says so, and the host refuses it before a client is made.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Deliveries.h"
#include "engine/io/FileOpener.h"
#include "engine/net/HttpGet.h"
#include "engine/services/RemoteConfigClient.h"

namespace engine::services {

class DesktopRemoteConfigClient final : public RemoteConfigClient {
public:
    /// `source`: an http(s) URL, or a file path. Answers go through `deliveries`, which must
    /// outlive the client.
    DesktopRemoteConfigClient(std::string source, Deliveries& deliveries, HttpGetOptions http = {});
    ~DesktopRemoteConfigClient() override;

    RequestId WhenReady(Ready ready) override;
    RequestId Fetch(Done done) override;
    void Cancel(RequestId id) override;
    std::string Source() const override { return m_Source; }

    /// The result for a body as read: the values, or why not.
    static RemoteConfigResult Parse(const std::string& body);
    /// A result as a replay keeps it, and back (anything else reads as a failed fetch).
    static std::string Encode(const RemoteConfigResult& result);
    static RemoteConfigResult Decode(std::string_view content);
    /// Why `source` cannot be read (an address of an unsupported scheme); nothing when it can.
    static std::optional<std::string> SourceProblem(std::string_view source);

    static constexpr size_t kMaxBytes = MaxFileBytes(FileKind::RemoteDocument);

private:
    struct Pending {
        Deliveries::Id delivery;
        /// None for a ready signal and a file source.
        std::unique_ptr<HttpGet> http;
    };
    /// Takes the answer at the hand-over (`onTime` false: a waiting frame gave up on it).
    using Take = std::function<RemoteConfigResult(bool onTime)>;
    /// Registers a hand-over (of `http`'s answer, or at once without one) that passes what
    /// `take` found, or a replay gave back, to `done`, and keeps it listed until it runs or is
    /// cancelled. Without `take` (a ready signal) nothing is taken or recorded.
    RequestId Expect(const char* kind, std::unique_ptr<HttpGet> http, Take take, Done done);

    std::string m_Source;
    Deliveries& m_Deliveries;
    HttpGetOptions m_Http;
    std::vector<Pending> m_Pending;
};

}  // namespace engine::services
