/*
 * Turns Facebook calls into queue rows, and rows into form-encoded POST requests. Take works for
 * the writer: it checks a call, cuts or rejects what breaks a rule and adds a JSON payload to
 * out.rows, while new event names gather in m_Changed until TakeState hands them over. The request
 * builders work for the sender from their arguments alone and use no member of the object, so the
 * two threads share no state here.
 */
#include "engine/services/delivery/FacebookEvents.h"

#include "engine/services/delivery/PublishedRules.h"

namespace engine::services {

namespace {

using Json = nlohmann::ordered_json;

std::string Dump(const Json& json) {
    // Invalid UTF-8 becomes the replacement character; by default dump would throw on it.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

/// A value as it may go: a text over the limit is cut (and the rule noted).
Json Checked(const Json& value, CallOutcome& out) {
    if (value.is_string() &&
        rules::CharacterCount(value.get_ref<const std::string&>()) > rules::kFacebookValueChars) {
        out.Cut(rules::kFacebookValueLength);
        return rules::FirstCharacters(value.get_ref<const std::string&>(),
                                      rules::kFacebookValueChars);
    }
    return value;
}

/// The rows' payloads as one JSON array.
std::string Array(const std::vector<QueueDatabase::Row>& rows) {
    std::string json = "[";
    for (const QueueDatabase::Row& row : rows) {
        if (!Json::accept(row.payload)) continue;  // not ours: the batch goes without it
        // Only the opening bracket stands before the first payload, so commas start with the
        // second accepted one. Three rows with the middle one unreadable give [a,c], and no usable
        // row gives [].
        if (json.size() > 1) json += ',';
        json += row.payload;
    }
    return json + "]";
}

std::string AccessToken(const FacebookTarget& target) {
    return target.appId + "|" + target.clientToken;
}

}  // namespace

// The names known to the queue are loaded so that the limit on distinct names holds across
// launches.
FacebookEvents::FacebookEvents(const DeliveryDevice& device, QueueDatabase& queue)
    : m_UserId(device.userId), m_EventNames(queue.FacebookEventNames()) {}

RuleState FacebookEvents::TakeState() {
    return std::exchange(m_Changed, {});
}

// Other calls are ignored and leave no row. SetUserId affects only property rows; the anon_id of
// the activities request stays the device's.
void FacebookEvents::Take(const ServiceCall& call, int64_t unixSeconds, CallOutcome& out) {
    if (call.call == "LogAppEvent")
        TakeEvent(call, unixSeconds, out);
    else if (call.call == "UpdateUserProperties")
        TakeProperties(call, unixSeconds, out);
    else if (call.call == "SetUserId")
        if (auto id = call.fields.find("id"); id != call.fields.end() && id->is_string())
            m_UserId = id->get<std::string>();
}

void FacebookEvents::TakeEvent(const ServiceCall& call, int64_t unixSeconds, CallOutcome& out) {
    const Json& f = call.fields;
    const std::string name = f.value("name", "");
    out.subject = "event '" + name + "'";
    if (!rules::IsFacebookName(name)) {
        out.rejected = rules::kFacebookEventName;
        return;
    }
    // A name already known passes even when the set is full; only a new one can hit the limit.
    if (!m_EventNames.count(name)) {
        if (m_EventNames.size() >= rules::kFacebookEventNames) {
            out.rejected = rules::kFacebookDistinctNames;
            return;
        }
        m_EventNames.insert(name);
        m_Changed.newFacebookEventNames.push_back(name);
    }
    Json event = {{"_eventName", name}, {"_logTime", unixSeconds}};
    if (auto sum = f.find("valueToSum"); sum != f.end() && sum->is_number())
        event["_valueToSum"] = *sum;
    size_t count = 0;
    if (auto params = f.find("params"); params != f.end() && params->is_object())
        for (const auto& [key, value] : params->items()) {
            if (!rules::IsFacebookName(key)) {
                out.Cut(rules::kFacebookParameterName);
                continue;
            }
            if (count == rules::kFacebookParameters) {
                out.Cut(rules::kFacebookParameterCount);
                break;
            }
            // The event's own fields, such as _logTime, were set first and win over a parameter of
            // the same name, which then does not use up a place in the count.
            if (event.contains(key)) continue;
            event[key] = Checked(value, out);
            ++count;
        }
    out.rows.push_back({kService, "events", Dump(event), unixSeconds});
}

void FacebookEvents::TakeProperties(const ServiceCall& call, int64_t unixSeconds,
                                    CallOutcome& out) {
    out.subject = "user properties";
    Json data = Json::object();
    if (auto properties = call.fields.find("properties");
        properties != call.fields.end() && properties->is_object())
        for (const auto& [key, value] : properties->items()) {
            if (!rules::IsFacebookName(key)) {
                out.Cut(rules::kFacebookParameterName);
                continue;
            }
            data[key] = Checked(value, out);
        }
    // The user id is written into the payload now, so a later SetUserId does not change rows
    // already queued. A call without usable properties still makes a row with an empty
    // custom_data.
    const Json user = {{"user_unique_id", m_UserId}, {"custom_data", std::move(data)}};
    out.rows.push_back({kService, "user_properties", Dump(user), unixSeconds});
}

// Works byte by byte: a space becomes %20 and not a plus, and é, the bytes C3 A9 in UTF-8, becomes
// %C3%A9.
std::string FacebookEvents::FormEscape(std::string_view text) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, a byte above 0x7F would be negative and give a wrong index into
        // digits.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0x0f];
        }
    }
    return out;
}

HttpPostRequest FacebookEvents::ActivitiesRequest(const FacebookTarget& target,
                                                  const DeliveryDevice& device,
                                                  const std::vector<QueueDatabase::Row>& rows) {
    HttpPostRequest request;
    // target.url must come without a trailing slash, or the path gets two.
    request.url = target.url + "/" + target.appId + "/activities";
    request.contentType = "application/x-www-form-urlencoded";
    // Only the values are escaped, since the & and = between them must stay. The token travels in
    // the body and so is not part of the URL.
    request.body = "event=CUSTOM_APP_EVENTS&custom_events=" + FormEscape(Array(rows)) +
                   "&anon_id=" + FormEscape(device.userId) +
                   "&application_tracking_enabled=1&advertiser_tracking_enabled=0" +
                   "&access_token=" + FormEscape(AccessToken(target));
    return request;
}

HttpPostRequest FacebookEvents::UserPropertiesRequest(const FacebookTarget& target,
                                                      const std::vector<QueueDatabase::Row>& rows) {
    HttpPostRequest request;
    request.url = target.url + "/" + target.appId + "/user_properties";
    request.contentType = "application/x-www-form-urlencoded";
    request.body =
        "data=" + FormEscape(Array(rows)) + "&access_token=" + FormEscape(AccessToken(target));
    return request;
}

}  // namespace engine::services
