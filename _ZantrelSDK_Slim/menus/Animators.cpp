/*
 * Supplies the property-specific half of each animator: what to remember at creation, how to write
 * it back and which tween to build. Every override calls its base first, and for reset and start
 * that call completes the old tweens before the property is touched. Play then applies the common
 * settings. TextBlinker differs in that it takes its start colour from a field and also ends
 * tweens aimed at its label.
 */
#include "_ZantrelSDK_Slim/menus/Animators.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiTweens.h"

namespace ZantrelSDKSlim {

// AnchorMover --------------------------------------------------------------------------------

void AnchorMover::OnCreated() {
    AnimatorBase::OnCreated();
    // Looked up once. Without a rectangle, reset and start still kill tweens but move nothing.
    m_rectTransform = GetComponent<engine::UiRect>();
    if (m_rectTransform) m_InitialPosition = m_rectTransform->AnchoredPosition3D();
}

void AnchorMover::ResetValues() {
    // Must come before the write: killing completes a running tween and can leave the property at
    // its final value, which the next line then overrides.
    AnimatorBase::ResetValues();
    if (m_rectTransform) m_rectTransform->SetAnchoredPosition3D(m_InitialPosition);
}

void AnchorMover::StartAnimation() {
    AnimatorBase::StartAnimation();
    if (!m_rectTransform) return;
    Play(engine::tween::AnchorPos3DTo(Tweens(), *m_rectTransform, FinalPosition, Duration, false));
}

void AnchorMover::Visit(engine::FieldVisitor& v) {
    AnimatorBase::Visit(v);
    engine::Field(v, "FinalPosition", FinalPosition);
    engine::Field(v, "IsLocal", IsLocal);
}

// Mover --------------------------------------------------------------------------------------

void Mover::OnCreated() {
    AnimatorBase::OnCreated();
    // The captured value is in the space IsLocal names at this moment, and ResetValues reads
    // IsLocal again, so the flag must not change after creation.
    m_InitialPosition = IsLocal ? GetTransform()->LocalPosition() : GetTransform()->Position();
}

void Mover::ResetValues() {
    AnimatorBase::ResetValues();
    if (IsLocal)
        GetTransform()->SetLocalPosition(m_InitialPosition);
    else
        GetTransform()->SetPosition(m_InitialPosition);
}

void Mover::StartAnimation() {
    AnimatorBase::StartAnimation();
    // The kill above may have just put the object at FinalPosition; without this jump a restarted
    // absolute move would have no distance left to cover.
    ResetValues();
    engine::Transform& t = *GetTransform();
    engine::tween::Tween move = IsLocal ? Tweens().MoveLocalTo(t, FinalPosition, Duration)
                                        : Tweens().MoveTo(t, FinalPosition, Duration);
    move.SetSnapping(false);
    Play(move);
}

void Mover::Visit(engine::FieldVisitor& v) {
    AnimatorBase::Visit(v);
    engine::Field(v, "IsLocal", IsLocal);
    engine::Field(v, "FinalPosition", FinalPosition);
}

// Rotator ------------------------------------------------------------------------------------

void Rotator::OnCreated() {
    AnimatorBase::OnCreated();
    // Can be called again later to make the current rotation the one that resets return to.
    SetInitialValues();
}

void Rotator::SetInitialValues() {
    m_InitialRotation = IsLocal ? GetTransform()->LocalRotation() : GetTransform()->Rotation();
}

void Rotator::ResetValues() {
    AnimatorBase::ResetValues();
    if (IsLocal)
        GetTransform()->SetLocalRotation(m_InitialRotation);
    else
        GetTransform()->SetRotation(m_InitialRotation);
}

void Rotator::StartAnimation() {
    AnimatorBase::StartAnimation();
    engine::Transform& t = *GetTransform();
    // The angles are added to the present rotation: an object at 30 degrees about z with (0, 0,
    // 90) ends its first loop at 120.
    constexpr auto kMode = engine::tween::RotateMode::LocalAxisAdd;
    Play(IsLocal ? Tweens().RotateLocalTo(t, FinalLocalRotation, Duration, kMode)
                 : Tweens().RotateTo(t, FinalLocalRotation, Duration, kMode));
}

void Rotator::Visit(engine::FieldVisitor& v) {
    AnimatorBase::Visit(v);
    engine::Field(v, "IsLocal", IsLocal);
    engine::Field(v, "FinalLocalRotation", FinalLocalRotation);
}

// Scaler -------------------------------------------------------------------------------------

void Scaler::OnCreated() {
    AnimatorBase::OnCreated();
    m_InitialScale = GetTransform()->LocalScale();
}

void Scaler::ResetValues() {
    AnimatorBase::ResetValues();
    GetTransform()->SetLocalScale(m_InitialScale);
}

void Scaler::StartAnimation() {
    AnimatorBase::StartAnimation();
    // FinalScale is zero unless set, so an untouched absolute Scaler shrinks its object to
    // nothing.
    Play(Tweens().ScaleTo(*GetTransform(), FinalScale, Duration));
}

void Scaler::Visit(engine::FieldVisitor& v) {
    AnimatorBase::Visit(v);
    engine::Field(v, "FinalScale", FinalScale);
}

// TextBlinker --------------------------------------------------------------------------------

void TextBlinker::OnCreated() {
    AnimatorBase::OnCreated();
    // The label's own colour is not captured; it is replaced by Initial.
    SetInitialColor();
}

void TextBlinker::ResetValues() {
    AnimatorBase::ResetValues();
    SetInitialColor();
}

void TextBlinker::StartAnimation() {
    AnimatorBase::StartAnimation();
    if (!Text) return;
    // On enable, a reset has just queued the zero-length tween to Initial. The base start
    // completes it through KillTweens, so this tween begins from Initial.
    Play(engine::tween::ColorTo(Tweens(), *Text, Final, Duration), false);
}

void TextBlinker::SetInitialColor() {
    if (Text) engine::tween::ColorTo(Tweens(), *Text, Initial, 0);
}

void TextBlinker::KillTweens() {
    // The base's start, stop and reset reach this override by virtual call, so none of them needs
    // its own step for the label.
    AnimatorBase::KillTweens();
    // Completing them lands a pending zero-length reset on Initial at once.
    if (Text) Tweens().KillTarget(engine::Ref<engine::Object>(Text.Get()), true);
}

void TextBlinker::Visit(engine::FieldVisitor& v) {
    AnimatorBase::Visit(v);
    engine::Field(v, "Initial", Initial);
    engine::Field(v, "Final", Final);
    engine::Field(v, "Text", Text);
}

}  // namespace ZantrelSDKSlim
