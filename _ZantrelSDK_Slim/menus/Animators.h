#pragma once
// The five animators. Each captures its property when created, writes it back on a reset and
// builds one tween on a start (AnimatorBase.h has the common rules).

#include "_ZantrelSDK_Slim/core/ExecutionOrder.h"
#include "_ZantrelSDK_Slim/menus/AnimatorBase.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class Text;
class UiRect;
}  // namespace engine

namespace ZantrelSDKSlim {

/// The interface rectangle's anchored 3D position.
class AnchorMover : public AnimatorBase {
    DW_COMPONENT(AnchorMover, "ZantrelSDKSlim.AnchorMover")

public:
    engine::Vec3 FinalPosition{0, 0, 0};
    /// Has no effect: an anchored position is always in the parent's rectangle.
    bool IsLocal = false;

    void OnCreated() override;
    void ResetValues() override;
    void StartAnimation() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    engine::Vec3 m_InitialPosition{0, 0, 0};
    engine::Ref<engine::UiRect> m_rectTransform;
};

/// The object's position: in its parent's space when IsLocal, else in world space.
class Mover : public AnimatorBase {
    DW_COMPONENT(Mover, "ZantrelSDKSlim.Mover")

public:
    bool IsLocal = false;
    engine::Vec3 FinalPosition{0, 0, 0};

    void OnCreated() override;
    void ResetValues() override;
    /// Jumps back to the initial position first, unlike the other animators.
    void StartAnimation() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    engine::Vec3 m_InitialPosition{0, 0, 0};
};

/// Turns the object by FinalLocalRotation (Euler degrees) about its own axes: (0, 0, 360) spins
/// once about z per loop.
class Rotator : public AnimatorBase {
    DW_COMPONENT(Rotator, "ZantrelSDKSlim.Rotator")
    DW_EXECUTION_ORDER(eExecutionOrder::Animator)

public:
    bool IsLocal = true;
    engine::Vec3 FinalLocalRotation{0, 0, 0};

    void OnCreated() override;
    void ResetValues() override;
    void StartAnimation() override;
    /// Takes the current rotation (local or world by IsLocal) as the initial one.
    void SetInitialValues();
    void Visit(engine::FieldVisitor& v) override;

private:
    engine::Quat m_InitialRotation{1, 0, 0, 0};
};

/// The object's local scale.
class Scaler : public AnimatorBase {
    DW_COMPONENT(Scaler, "ZantrelSDKSlim.Scaler")

public:
    engine::Vec3 FinalScale{0, 0, 0};

    void OnCreated() override;
    void ResetValues() override;
    void StartAnimation() override;
    void Visit(engine::FieldVisitor& v) override;

private:
    engine::Vec3 m_InitialScale{1, 1, 1};
};

/// The text label's colour, from Initial to Final. Its tweens belong to the label, so besides the
/// transform's tweens its kill step also ends the label's: a stopped or reset blinker leaves no
/// colour tween running behind it.
class TextBlinker : public AnimatorBase {
    DW_COMPONENT(TextBlinker, "ZantrelSDKSlim.TextBlinker")

public:
    engine::Color Initial = engine::Color::Clear();
    engine::Color Final = engine::Color::Clear();
    engine::Ref<engine::Text> Text;

    /// Sets the colour to Initial (a colour tween of zero length, written at the next tween
    /// update).
    void OnCreated() override;
    void ResetValues() override;
    /// Ignores IsRelative.
    void StartAnimation() override;
    void Visit(engine::FieldVisitor& v) override;

protected:
    void KillTweens() override;

private:
    void SetInitialColor();
};

}  // namespace ZantrelSDKSlim
