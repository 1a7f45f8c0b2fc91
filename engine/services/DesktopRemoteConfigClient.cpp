/*
 * Turns a configured source, a JSON file or an http(s) URL, into one result object and passes it
 * to the caller through the world's deliveries. Both kinds of request meet in one registration
 * step, which lists the request, lets a fetch's answer be taken or restored from a replay, and
 * then runs the callback. The body goes through a size check, a bounded JSON parse and a choice
 * between flat values and a template. The list of pending requests owns the running transfers, and
 * the callbacks held by the deliveries point into them, so a delivery is cancelled before its
 * transfer goes.
 */
#include "engine/services/DesktopRemoteConfigClient.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/io/JsonText.h"

namespace engine::services {

namespace {

using nlohmann::json;

/// How much longer than the transfer's own time-out a waiting frame gives it.
constexpr std::chrono::milliseconds kWaitMargin{1000};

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

// One of the two keys holding an object is enough. A flat document with "parameters": 3 stays
// flat, while one whose "parameters" is an object is read as a template.
bool IsTemplate(const json& values) {
    auto object = [&](const char* key) {
        auto it = values.find(key);
        return it != values.end() && it->is_object();
    };
    return object("parameters") || object("parameterGroups");
}

/// The value a template parameter's default text stands for, by its valueType; false with
/// `error` set when the text does not read as that type.
bool TemplateValue(const std::string& key, const json& parameter, json& value, std::string& error) {
    // The caller has already checked that defaultValue is an object with a text under "value"; the
    // const lookups here rely on that.
    const std::string text = parameter["defaultValue"]["value"].get<std::string>();
    auto type = parameter.find("valueType");
    const std::string kind =
        type != parameter.end() && type->is_string() ? type->get<std::string>() : std::string();
    if (kind == "BOOLEAN") {
        if (text != "true" && text != "false") {
            error = "the BOOLEAN parameter '" + InputExcerpt(key) +
                    "' is not true or false: " + JsonExcerpt(json(text));
            return false;
        }
        value = text == "true";
    } else if (kind == "NUMBER") {
        // Without exceptions, text that does not parse gives a discarded value, which is not a
        // number either, so one check covers both cases: "1.50" becomes 1.5, while "12abc" and
        // "true" are refused.
        value = json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (!value.is_number()) {
            error = "the NUMBER parameter '" + InputExcerpt(key) +
                    "' is not a number: " + JsonExcerpt(json(text));
            return false;
        }
    } else {
        value = text;
    }
    return true;
}

/// A project template's parameters (and those of its groups) as a flat object of key to value.
RemoteConfigResult FromTemplate(const json& document) {
    RemoteConfigResult r;
    r.values = json::object();
    std::vector<std::string> conditional;
    // Adds one parameter list to the shared result. It returns false at the first bad entry with
    // r.error set, and the callers then build a fresh failure, so values taken before the error
    // are not handed on.
    auto take = [&](const json& parameters) {
        for (const auto& [key, parameter] : parameters.items()) {
            if (!parameter.is_object()) {
                r.error = "the parameter '" + InputExcerpt(key) + "' is not an object";
                return false;
            }
            // Keys within one JSON object are unique, so a match here comes from another list: the
            // top-level parameters or an earlier group.
            if (r.values.contains(key)) {
                r.error = "the parameter '" + InputExcerpt(key) + "' appears twice";
                return false;
            }
            auto conditions = parameter.find("conditionalValues");
            // Noted before the default is looked at, so a parameter that keeps its in-app default
            // is still named when it has conditional values.
            if (conditions != parameter.end() && !conditions->empty()) conditional.push_back(key);
            auto fallback = parameter.find("defaultValue");
            if (fallback == parameter.end() || fallback->contains("useInAppDefault")) continue;
            if (!fallback->is_object() || !fallback->contains("value") ||
                !(*fallback)["value"].is_string()) {
                r.error = "the parameter '" + InputExcerpt(key) + "' has no default value text";
                return false;
            }
            json value;
            if (!TemplateValue(key, parameter, value, r.error)) return false;
            r.values[key] = std::move(value);
        }
        return true;
    };
    if (auto it = document.find("parameters"); it != document.end() && it->is_object())
        if (!take(*it)) return Failed(r.error);
    if (auto groups = document.find("parameterGroups");
        groups != document.end() && groups->is_object())
        for (const auto& [name, group] : groups->items()) {
            // A group that is not an object gets its own end iterator, so it is skipped like a
            // group without parameters and is no error.
            auto it = group.is_object() ? group.find("parameters") : group.end();
            if (it != group.end() && it->is_object() && !take(*it)) return Failed(r.error);
        }
    if (!conditional.empty()) {
        // The keys were gathered list by list; sorting gives the note one alphabetical order
        // across the top level and the groups.
        std::sort(conditional.begin(), conditional.end());
        r.note = "conditional values left out, the default values apply:";
        for (const std::string& key : conditional)
            r.note += " " + InputExcerpt(key);
    }
    r.ok = true;
    return r;
}

}  // namespace

DesktopRemoteConfigClient::DesktopRemoteConfigClient(std::string source, Deliveries& deliveries,
                                                     HttpGetOptions http)
    : m_Source(std::move(source)), m_Deliveries(deliveries), m_Http(http) {
    // A caller may ask for a smaller body limit but not a larger one than Parse accepts.
    m_Http.maxBodyBytes = std::min(m_Http.maxBodyBytes, kMaxBytes);
}

DesktopRemoteConfigClient::~DesktopRemoteConfigClient() {
    // Nothing may be handed over into a client that is gone; transfers still running are
    // cancelled and joined by their own destructors.
    for (const Pending& p : m_Pending)
        m_Deliveries.Cancel(p.delivery);
}

RemoteConfigResult DesktopRemoteConfigClient::Parse(const std::string& body) {
    if (body.size() > kMaxBytes)
        return Failed("the values are larger than " + std::to_string(kMaxBytes) + " bytes");
    std::string why;
    std::optional<json> values = ParseJsonBounded(body, why);
    if (!values) return Failed("the values are not valid JSON (" + why + ")");
    if (!values->is_object()) return Failed("the values are not a JSON object");
    if (IsTemplate(*values)) return FromTemplate(*values);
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
    return Expect("remote-config-ready", nullptr, {},
                  [ready = std::move(ready)](const RemoteConfigResult&) { ready(); });
}

RemoteConfigClient::RequestId DesktopRemoteConfigClient::Fetch(Done done) {
    // A replay gives back the recorded answer: no file is read and nothing is fetched.
    std::unique_ptr<HttpGet> http;
    if (HttpGet::IsHttpUrl(m_Source) && !m_Deliveries.Replaying())
        http = std::make_unique<HttpGet>(m_Source, m_Http);
    // The raw pointer stays good when ownership moves into the pending list, because the transfer
    // itself does not move on the heap.
    HttpGet* get = http.get();
    const auto limit = std::chrono::milliseconds(m_Http.totalTimeoutMs) + kWaitMargin;
    // Runs at the hand-over, not here. Without a transfer the source is a file path and lateness
    // plays no part; with one, the response is read only if it came in time. A total time-out of
    // 15000 ms gives a limit of 16000 ms, reported as 16 s.
    auto take = [this, get, limit](bool onTime) {
        if (!get) return ReadFile(m_Source);
        if (!onTime)
            return Failed("no answer within " + std::to_string(limit.count() / 1000) + " s");
        const HttpResponse& response = get->Response();
        return response.ok ? Parse(response.body) : Failed(response.error);
    };
    return Expect("remote-config", std::move(http), std::move(take), std::move(done));
}

std::string DesktopRemoteConfigClient::Encode(const RemoteConfigResult& result) {
    // '1', the note's length (4 bytes, little-endian), the note, the values; or '0', the error's
    // length, the error. Texts are kept byte for byte, whatever they hold.
    const std::string& text = result.ok ? result.note : result.error;
    // A note of 300 bytes has the length bytes 2C 01 00 00 in hex, so the values start at offset
    // 305. A failure writes nothing after its text.
    std::string out(1, result.ok ? '1' : '0');
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((text.size() >> (8 * i)) & 0xFF);
    out += text;
    if (result.ok) out += result.values.dump();
    return out;
}

RemoteConfigResult DesktopRemoteConfigClient::Decode(std::string_view content) {
    // Starts as the failure that every malformed recording returns; only a fully read success
    // clears the error.
    RemoteConfigResult r = Failed("the replay holds no answer for this fetch");
    if (content.size() < 5 || (content[0] != '0' && content[0] != '1')) return r;
    size_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= size_t(static_cast<unsigned char>(content[1 + i])) << (8 * i);
    // At least five bytes are known to be there, so the subtraction cannot wrap, and this check
    // keeps both substr calls below within the content.
    if (length > content.size() - 5) return r;
    const std::string_view text = content.substr(5, length);
    if (content[0] == '0') return Failed(std::string(text));
    nlohmann::json values =
        nlohmann::json::parse(content.substr(5 + length), nullptr, /*allow_exceptions=*/false);
    if (!values.is_object()) return r;
    r.ok = true;
    r.error.clear();
    r.values = std::move(values);
    r.note = text;
    return r;
}

RemoteConfigClient::RequestId DesktopRemoteConfigClient::Expect(const char* kind,
                                                                std::unique_ptr<HttpGet> http,
                                                                Take take, Done done) {
    // Taken before `http` is moved into the pending list at the end.
    HttpGet* get = http.get();
    const auto limit = get ? std::chrono::milliseconds(m_Http.totalTimeoutMs) + kWaitMargin
                           : std::chrono::milliseconds(0);
    // A file, a ready signal or a replayed answer is there at once; a transfer when its worker is
    // done.
    auto arrived = [get](Deliveries::Deadline until) { return !get || get->WaitUntil(until); };
    // What arrived is taken (and, for a fetch, recorded) before the hand-over runs.
    auto answer = std::make_shared<RemoteConfigResult>();
    Deliveries::Expected expected{kind, m_Source, arrived, limit, [](bool) {}, {}, {}};
    if (take) {
        // The answer object is shared by the three callbacks: collect or restore fills it, and the
        // hand-over passes it on. A ready signal sets neither, so its callback gets a default
        // result, which WhenReady ignores.
        expected.collect = [answer, take = std::move(take)](bool onTime) {
            *answer = take(onTime);
            return Encode(*answer);
        };
        expected.restore = [answer](std::string_view content) { *answer = Decode(content); };
    }
    // The id is known only once expected: the hand-over finds its entry by it.
    auto id = std::make_shared<Deliveries::Id>(0);
    // Must not run inside m_Deliveries.Expect: the id is still 0 then and the entry is not yet
    // listed, so the search would find nothing to dereference.
    expected.handOver = [this, id, answer, done = std::move(done)](bool) {
        // The transfer lives until the hand-over is done with it.
        auto entry = std::find_if(m_Pending.begin(), m_Pending.end(),
                                  [&](const Pending& p) { return p.delivery == *id; });
        std::unique_ptr<HttpGet> keep = std::move(entry->http);
        // Erased before the callback runs, because `done` may start or cancel requests, which
        // changes the vector and would leave `entry` invalid.
        m_Pending.erase(entry);
        done(*answer);
    };
    *id = m_Deliveries.Expect(std::move(expected));
    m_Pending.push_back({*id, std::move(http)});
    return *id;
}

// The delivery goes first, since its callbacks hold a raw pointer to the transfer that erasing the
// entry destroys. An id that is no longer listed erases nothing.
void DesktopRemoteConfigClient::Cancel(RequestId id) {
    m_Deliveries.Cancel(id);
    std::erase_if(m_Pending, [id](const Pending& p) { return p.delivery == id; });
}

}  // namespace engine::services
