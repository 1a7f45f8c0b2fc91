/*
 * Turns calls on the two analytics clients into records of service name, call name and JSON
 * fields, and passes each at once to the sink given at construction, which must outlive the
 * client. The JSON type is the ordered one, so fields appear in the order they are set here.
 * Completing Facebook's Init and setting GameAnalytics' dimension lists only change the client's
 * state; the lists show up in the record of the next Initialize.
 */
#include "engine/services/AnalyticsClients.h"

namespace engine::services {

namespace {

constexpr const char* kFacebook = "Facebook";
constexpr const char* kGameAnalytics = "GameAnalytics";

nlohmann::ordered_json ParametersJson(const AppEventParameters& parameters) {
    // Starts as an object so that no parameters give {} and not null.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters)
        std::visit([&, &k = key](const auto& v) { out[k] = v; }, value);
    return out;
}

}  // namespace

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can still
    // warn when a new status lacks its own.
    return "Start";
}

// Facebook -------------------------------------------------------------------------------------

void LoggedFacebookClient::Record(const char* call, nlohmann::ordered_json fields) {
    m_Sink->Record({kFacebook, call, std::move(fields)});
}

void LoggedFacebookClient::Init(std::function<void()> onInitialized) {
    // Recorded before the callback can run, so calls made from the callback come after Init in the
    // record.
    Record("Init");
    // Stored first because CompleteInit takes it from there; a second Init while held replaces the
    // waiting callback.
    m_PendingInit = std::move(onInitialized);
    if (!m_HoldInit) CompleteInit();
}

void LoggedFacebookClient::CompleteInit() {
    m_Initialized = true;
    // The flag is already set, so the callback sees an initialized client. The member is emptied
    // before the call, so the callback runs once and may itself call Init.
    if (auto done = std::exchange(m_PendingInit, nullptr)) done();
}

void LoggedFacebookClient::ActivateApp() {
    Record("ActivateApp");
}

void LoggedFacebookClient::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                                       const AppEventParameters& parameters) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    fields["name"] = name;
    // Tests presence, not value: an amount of 0 is written, and only none leaves the key out.
    if (valueToSum) fields["valueToSum"] = *valueToSum;
    fields["params"] = ParametersJson(parameters);
    Record("LogAppEvent", std::move(fields));
}

void LoggedFacebookClient::SetUserId(const std::string& id) {
    // A braced list of pairs that each start with a string becomes a JSON object, here {"id":
    // ...}.
    Record("SetUserId", {{"id", id}});
}

void LoggedFacebookClient::UpdateUserProperties(const UserProperties& properties) {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    for (const auto& [key, value] : properties)
        map[key] = value;
    Record("UpdateUserProperties", {{"properties", std::move(map)}});
}

// GameAnalytics --------------------------------------------------------------------------------

void LoggedGameAnalyticsClient::Record(const char* call, nlohmann::ordered_json fields) {
    m_Sink->Record({kGameAnalytics, call, std::move(fields)});
}

void LoggedGameAnalyticsClient::SetCustomDimensions(std::vector<std::string> dimensions01,
                                                    std::vector<std::string> dimensions02,
                                                    std::vector<std::string> dimensions03) {
    m_Dimensions[0] = std::move(dimensions01);
    m_Dimensions[1] = std::move(dimensions02);
    m_Dimensions[2] = std::move(dimensions03);
}

void LoggedGameAnalyticsClient::Initialize() {
    // Takes the lists as they stand now; setting them later does not alter this record.
    Record("Initialize", {{"dimensions01", m_Dimensions[0]},
                          {"dimensions02", m_Dimensions[1]},
                          {"dimensions03", m_Dimensions[2]}});
}

void LoggedGameAnalyticsClient::DesignEvent(const std::string& name) {
    Record("DesignEvent", {{"name", name}});
}

void LoggedGameAnalyticsClient::DesignEvent(const std::string& name, float value) {
    // JSON numbers are held as double, so 0.1f is recorded as 0.10000000149011612.
    Record("DesignEvent", {{"name", name}, {"value", value}});
}

void LoggedGameAnalyticsClient::ProgressionEvent(ProgressionStatus status,
                                                 const std::string& progression) {
    Record("ProgressionEvent",
           {{"status", ProgressionStatusName(status)}, {"progression", progression}});
}

void LoggedGameAnalyticsClient::SetCustomDimension01(const std::string& value) {
    Record("SetCustomDimension01", {{"value", value}});
}

}  // namespace engine::services
