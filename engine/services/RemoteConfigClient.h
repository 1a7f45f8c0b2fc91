#pragma once
// The remote-config client as the kit uses it: a ready signal, then fetches of a JSON object of
// key to value. Reached as the world's RemoteConfigClient service.
//
// Rules:
// - Every callback runs on the main thread at the world's hand-over point
//   (engine/core/Deliveries.h), never inside WhenReady or Fetch themselves: a window never
//   waits for an answer, and a run on a fixed clock gets it in the frame that asked.
// - WhenReady's callback runs once, at the first hand-over after the client became ready (the
//   same frame for a client that is ready already).
// - A fetch ends with exactly one result: the values (a JSON object of key to value), or a
//   failure with its reason. A cancelled request's callback never runs.
// - The client outlives the objects that asked it for something only through Cancel: cancel what
//   is pending before the asker goes.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace engine::services {

struct RemoteConfigResult {
    bool ok = false;
    /// Why it failed; empty when ok.
    std::string error;
    /// A JSON object of key to value when ok.
    nlohmann::json values;
    /// What the source held that was left out, for an info line; empty when nothing was.
    std::string note;
};

class RemoteConfigClient {
public:
    using RequestId = uint64_t;
    using Ready = std::function<void()>;
    using Done = std::function<void(const RemoteConfigResult&)>;

    virtual ~RemoteConfigClient() = default;
    virtual RequestId WhenReady(Ready ready) = 0;
    virtual RequestId Fetch(Done done) = 0;
    virtual void Cancel(RequestId id) = 0;
    /// Where the values come from, for log lines.
    virtual std::string Source() const = 0;
};

}  // namespace engine::services
