#include "tests/support/RecordingServices.h"

#include "engine/core/World.h"

namespace test_support {

ManualRemoteConfig::RequestId ManualRemoteConfig::WhenReady(Ready ready) {
    m_Ready.push_back({++m_Next, std::move(ready)});
    return m_Next;
}

ManualRemoteConfig::RequestId ManualRemoteConfig::Fetch(Done done) {
    ++fetches;
    m_Fetches.push_back({++m_Next, std::move(done)});
    return m_Next;
}

void ManualRemoteConfig::Cancel(RequestId id) {
    std::erase_if(m_Ready, [id](const auto& r) { return r.first == id; });
    std::erase_if(m_Fetches, [id](const auto& r) { return r.first == id; });
}

void ManualRemoteConfig::Poll() {
    if (m_IsReady)
        for (auto& r : std::exchange(m_Ready, {}))
            r.second();
    if (m_Result)
        for (auto& f : std::exchange(m_Fetches, {}))
            f.second(*m_Result);
}

RecordingServices::RecordingServices(engine::World& world) : m_World(world) {
    device.UniqueIdentifier = kDeviceId;
    engine::ServiceRegistry& services = world.Services();
    services.Set<engine::services::FacebookClient>(&facebook);
    services.Set<engine::services::GameAnalyticsClient>(&gameAnalytics);
    services.Set<engine::services::RemoteConfigClient>(&remoteConfig);
    services.Set<engine::UrlOpener>(&opener);
    services.Set<engine::DeviceInfo>(&device);
}

RecordingServices::~RecordingServices() {
    engine::ServiceRegistry& services = m_World.Services();
    services.Remove<engine::services::FacebookClient>(&facebook);
    services.Remove<engine::services::GameAnalyticsClient>(&gameAnalytics);
    services.Remove<engine::services::RemoteConfigClient>(&remoteConfig);
    services.Remove<engine::UrlOpener>(&opener);
    services.Remove<engine::DeviceInfo>(&device);
}

}  // namespace test_support
