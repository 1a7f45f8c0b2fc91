#pragma once
// The calls that reach the analytics service clients, as records: what the recording clients
// keep for tests and what the desktop clients append to the events log.
//
// Rules:
// - A record is the service ("Facebook", "GameAnalytics"), the call's name and its fields in
//   the order the call lists them.
// - The events log writes one JSON object per line, {"t": <game seconds>, "service": ...,
//   "call": ..., <fields>}, and flushes every line as it is written, so a crash loses no call
//   that was made before it. Behind the delivery (delivery/EventDelivery.h) a line is written
//   once its call is queued, with the time the call was made.
// - A sink is used by one thread: the main thread, or the delivery's writer for the sink
//   behind it.

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/io/OutputFile.h"

namespace engine {
class Clock;
}

namespace engine::services {

struct ServiceCall {
    std::string service;
    std::string call;
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
};

class ServiceCallSink {
public:
    virtual ~ServiceCallSink() = default;
    virtual void Record(const ServiceCall& call) = 0;
    /// A call made earlier, at `gameSeconds` of the game's unscaled clock; sinks that keep no
    /// time take it as Record does.
    virtual void RecordAt(const ServiceCall& call, double /*gameSeconds*/) { Record(call); }
};

/// Drops every call: the desktop clients' sink when no events log was asked for.
class DiscardServiceCalls final : public ServiceCallSink {
public:
    void Record(const ServiceCall&) override {}
};

/// Keeps every call in memory; for tests.
class RecordedServiceCalls final : public ServiceCallSink {
public:
    void Record(const ServiceCall& call) override { m_Calls.push_back(call); }
    const std::vector<ServiceCall>& Calls() const { return m_Calls; }
    /// "<service>.<call>" of every record, in order.
    std::vector<std::string> Names() const;
    /// The records of one service.
    std::vector<ServiceCall> Of(const std::string& service) const;
    void Clear() { m_Calls.clear(); }

private:
    std::vector<ServiceCall> m_Calls;
};

/// The events log file: replaced when opened, one line per call, flushed per line. A line that
/// cannot be written (a full disk) ends the file there; closing the LineFile reports it.
class EventsLogFile final : public ServiceCallSink {
public:
    /// `clock` gives "t" (the game's unscaled seconds) and must outlive the sink.
    EventsLogFile(const std::filesystem::path& path, const Clock& clock);
    /// The same into a file its owner closes (and so learns whether it was written to the end)
    /// after the sink is gone.
    EventsLogFile(std::shared_ptr<LineFile> out, const Clock& clock);
    bool IsOpen() const { return m_Out->Opened() && !m_Out->Failure(); }
    void Record(const ServiceCall& call) override;
    void RecordAt(const ServiceCall& call, double gameSeconds) override;

    /// The line written for `call` at `seconds`.
    static std::string Line(const ServiceCall& call, double seconds);

private:
    std::shared_ptr<LineFile> m_Out;
    const Clock& m_Clock;
};

}  // namespace engine::services
