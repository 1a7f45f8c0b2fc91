#pragma once
// GameSounds: the game's sounds at its moments: a tap that swaps the pivot, a capsule's first
// touch, the start of a fever run, a win, a lost level, and the music loop from the start. The
// sounds go through the kit's SoundManager, so the player's mutes hold for them.
//
// The game calls GameSounds::Play(kind) where a moment happens; without a GameSounds in the scene
// (tests that build a scene in code) nothing plays.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioClip;
}

class GameSounds : public engine::Component {
    DW_COMPONENT(GameSounds, "GameSounds")

public:
    enum class eGameSound { Tap, Capsule, Fever, Win, Fail };

    engine::Ref<engine::AudioClip> m_Tap;
    engine::Ref<engine::AudioClip> m_Capsule;
    engine::Ref<engine::AudioClip> m_Fever;
    engine::Ref<engine::AudioClip> m_Win;
    engine::Ref<engine::AudioClip> m_Fail;
    engine::Ref<engine::AudioClip> m_Music;
    float m_VolumeScale = 1.0f;

    /// Plays the kind on the active GameSounds, if there is one.
    static void Play(eGameSound kind);

    void OnEnabled() override;
    void OnDisabled() override;
    void OnStarted() override;

    void Visit(engine::FieldVisitor& v) override;

private:
    engine::AudioClip* ClipFor(eGameSound kind) const;
    static inline engine::Ref<GameSounds> s_Active;
};
