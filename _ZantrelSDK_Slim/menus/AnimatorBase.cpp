#include "_ZantrelSDK_Slim/menus/AnimatorBase.h"

#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace ZantrelSDKSlim {

using GameManagerV1::GameManagerBase;

AnimatorBase::~AnimatorBase() {
    // The event is static and outlives us; a world torn down whole runs no deactivation hook.
    GameManagerBase::OnGameReset().Remove(this, &AnimatorBase::ResetValues);
}

void AnimatorBase::OnCreated() {
    Component::OnCreated();
    if (RandomStartTime) StartTime = GetWorld().GetRandom().Value();
}

void AnimatorBase::OnStarted() {
    Component::OnStarted();
    SetRestartAction();
}

void AnimatorBase::OnEnabled() {
    Component::OnEnabled();
    GameManagerBase::OnGameReset().Add(this, &AnimatorBase::ResetValues);
    ResetValues();
    if (PlayOnEnable) StartAnimation();
}

void AnimatorBase::OnDisabled() {
    Component::OnDisabled();
    GameManagerBase::OnGameReset().Remove(this, &AnimatorBase::ResetValues);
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
