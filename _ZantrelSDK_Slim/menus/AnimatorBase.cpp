/*
 * Holds the shared life cycle of the animators: a variant overrides reset and start, calls the
 * base first to end running tweens, then hands its new tween to Play. Enabling resets before it
 * starts, and disabling stops without resetting.
 */
#include "_ZantrelSDK_Slim/menus/AnimatorBase.h"

#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace ZantrelSDKSlim {

using GameManagerV1::GameManagerBase;

void AnimatorBase::OnCreated() {
    Component::OnCreated();
    // Replaces any StartTime already set, once per object, so every later start uses the same
    // phase.
    if (RandomStartTime) StartTime = GetWorld().GetRandom().Value();
}

void AnimatorBase::OnStarted() {
    Component::OnStarted();
    SetRestartAction();
}

void AnimatorBase::OnEnabled() {
    Component::OnEnabled();
    // ResetValues is virtual, so a game reset runs the variant's own version. It does not start
    // the animation again.
    m_GameReset = GameManagerBase::OnGameReset().AddScoped(this, &AnimatorBase::ResetValues);
    ResetValues();
    if (PlayOnEnable) StartAnimation();
}

void AnimatorBase::OnDisabled() {
    Component::OnDisabled();
    m_GameReset.Disconnect();
    StopAnimation();
}

void AnimatorBase::ResetValues() {
    KillTweens();
}

void AnimatorBase::StartAnimation() {
    KillTweens();
}

void AnimatorBase::StopAnimation() {
    KillTweens();
}

void AnimatorBase::KillTweens() {
    Tweens().KillTarget(engine::Ref<engine::Object>(GetTransform()), true);
}

engine::tween::TweenManager& AnimatorBase::Tweens() {
    return engine::tween::Tweens(GetWorld());
}

void AnimatorBase::Play(engine::tween::Tween tween, bool relative) {
    tween.SetEase(Ease).SetLoops(LoopCount, LoopType).SetRelative(relative);
    Tween = tween;
    // With Duration 2 and StartTime 0.25 the tween jumps to 0.5 seconds. Ease and loops are set
    // first, so the jump already uses them.
    if (StartTime > 0 && StartTime < 1) Tween.GoTo(Duration * StartTime, true);
}

void AnimatorBase::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "PlayOnEnable", PlayOnEnable);
    engine::Field(v, "IsRelative", IsRelative);
    engine::Field(v, "RandomStartTime", RandomStartTime);
    engine::Field(v, "StartTime", StartTime);
    engine::Field(v, "Duration", Duration);
    engine::Field(v, "Ease", Ease);
    engine::Field(v, "LoopType", LoopType);
    engine::Field(v, "LoopCount", LoopCount);
}

}  // namespace ZantrelSDKSlim
