/*
 * Turns the client's calls into GameAnalytics events and builds the requests that carry them. Take
 * picks the branch by call name, checks the fields, and either marks the outcome as rejected or
 * passes a small event to Queue, which adds the annotations and appends a row to the CallOutcome.
 * Session id, number and dimensions are members that Queue reads, so they must be set before it
 * runs. Sending is a separate step: EventsRequest parses the stored rows again, adds the corrected
 * time, and Signed compresses and signs the batch.
 */
#include "engine/services/delivery/GameAnalyticsEvents.h"

#include <cmath>
#include <random>

#include "engine/net/Base64.h"
#include "engine/net/Gzip.h"
#include "engine/net/HmacSha256.h"
#include "engine/services/delivery/PublishedRules.h"

namespace engine::services {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kSdkVersion = "rest api v2";

// Fills 16 bytes from the system's entropy, forces the version and variant bits, and writes them
// as lower-case hex.
std::string NewSessionId() {
    std::random_device entropy;
    unsigned char bytes[16];
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(entropy() & 0xff);
    // The mask keeps the low four random bits: 0xa7 becomes 0x07, then 0x47, so the third group of
    // the text starts with '4'.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // the RFC 4122 variant
    static const char* digits = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
        id += digits[bytes[i] >> 4];
        id += digits[bytes[i] & 0x0f];
    }
    return id;
}

