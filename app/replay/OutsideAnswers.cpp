#include "app/replay/OutsideAnswers.h"

#include "engine/core/World.h"

namespace replay {

namespace {

int64_t ToMs(engine::LocalDateTime t) {
    return t.time_since_epoch().count();
}

engine::LocalDateTime FromMs(int64_t ms) {
    return engine::LocalDateTime(std::chrono::milliseconds(ms));
}

}  // namespace

// Recording --------------------------------------------------------------------------------

struct RecordedAnswers::Clock final : engine::WallClock {
    Clock(engine::WallClock& real, const Sink& sink) : real(real), sink(sink) {}
    engine::LocalDateTime Now() const override {
        const engine::LocalDateTime now = real.Now();
        Answer a;
        a.kind = AnswerKind::WallClock;
        a.wallClockMs = ToMs(now);
        sink(a);
        return now;
    }
    engine::WallClock& real;
    const Sink& sink;
};

struct RecordedAnswers::Opener final : engine::UrlOpener {
    Opener(engine::UrlOpener& real, const Sink& sink) : real(real), sink(sink) {}
    bool Open(std::string_view url) override {
        Answer a;
        a.kind = AnswerKind::UrlOpen;
        a.ok = real.Open(url);
        sink(a);
        return a.ok;
    }
    engine::UrlOpener& real;
    const Sink& sink;
};

// Made whether or not the world has a device: without one it answers as the audio system's own
// default does ("no window"), so standing in changes nothing.
struct RecordedAnswers::Device final : engine::AudioDevice {
    Device(engine::AudioDevice* real, const Sink& sink) : real(real), sink(sink) {}
    std::unique_ptr<engine::AudioOutput> Open(std::string& why) override {
        std::unique_ptr<engine::AudioOutput> output = real ? real->Open(why) : nullptr;
        Answer a;
        a.kind = AnswerKind::SoundDevice;
        a.present = real != nullptr;
        a.ok = output != nullptr;
        // The reason is recorded only for a device that was there and failed; in the other cases
        // a.why stays empty.
        if (real && !output) a.why = why;
        sink(a);
        return output;
    }
    engine::AudioDevice* real;
    const Sink& sink;
};

RecordedAnswers::RecordedAnswers(engine::World& world, Sink sink)
    : m_World(world), m_Sink(std::move(sink)) {
    engine::ServiceRegistry& services = world.Services();
    m_PreviousClock = services.Get<engine::WallClock>();
    m_PreviousOpener = services.Get<engine::UrlOpener>();
    m_Clock = std::make_unique<Clock>(engine::WallClockOf(world), m_Sink);
    m_Opener = std::make_unique<Opener>(engine::UrlOpenerOf(world), m_Sink);
    m_Device = std::make_unique<Device>(services.Get<engine::AudioDevice>(), m_Sink);
    services.Set<engine::WallClock>(m_Clock.get());
    services.Set<engine::UrlOpener>(m_Opener.get());
    services.Set<engine::AudioDevice>(m_Device.get());
}

RecordedAnswers::~RecordedAnswers() {
    engine::ServiceRegistry& services = m_World.Services();
    if (services.Get<engine::WallClock>() == m_Clock.get())
        services.Set<engine::WallClock>(m_PreviousClock);
    if (services.Get<engine::UrlOpener>() == m_Opener.get())
        services.Set<engine::UrlOpener>(m_PreviousOpener);
    if (services.Get<engine::AudioDevice>() == m_Device.get())
        services.Set<engine::AudioDevice>(m_Device->real);
}

// Replaying --------------------------------------------------------------------------------

struct ReplayedAnswers::Clock final : engine::WallClock {
    explicit Clock(ReplayedAnswers& from) : from(from) {}
    engine::LocalDateTime Now() const override {
        // Past the recorded readings (a replay that went another way) time stands at the last.
        if (const Answer* a = from.Next(AnswerKind::WallClock)) last = a->wallClockMs;
        // A replay without any clock reading stands at 0 milliseconds, the initial value of last.
        return FromMs(last);
    }
    ReplayedAnswers& from;
    mutable int64_t last = 0;
};

struct ReplayedAnswers::Opener final : engine::UrlOpener {
    explicit Opener(ReplayedAnswers& from) : from(from) {}
    bool Open(std::string_view) override {
        const Answer* a = from.Next(AnswerKind::UrlOpen);
        // Once the recorded answers are used up, the link counts as opened.
        return !a || a->ok;
    }
    ReplayedAnswers& from;
};

struct ReplayedAnswers::Device final : engine::AudioDevice {
    Device(ReplayedAnswers& from, engine::AudioDevice* real) : from(from), real(real) {}
    std::unique_ptr<engine::AudioOutput> Open(std::string& why) override {
        const Answer* a = from.Next(AnswerKind::SoundDevice);
        // Here `why` is left as the caller passed it, as the recording device leaves it when there
        // is no real one.
        if (!a || !a->present) return nullptr;
        if (!a->ok) {
            why = a->why;
            return nullptr;
        }
        // The session's device opened, so the game must see success here too. This machine's own
        // reason for failing is dropped and a silent output stands in.
        std::string ignored;
        if (auto output = real ? real->Open(ignored) : nullptr) return output;
        return std::make_unique<engine::SilentOutput>();
    }
    ReplayedAnswers& from;
    engine::AudioDevice* real;
};

ReplayedAnswers::ReplayedAnswers(engine::World& world, const std::vector<Answer>& answers)
    : m_Answers(answers) {
    engine::ServiceRegistry& services = world.Services();
    m_Clock = std::make_unique<Clock>(*this);
    m_Opener = std::make_unique<Opener>(*this);
    m_Device = std::make_unique<Device>(*this, services.Get<engine::AudioDevice>());
    services.Set<engine::WallClock>(m_Clock.get());
    services.Set<engine::UrlOpener>(m_Opener.get());
    services.Set<engine::AudioDevice>(m_Device.get());
}

// Defined here because the unique_ptr members need the complete nested types to destroy them.
ReplayedAnswers::~ReplayedAnswers() = default;

const Answer* ReplayedAnswers::Next(AnswerKind kind) {
    // Each kind has its own position, so calls of different kinds may interleave differently than
    // in the session. With answers clock, url, clock, the clock position returns index 0, then
    // skips 1 and returns 2, then gives null; the url answer is still there for its own position.
    size_t& next = m_Next[static_cast<size_t>(kind)];
    while (next < m_Answers.size() && m_Answers[next].kind != kind)
        ++next;
    if (next >= m_Answers.size()) return nullptr;
    // Points into the caller's vector, which must not change while the answer is in use.
    return &m_Answers[next++];
}

}  // namespace replay
