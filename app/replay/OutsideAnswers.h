#pragma once
// OutsideAnswers: the calls whose answers come from the machine, not from the game: the wall
// clock, the URL opener (did the desktop take the link?) and the sound device (did it open, and
// why not?). A session's world reaches them through recording stand-ins that pass each answer
// on to the recording; a replay's world through stand-ins that give the recorded answers back in
// the order they were given. What the game logs and stores from them is then the session's: the
// installation date, a link that could not be opened, the sound device's line.
//
// Both kinds are set into the world's services before the first scene loads. The recording
// stand-ins leave the services as they found them when they go (the world plays on without
// them); the replayed ones must outlive the world.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/replay/ReplayFile.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/WallClock.h"

namespace engine {
class World;
}

namespace replay {

class RecordedAnswers {
public:
    using Sink = std::function<void(const Answer&)>;
    /// Wraps what the world would use: its wall clock, its URL opener and its sound device (none
    /// for a run without a window).
    RecordedAnswers(engine::World& world, Sink sink);
    ~RecordedAnswers();
    RecordedAnswers(const RecordedAnswers&) = delete;
    RecordedAnswers& operator=(const RecordedAnswers&) = delete;

private:
    struct Clock;
    struct Opener;
    struct Device;
    engine::World& m_World;
    engine::WallClock* m_PreviousClock = nullptr;
    engine::UrlOpener* m_PreviousOpener = nullptr;
    Sink m_Sink;
    std::unique_ptr<Clock> m_Clock;
    std::unique_ptr<Opener> m_Opener;
    std::unique_ptr<Device> m_Device;
};

class ReplayedAnswers {
public:
    /// Answers from `answers` (kept by the caller); the sound device opens the world's own one
    /// (a window replay plays sound) where the session's opened, and is silent when that fails.
    ReplayedAnswers(engine::World& world, const std::vector<Answer>& answers);
    ~ReplayedAnswers();
    ReplayedAnswers(const ReplayedAnswers&) = delete;
    ReplayedAnswers& operator=(const ReplayedAnswers&) = delete;

    /// The next recorded answer of `kind`, or null once they are used up.
    const Answer* Next(AnswerKind kind);

private:
    struct Clock;
    struct Opener;
    struct Device;
    const std::vector<Answer>& m_Answers;
    size_t m_Next[3] = {0, 0, 0};
    std::unique_ptr<Clock> m_Clock;
    std::unique_ptr<Opener> m_Opener;
    std::unique_ptr<Device> m_Device;
};

}  // namespace replay
