#pragma once
// The analytics services' client libraries as the kit uses them: a Facebook app-events client
// and a GameAnalytics client. The kit reaches them as world services:
//
//   if (auto* facebook = world.Services().Get<engine::services::FacebookClient>()) ...
//
// Two implementations of each: the logged client records every call into a ServiceCallSink (a
// RecordedServiceCalls in tests, the events log file on the desktop); Recording* are the
// logged clients with their own in-memory record, for tests.
//
// Rules:
// - Calls are recorded as they arrive, with their arguments as given; the clients keep no
//   queue and send nothing over the network.
// - Facebook's Init completes at once (its callback runs inside Init), unless the client was
//   told to hold completion back (SetHoldInit), which tests use to see the time before it.
// - Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/services/ServiceCall.h"

namespace engine::services {

/// An app-event parameter value: text, 64-bit integer or 64-bit float.
using AppEventValue = std::variant<std::string, int64_t, double>;
/// Parameters in the order they were added; keys are unique (the caller sees to it).
using AppEventParameters = std::vector<std::pair<std::string, AppEventValue>>;
/// User properties in the order they were first set.
using UserProperties = std::vector<std::pair<std::string, std::string>>;

class FacebookClient {
public:
    virtual ~FacebookClient() = default;
    virtual bool IsInitialized() const = 0;
    /// Starts the client; `onInitialized` runs once it is ready.
    virtual void Init(std::function<void()> onInitialized) = 0;
    virtual void ActivateApp() = 0;
    /// `valueToSum` none: the event carries no amount.
    virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                             const AppEventParameters& parameters) = 0;
    virtual void SetUserId(const std::string& id) = 0;
    virtual void UpdateUserProperties(const UserProperties& properties) = 0;
    /// The app ids the client is configured with.
    virtual std::vector<std::string> AppIds() const = 0;
};

enum class ProgressionStatus { Start, Complete, Fail };
/// "Start", "Complete", "Fail".
const char* ProgressionStatusName(ProgressionStatus status);

class GameAnalyticsClient {
public:
    virtual ~GameAnalyticsClient() = default;
    /// The allowed values of the three custom dimensions; set before Initialize.
    virtual void SetCustomDimensions(std::vector<std::string> dimensions01,
                                     std::vector<std::string> dimensions02,
                                     std::vector<std::string> dimensions03) = 0;
    virtual void Initialize() = 0;
    virtual void DesignEvent(const std::string& name) = 0;
    virtual void DesignEvent(const std::string& name, float value) = 0;
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& progression) = 0;
    virtual void SetCustomDimension01(const std::string& value) = 0;
};

class LoggedFacebookClient : public FacebookClient {
public:
    explicit LoggedFacebookClient(ServiceCallSink& sink, std::vector<std::string> appIds = {})
        : m_Sink(&sink), m_AppIds(std::move(appIds)) {}

    bool IsInitialized() const override { return m_Initialized; }
    void Init(std::function<void()> onInitialized) override;
    void ActivateApp() override;
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                     const AppEventParameters& parameters) override;
    void SetUserId(const std::string& id) override;
    void UpdateUserProperties(const UserProperties& properties) override;
    std::vector<std::string> AppIds() const override { return m_AppIds; }

    void SetAppIds(std::vector<std::string> ids) { m_AppIds = std::move(ids); }
    /// While held, Init records the call and waits for CompleteInit.
    void SetHoldInit(bool hold) { m_HoldInit = hold; }
    /// Completes a held Init: the client is ready and its callback runs.
    void CompleteInit();

private:
    void Record(const char* call, nlohmann::ordered_json fields = nlohmann::ordered_json::object());

    ServiceCallSink* m_Sink;
    std::vector<std::string> m_AppIds;
    bool m_Initialized = false;
    bool m_HoldInit = false;
    std::function<void()> m_PendingInit;
};

class LoggedGameAnalyticsClient : public GameAnalyticsClient {
public:
    explicit LoggedGameAnalyticsClient(ServiceCallSink& sink) : m_Sink(&sink) {}

    void SetCustomDimensions(std::vector<std::string> dimensions01,
                             std::vector<std::string> dimensions02,
                             std::vector<std::string> dimensions03) override;
    void Initialize() override;
    void DesignEvent(const std::string& name) override;
    void DesignEvent(const std::string& name, float value) override;
    void ProgressionEvent(ProgressionStatus status, const std::string& progression) override;
    void SetCustomDimension01(const std::string& value) override;

private:
    void Record(const char* call, nlohmann::ordered_json fields);

    ServiceCallSink* m_Sink;
    std::vector<std::string> m_Dimensions[3];
};

/// A logged client with its own record.
template <class Client>
class Recording : public Client {
public:
    Recording() : Client(m_Calls) {}
    RecordedServiceCalls& Calls() { return m_Calls; }

private:
    RecordedServiceCalls m_Calls;
};

using RecordingFacebookClient = Recording<LoggedFacebookClient>;
using RecordingGameAnalyticsClient = Recording<LoggedGameAnalyticsClient>;

}  // namespace engine::services
