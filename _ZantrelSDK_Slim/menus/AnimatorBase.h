#pragma once
// AnimatorBase: drives one property of its object from the value it has to a final value with the
// tween library, with ease, loops and a start phase. The variants (AnchorMover, Mover, Rotator,
// Scaler, TextBlinker) say which property.
//
// - Created: a random StartTime when RandomStartTime is set; each variant then captures the
//   property's initial value.
// - Switched on: joins the game reset, snaps back to the initial value and, with PlayOnEnable,
//   starts. Switched off: leaves the game reset and stops.
// - Every start, stop and reset first kills, completing them, all tweens whose target is the
//   object's transform: two transform animators on one object end each other's tweens.
// - A StartTime strictly between 0 and 1 starts the tween that far into its first loop.
// - A start runs from the property's current value (Mover alone jumps back first).

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/tween/TweenManager.h"

namespace ZantrelSDKSlim {

class AnimatorBase : public engine::Component {
public:
    bool PlayOnEnable = false;
    /// The final value is an offset from the value at the start.
    bool IsRelative = false;
    bool RandomStartTime = false;
    /// Phase of the start, as a fraction of one loop.
    float StartTime = 0;
    /// Seconds of one loop.
    float Duration = 1;
    engine::tween::Ease Ease = engine::tween::Ease::Linear;
    engine::tween::LoopType LoopType = engine::tween::LoopType::Restart;
    /// -1 loops for ever.
    int LoopCount = -1;
    /// The tween of the last start.
    engine::tween::Tween Tween;

    void OnCreated() override;
    void OnStarted() override;
    /// Called at start; does nothing.
    virtual void SetRestartAction() {}
    void OnEnabled() override;
    void OnDisabled() override;
    virtual void ResetValues();
    virtual void StartAnimation();
    virtual void StopAnimation();

    void Visit(engine::FieldVisitor& v) override;

protected:
    /// The kill step of start, stop and reset.
    virtual void KillTweens();
    engine::tween::TweenManager& Tweens();
    /// Ease, loops and (unless told otherwise) IsRelative onto a new tween; stores it in Tween
    /// and applies the start phase.
    void Play(engine::tween::Tween tween, bool relative);
    void Play(engine::tween::Tween tween) { Play(tween, IsRelative); }

private:
    engine::ScopedConnection m_GameReset;  // while enabled
};

}  // namespace ZantrelSDKSlim
