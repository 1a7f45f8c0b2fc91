#pragma once
// Service clients that record what reaches them instead of sending it (TestWorld::Recording()):
// both analytics clients write into one list, so the order between the services shows; the
// remote-config client is ready and answers only when the test says so; the URL opener keeps
// the URLs; the device has a fixed identity. Each is the world's service of its kind from the
// moment Recording() is first called.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/DeviceInfo.h"
#include "engine/platform/UrlOpener.h"
#include "engine/services/AnalyticsClients.h"
#include "engine/services/RemoteConfigClient.h"
#include "engine/services/ServiceCall.h"

namespace engine {
class Deliveries;
class World;
}  // namespace engine

namespace test_support {

inline constexpr const char* kDeviceId = "00112233445566778899aabbccddeeff";

/// Ready and fetch results only when the test says so, handed over as the desktop client's are
/// (through the world's deliveries).
class ManualRemoteConfig final : public engine::services::RemoteConfigClient {
public:
    explicit ManualRemoteConfig(engine::Deliveries& deliveries) : m_Deliveries(deliveries) {}
    RequestId WhenReady(Ready ready) override;
    RequestId Fetch(Done done) override;
    void Cancel(RequestId id) override;
    std::string Source() const override { return "test"; }

    /// The next hand-over signals ready.
    void BecomeReady() { m_IsReady = true; }
    /// The next hand-over completes the fetches out (and later ones, at the hand-over after
    /// they start).
    void Answer(engine::services::RemoteConfigResult result) { m_Result = std::move(result); }
    int fetches = 0;

private:
    engine::Deliveries& m_Deliveries;
    bool m_IsReady = false;
    std::optional<engine::services::RemoteConfigResult> m_Result;
};

class RecordingServices {
public:
    explicit RecordingServices(engine::World& world);
    ~RecordingServices();
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;

    /// "<service>.<call>" of every call that reached either analytics client, in order.
    std::vector<std::string> CallNames() const { return calls.Names(); }

    engine::services::RecordedServiceCalls calls;
    engine::services::LoggedFacebookClient facebook{calls, {"fb-app-1"}};
    engine::services::LoggedGameAnalyticsClient gameAnalytics{calls};
    ManualRemoteConfig remoteConfig;
    engine::RecordingUrlOpener opener;
    engine::DeviceInfo device;

private:
    engine::World& m_World;
};

}  // namespace test_support