// A missing field and one of another type both give an empty string, which the id checks in Take
// then refuse.
std::string Text(const Json& fields, const char* key) {
    auto it = fields.find(key);
    return it != fields.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<std::string> Texts(const Json& fields, const char* key) {
    std::vector<std::string> out;
    auto it = fields.find(key);
    if (it == fields.end() || !it->is_array()) return out;
    for (const Json& v : *it)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

/// The signed request to `path` under the API's base.
HttpPostRequest Signed(const GameAnalyticsTarget& target, const std::string& path,
                       const std::string& json, std::string& error) {
    HttpPostRequest request;
    request.url = target.url + "/v2/" + target.gameKey + path;
    request.contentType = "application/json";
    // Compression comes first because the signature covers the bytes that go over the wire, not
    // the plain JSON.
    auto body = GzipCompress(json, error);
    // On failure the caller gets a request with an empty url and the reason in `error`.
    if (!body) return {};
    auto signature = HmacSha256(target.secretKey, *body, error);
    if (!signature) return {};
    request.body = std::move(*body);
    request.headers = {"Content-Encoding: gzip", "Authorization: " + EncodeBase64(*signature)};
    return request;
}

}  // namespace

// Both references are kept, so the device and the queue must outlive this object. The attempts are
// read back so that counting goes on across launches.
GameAnalyticsEvents::GameAnalyticsEvents(const DeliveryDevice& device, QueueDatabase& queue)
    : m_Device(device), m_Queue(queue), m_Attempts(queue.ProgressionAttempts()) {}

// Hands the changes over and leaves an empty state behind, so each change is reported once and the
// taker has to store it.
RuleState GameAnalyticsEvents::TakeState() {
    return std::exchange(m_Changed, {});
}

// Annotations are fixed when the event is queued, so an event sent much later still names the
// session, build and dimensions it happened under.
void GameAnalyticsEvents::Queue(Json event, int64_t unixSeconds, CallOutcome& out) {
    event["v"] = 2;
    event["user_id"] = m_Device.userId;
    event["sdk_version"] = kSdkVersion;
    event["os_version"] = m_Device.osVersion;
    event["manufacturer"] = rules::FirstCharacters(m_Device.manufacturer, 64);
    event["device"] = rules::FirstCharacters(m_Device.device, 64);
    event["platform"] = "linux";
    event["session_id"] = m_SessionId;
    event["session_num"] = m_SessionNum;
    event["build"] = rules::FirstCharacters(m_Device.build, 32);
    static const char* kDimensionKeys[] = {"custom_01", "custom_02", "custom_03"};
    for (size_t i = 0; i < m_Dimension.size(); ++i)
        if (!m_Dimension[i].empty()) event[kDimensionKeys[i]] = m_Dimension[i];
    // The replace handler turns invalid UTF-8 into U+FFFD; the default handler would throw on it.
    out.rows.push_back({kService, "events",
                        event.dump(-1, ' ', false, Json::error_handler_t::replace), unixSeconds});
}

// The id and number are set before Queue is called, since the "user" event must already carry
// those of the new session.
void GameAnalyticsEvents::Begin(int64_t unixSeconds, double gameSeconds, CallOutcome& out) {
    m_Running = true;
    m_SessionId = NewSessionId();
    m_SessionNum = m_Queue.NextSessionNumber();
    m_SessionStart = gameSeconds;
    Queue({{"category", "user"}}, unixSeconds, out);
}

// Does nothing while a session runs, so a second Initialize replaces the allowed values but keeps
// the session.
void GameAnalyticsEvents::StartSession(int64_t unixSeconds, double gameSeconds, CallOutcome& out) {
    if (!m_Running) Begin(unixSeconds, gameSeconds, out);
}

void GameAnalyticsEvents::EndSession(int64_t unixSeconds, double gameSeconds, CallOutcome& out) {
    if (!m_Running) return;
    // The clamp keeps a clock that reads less than at the start from giving a negative length;
    // 12.9 seconds are sent as 12.
    const auto length =
        static_cast<int64_t>(std::floor(std::max(0.0, gameSeconds - m_SessionStart)));
    Queue({{"category", "session_end"}, {"length", length}}, unixSeconds, out);
    m_Running = false;
}

void GameAnalyticsEvents::Take(const ServiceCall& call, int64_t unixSeconds, double gameSeconds,
                               CallOutcome& out) {
    const Json& f = call.fields;
    if (call.call == "Initialize") {
        out.subject = "custom dimensions";
        static const char* kLists[] = {"dimensions01", "dimensions02", "dimensions03"};
        // Each list is rebuilt from nothing. A value that is too long takes no slot: of 22 values
        // with one of 40 characters, 20 are kept, one is cut for length and one for count.
        for (size_t i = 0; i < m_Allowed.size(); ++i) {
            m_Allowed[i].clear();
            for (const std::string& value : Texts(f, kLists[i])) {
                if (rules::CharacterCount(value) > rules::kGameAnalyticsDimensionChars)
                    out.Cut(rules::kGameAnalyticsDimensionLength);
                else if (m_Allowed[i].size() == rules::kGameAnalyticsDimensionValues)
                    out.Cut(rules::kGameAnalyticsDimensionCount);
                else
                    m_Allowed[i].push_back(value);
            }
        }
        StartSession(unixSeconds, gameSeconds, out);
        return;
    }
    if (call.call == "SetCustomDimension01") {
        const std::string value = Text(f, "value");
        out.subject = "custom dimension 01 value '" + value + "'";
        // Before Initialize the list is empty, so no value matches. A refused value leaves the
        // earlier dimension in force.
        bool allowed = false;
        for (const std::string& v : m_Allowed[0])
            allowed = allowed || v == value;
        if (allowed)
            m_Dimension[0] = value;
        else
            out.rejected = rules::kGameAnalyticsDimensionValue;
        return;
    }
    if (call.call == "DesignEvent") {
        const std::string name = Text(f, "name");
        out.subject = "design event '" + name + "'";
        if (!m_Running) {
            out.rejected = rules::kGameAnalyticsNotInitialised;
        } else if (!rules::IsGameAnalyticsId(name, 5)) {
            out.rejected = rules::kGameAnalyticsDesignId;
        } else {
            Json event = {{"category", "design"}, {"event_id", name}};
            // The value is optional, but one that is present and not a finite number rejects the
            // whole event, since JSON has no form for NaN or infinity.
            if (auto v = f.find("value"); v != f.end()) {
                if (!v->is_number() || !std::isfinite(v->get<double>())) {
                    out.rejected = rules::kGameAnalyticsDesignValue;
                    return;
                }
                event["value"] = v->get<double>();
            }
            Queue(std::move(event), unixSeconds, out);
        }
        return;
    }
    if (call.call == "ProgressionEvent") {
        const std::string status = Text(f, "status");
        const std::string progression = Text(f, "progression");
        const std::string id = status + ":" + progression;
        // Set ahead of the checks, so a rejected call is still named in full, for example
        // 'Start:world1:level2'.
        out.subject = "progression event '" + id + "'";
        if (!m_Running) {
            out.rejected = rules::kGameAnalyticsNotInitialised;
            return;
        }
        if (!rules::IsGameAnalyticsId(progression, 3)) {
            out.rejected = rules::kGameAnalyticsProgressionId;
            return;
        }
        Json event = {{"category", "progression"}, {"event_id", id}};
        // Looked up only after the checks, so a rejected id adds no entry. A new progression
        // starts at 0, and the reference writes through to the map.
        int64_t& attempts = m_Attempts[progression];
        // Start, Fail, Start, Complete gives attempt_num 1 on the Fail and 2 on the Complete; the
        // count then returns to 0.
        if (status == "Start") {
            ++attempts;
        } else {
            // A completion or failure without a start seen (an older queue) counts as one try.
            event["attempt_num"] = std::max<int64_t>(1, attempts);
            if (status == "Complete") attempts = 0;
        }
        // Records the absolute count, not a difference, and also a 0, so that a reset reaches the
        // stored state too.
        m_Changed.progressionAttempts[progression] = attempts;
        Queue(std::move(event), unixSeconds, out);
    }
}

HttpPostRequest GameAnalyticsEvents::InitRequest(const GameAnalyticsTarget& target,
                                                 const DeliveryDevice& device, std::string& error) {
    const Json body = {
        {"platform", "linux"}, {"os_version", device.osVersion}, {"sdk_version", kSdkVersion}};
    return Signed(target, "/init", body.dump(), error);
}

HttpPostRequest GameAnalyticsEvents::EventsRequest(const GameAnalyticsTarget& target,
                                                   const std::vector<QueueDatabase::Row>& rows,
                                                   int64_t clockOffset, std::string& error) {
    std::string json = "[";
    for (const QueueDatabase::Row& row : rows) {
        // With exceptions turned off, a broken payload parses to a discarded value, which the
        // object check below skips.
        Json event = Json::parse(row.payload, nullptr, false);
        if (!event.is_object()) continue;  // not ours: the batch goes without it
        // A row stamped 1000 with an offset of 5 goes out as 1005; the stored row itself is not
        // changed.
        event["client_ts"] = row.unixSeconds + clockOffset;
        // A length over 1 means an event already follows the bracket. Testing the text rather than
        // the row index keeps commas right when rows are skipped.
        if (json.size() > 1) json += ',';
        json += event.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    json += ']';
    return Signed(target, "/events", json, error);
}

// `ok` tells only that the answer could be read; a readable answer may still have `enabled` false.
// serverTs stays 0 when the time is missing or not an integer.
GameAnalyticsEvents::InitAnswer GameAnalyticsEvents::ParseInitAnswer(const std::string& body) {
    InitAnswer answer;
    const Json json = Json::parse(body, nullptr, false);
    if (!json.is_object()) {
        answer.error = "the init answer is not a JSON object";
        return answer;
    }
    auto enabled = json.find("enabled");
    if (enabled == json.end() || !enabled->is_boolean()) {
        answer.error = "the init answer has no 'enabled'";
        return answer;
    }
    answer.ok = true;
    answer.enabled = enabled->get<bool>();
    if (auto ts = json.find("server_ts"); ts != json.end() && ts->is_number_integer())
        answer.serverTs = ts->get<int64_t>();
    return answer;
}

}  // namespace engine::services
