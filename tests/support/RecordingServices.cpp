/*
 * Puts recording clients into a world's service registry and answers remote-config requests
 * through that world's deliveries. WhenReady and Fetch each register a condition on a flag or
 * result that the test sets, together with the callback to run. The conditions capture the client,
 * so it must outlive the requests still pending.
 */
#include "tests/support/RecordingServices.h"

#include "engine/core/Deliveries.h"
#include "engine/core/World.h"

namespace test_support {

ManualRemoteConfig::RequestId ManualRemoteConfig::WhenReady(Ready ready) {
    return m_Deliveries.Expect(
        {"remote-config-ready", "test", [this](engine::Deliveries::Deadline) { return m_IsReady; },
         std::chrono::milliseconds(0), [ready = std::move(ready)](bool) { ready(); }});
}

ManualRemoteConfig::RequestId ManualRemoteConfig::Fetch(Done done) {
    ++fetches;
    return m_Deliveries.Expect(
        {"remote-config", "test",
         [this](engine::Deliveries::Deadline) { return m_Result.has_value(); },
         std::chrono::milliseconds(0),
         [this, done = std::move(done)](bool onTime) {
             // The stored result is read only when the condition was met in time; otherwise the
             // caller gets a failed result marked "late". The result stays stored, so later
             // fetches receive it too.
             done(onTime ? *m_Result : engine::services::RemoteConfigResult{false, "late", {}, {}});
         }});
}

void ManualRemoteConfig::Cancel(RequestId id) {
    m_Deliveries.Cancel(id);
}

RecordingServices::RecordingServices(engine::World& world)
    : remoteConfig(world.Deliveries()), m_World(world) {
    device.UniqueIdentifier = kDeviceId;
    engine::ServiceRegistry& services = world.Services();
    services.Set<engine::services::FacebookClient>(&facebook);
    services.Set<engine::services::GameAnalyticsClient>(&gameAnalytics);
    services.Set<engine::services::RemoteConfigClient>(&remoteConfig);
    services.Set<engine::UrlOpener>(&opener);
    services.Set<engine::DeviceInfo>(&device);
}

// The registry was given pointers to members, so they are taken out here, before the members are
// destroyed. The world must still exist.
RecordingServices::~RecordingServices() {
    engine::ServiceRegistry& services = m_World.Services();
    services.Remove<engine::services::FacebookClient>(&facebook);
    services.Remove<engine::services::GameAnalyticsClient>(&gameAnalytics);
    services.Remove<engine::services::RemoteConfigClient>(&remoteConfig);
    services.Remove<engine::UrlOpener>(&opener);
    services.Remove<engine::DeviceInfo>(&device);
}

}  // namespace test_support
