#include "engine/services/DesktopRemoteConfigClient.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/io/JsonText.h"

namespace engine::services {

namespace {

RemoteConfigResult Failed(std::string why) {
    RemoteConfigResult r;
    r.error = std::move(why);
    return r;
}

RemoteConfigResult ReadFile(const std::string& path) {
    std::string why;
    auto body = ReadWholeFile(path, FileKind::RemoteDocument, why);
    if (!body) return Failed("cannot read the file '" + InputExcerpt(path) + "': " + why);
    return DesktopRemoteConfigClient::Parse(*body);
}

bool IsSchemeCharacter(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

}  // namespace

DesktopRemoteConfigClient::DesktopRemoteConfigClient(std::string source, HttpGetOptions http)
    : m_Source(std::move(source)), m_Http(http) {
    m_Http.maxBodyBytes = std::min(m_Http.maxBodyBytes, kMaxBytes);
}

// Pending transfers are cancelled and joined by their own destructors.
DesktopRemoteConfigClient::~DesktopRemoteConfigClient() = default;

RemoteConfigResult DesktopRemoteConfigClient::Parse(const std::string& body) {
    if (body.size() > kMaxBytes)
        return Failed("the values are larger than " + std::to_string(kMaxBytes) + " bytes");
    std::string why;
    std::optional<nlohmann::json> values = ParseJsonBounded(body, why);
    if (!values) return Failed("the values are not valid JSON (" + why + ")");
    if (!values->is_object()) return Failed("the values are not a JSON object");
    RemoteConfigResult r;
    r.ok = true;
    r.values = std::move(*values);
    return r;
}

std::optional<std::string> DesktopRemoteConfigClient::SourceProblem(std::string_view source) {
    const size_t end = source.find("://");
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    for (size_t i = 0; i < end; ++i)
        if (!IsSchemeCharacter(source[i], i == 0)) return std::nullopt;
    if (HttpGet::IsHttpUrl(std::string(source))) return std::nullopt;
    return "the scheme '" + InputExcerpt(source.substr(0, end)) +
           "' is not supported (the values come from a JSON file or an http(s) URL)";
}

RemoteConfigClient::RequestId DesktopRemoteConfigClient::WhenReady(Ready ready) {
    m_Ready.emplace_back(++m_Next, std::move(ready));
    return m_Next;
}

RemoteConfigClient::RequestId DesktopRemoteConfigClient::Fetch(Done done) {
    Pending p{++m_Next, std::move(done), nullptr};
    if (HttpGet::IsHttpUrl(m_Source)) p.http = std::make_unique<HttpGet>(m_Source, m_Http);
    m_Fetches.push_back(std::move(p));
    return m_Next;
}

void DesktopRemoteConfigClient::Cancel(RequestId id) {
    std::erase_if(m_Ready, [id](const auto& r) { return r.first == id; });
    std::erase_if(m_Fetches, [id](const Pending& p) { return p.id == id; });
}

void DesktopRemoteConfigClient::Poll() {
    // Callbacks may ask for more (a ready handler fetches); they join the next Poll.
    for (auto& [id, ready] : std::exchange(m_Ready, {}))
        ready();
    std::vector<std::pair<Done, RemoteConfigResult>> finished;
    for (auto it = m_Fetches.begin(); it != m_Fetches.end();) {
        if (it->http && it->http->IsDone()) {
            const HttpResponse& response = it->http->Response();
            finished.emplace_back(std::move(it->done),
                                  response.ok ? Parse(response.body) : Failed(response.error));
        } else if (!it->http) {
            finished.emplace_back(std::move(it->done), ReadFile(m_Source));
        } else {
            ++it;
            continue;
        }
        it = m_Fetches.erase(it);
    }
    for (auto& [done, result] : finished)
        done(result);
}

}  // namespace engine::services
