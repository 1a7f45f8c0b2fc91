// The remote-config document from arbitrary bytes, in its file form: read by the desktop client
// as a run reads `--remote-config FILE`, applied to the kit's remote values in a store, and the
// stored values printed as the next start prints them. Every line a log file would get is
// checked: an input that starts a line of its own (a forged entry) is a failure.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "_ZantrelSDK_Slim/remote_settings/FirebaseRemoteConfig.h"
#include "app/GameHost.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/DesktopRemoteConfigClient.h"
#include "tools/fuzz/FuzzContent.h"

namespace {

/// Fails the run when an entry, framed as the log file frames it, holds a line that reads as an
/// entry of its own.
class ForgeryCheck final : public engine::LogSink {
public:
    void Write(engine::LogLevel level, std::string_view text) override {
        const std::string line = engine::FormatLogEntry(level, text);
        for (size_t at = line.find('\n'); at != std::string::npos && at + 1 < line.size();
             at = line.find('\n', at + 1))
            if (line.compare(at + 1, 2, "  ") != 0) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::ContentCopy& content = fuzz::ContentCopy::Get();
    content.Write("remote/fuzzed.json",
                  std::string_view(reinterpret_cast<const char*>(data), size));

    HostSettings settings;
    settings.contentDir = content.Root();
    settings.dataDir = content.Data();
    settings.sinks.push_back(std::make_shared<ForgeryCheck>());
    GameHost host(settings);
    engine::services::DesktopRemoteConfigClient client(
        (content.Root() / "remote/fuzzed.json").string(), host.World().Deliveries());
    std::optional<engine::services::RemoteConfigResult> result;
    client.Fetch([&](const engine::services::RemoteConfigResult& r) { result = r; });
    host.World().Deliveries().HandOver(1);
    if (result && result->ok) {
        ZantrelSDKSlim::FirebaseRemoteConfig fetched;
        fetched.Awake();
        std::string error;
        if (!fetched.ApplyFetched(result->values, error)) host.World().GetLog().Error(error);
        // The next start prints what was stored.
        ZantrelSDKSlim::FirebaseRemoteConfig next;
        next.Awake();
        host.Prefs().DeleteAll();
    } else if (result) {
        host.World().GetLog().Error("fetch failed: " + result->error);
    }
    return 0;
}
