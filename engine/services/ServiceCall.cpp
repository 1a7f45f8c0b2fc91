/*
 * Keeps service calls in memory for lookup, or writes each as one JSON line to a log file. For the
 * log, a call is stamped from the clock unless its time is given, then formatted and written.
 */
#include "engine/services/ServiceCall.h"

#include <cmath>

#include "engine/core/Time.h"

namespace engine::services {

std::vector<std::string> RecordedServiceCalls::Names() const {
    std::vector<std::string> names;
    for (const ServiceCall& c : m_Calls)
        names.push_back(c.service + "." + c.call);
    return names;
}

std::vector<ServiceCall> RecordedServiceCalls::Of(const std::string& service) const {
    std::vector<ServiceCall> out;
    for (const ServiceCall& c : m_Calls)
        if (c.service == service) out.push_back(c);
    return out;
}

EventsLogFile::EventsLogFile(const std::filesystem::path& path, const Clock& clock)
    : EventsLogFile(std::make_shared<LineFile>(path, LineFile::Mode::Replace), clock) {}

EventsLogFile::EventsLogFile(std::shared_ptr<LineFile> out, const Clock& clock)
    : m_Out(std::move(out)), m_Clock(clock) {}

// The time is rounded to the nearest millisecond: 1.23456 s is written as 1.235.
std::string EventsLogFile::Line(const ServiceCall& call, double seconds) {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    // Milliseconds are as fine as a frame needs and keep the lines short.
    line["t"] = std::round(seconds * 1000.0) / 1000.0;
    line["service"] = call.service;
    line["call"] = call.call;
    // Fields share the object with the three keys above, so a field named "t", "service" or "call"
    // would replace that value.
    for (const auto& [key, value] : call.fields.items())
        line[key] = value;
    // Invalid UTF-8 in a text (a name from a file) is replaced rather than thrown.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void EventsLogFile::Record(const ServiceCall& call) {
    RecordAt(call, SecondsFromTicks(m_Clock.UnscaledTimeTicks()));
}

void EventsLogFile::RecordAt(const ServiceCall& call, double gameSeconds) {
    // JSON escapes line breaks inside texts, so the added one is the record's only one.
    m_Out->Write(Line(call, gameSeconds) + '\n');
}

}  // namespace engine::services
