#pragma once
// eventHandler: the disc-pair controller. One disc stands as the pivot while the other swings
// round it; a tap makes the swinging disc the pivot if it touches something, and loses the level
// if it touches nothing. Touching every capsule wins. It also keeps the progress bar and counter,
// runs the fever run, and through a timed routine opens the end screens and reloads the level.
//
// Scene set-up (every reference is set in the scene):
// - m_DiscGO: the disc group; its children are the first disc, the second disc and the bar.
//   The group is turned about the pivot's position, so the other disc and the bar swing with it.
// - each disc carries a PlayerHandler (contact flag); m_CubeBetweenGO is a box stretched along
//   its local z between the discs; m_LineRendererBetween is a two-point line.
// - the main camera, the end-of-level and confetti particle objects (their particle systems play
//   on awake, so showing one plays it again), the HUD's slider, counter labels, fever panel, three
//   fever buttons and fever banner.
//
// Frame order (OnFrame): progress bar and counters, fever step, success check, swing, line.
// Timeline from ResetVariables at t = 0: entrance jump to t = 1; at t = 1 the second disc moves
// out over 0.5 s while the swing has already begun; at t = 1.5 the bar is fitted. After the end
// at T: end effects at T, end screen and LevelCompleted / GameOver(true) at T + 1, ResetLevel at
// T + 1.6.
//
// Senses: the engine is left-handed, a positive turn about +y is clockwise seen from above. The
// first disc swings about +y, the second about -y; from the pair laid along +x with the first disc
// as pivot, the second disc leaves +x towards +z.
//
// Serialized fields, by the names below (Visit), in inspector order: "Bool Controllers",
// "Player", "UI & Effects".

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "game/flow/LevelPair.h"

namespace engine {
class Button;
class Camera;
class LineRenderer;
class SceneObject;
class Slider;
class Text;
class Transform;
}  // namespace engine
class PlayerHandler;

class eventHandler : public engine::Component, public LevelPair {
    DW_COMPONENT(eventHandler, "eventHandler")

public:
    enum class eStates { levelStart = 0, levelComplete = 1, levelPass = 2, levelFail = 3 };

    /// Fever items a run needs.
    static constexpr int k_FeverItemCount = 3;
    /// The fever run widens the gap while it is below this, world units.
    static constexpr float k_FeverGap = 1.6f;
    /// After the run the gap narrows while it is above this.
    static constexpr float k_RestGap = 1.2f;
    /// Units per second at which the gap changes.
    static constexpr float k_GapSpeed = 1.5f;
    static constexpr float k_RestFieldOfView = 60.0f;
    static constexpr float k_FeverFieldOfView = 75.0f;
    /// Degrees per second at which the view widens and narrows.
    static constexpr float k_FieldOfViewSpeed = 15.0f;

    // Bool Controllers
    /// The pair is placed and playing: rotation runs and taps are accepted.
    bool IsSettled = false;
    /// A failed tap has ended the level.
    bool IsGameOver = false;
    /// True: the first disc swings and the second is the pivot; false: the other way round.
    bool FirstRotating = false;

    /// Puts the pair back at the start and begins the level-start sequence. Virtual so that the
    /// level session can be exercised without a pair.
    void ResetVariables() override;
    bool IsLevelLost() const override { return IsGameOver; }
    /// The tap.
    void SwitchDestination();
    /// The entrance jump and the start of the level-start routine.
    void StartHandle();
    /// Fits the bar between the discs.
    void cubeBetweenSetup();
    /// `t_transfrom` turns to look at `t_targetTransform` and moves by direction x 1.5 x frame
    /// time along its own axes; nothing once the game is over or the level complete.
    void distanceSettler(engine::Transform& t_transfrom, engine::Transform& t_targetTransform,
                         engine::Vec3 direction);
    /// The fever step of every frame.
    void feverModeHandler();

    void OnFrame() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void Visit(engine::FieldVisitor& v) override;

    // Read by tests and tools.
    eStates State() const { return m_State; }
    float Distance() const { return m_Distance; }
    float RotationSpeed() const { return m_RotationSpeed; }
    int PreviousCollected() const { return m_PreviousCollected; }
    int StartCapsuleCount() const { return m_StartCapsuleCount; }
    /// Taps that made the swinging disc the pivot, since the scene started.
    int SwapCount() const { return m_SwapCount; }
    bool IsFeverModePositionSettling() const { return m_IsFeverModePositionSettling; }
    bool FeverMode() const { return m_FeverMode; }
    engine::Transform* FirstDisc() const;
    engine::Transform* SecondDisc() const;
    /// The disc that swings now, and the pivot.
    engine::Transform* SwingingDisc() const { return FirstRotating ? FirstDisc() : SecondDisc(); }
    engine::Transform* PivotDisc() const { return FirstRotating ? SecondDisc() : FirstDisc(); }

private:
    engine::Routine feverMode(float f_Duration);
    engine::Routine waitforSec(float f_Duration);
    void rotator(engine::Transform& t_TargetPlayer);
    void levelCompleteHandler(engine::Transform& t_Player, engine::Transform& t_TargetPlayer);
    void gameOverHandler(engine::Transform& t_Player, engine::Transform& t_TargetPlayer);
    void ShakeCamera();
    void SetFeverButtonsInteractable(bool i_Interactable);
    void StopFeverRoutines();
    /// At a level's end: lifts the bar to y 5 and hides it.
    void PutBarAway();
    /// Starts waitforSec(1) for m_State; one wait is pending at a time.
    void StartWait();
    /// Drops the pending wait, whose ending belongs to the level being left.
    void StopWait();
    /// m_RotationSpeed <- RotateSpeed: at each reset, and at a live edit of the tuning (the
    /// swing follows it from the next frame).
    void TakeRotateSpeed();

    // Player
    engine::Ref<engine::SceneObject> m_CubeBetweenGO;
    engine::Ref<engine::SceneObject> m_DiscGO;
    engine::Ref<engine::Transform> m_FirstDiscT;
    engine::Ref<engine::Transform> m_SecondDiscT;
    engine::Ref<engine::LineRenderer> m_LineRendererBetween;
    engine::Ref<PlayerHandler> m_FirstDiscHandlerSC;
    engine::Ref<PlayerHandler> m_SecondDiscHandlerSC;

    // UI & Effects
    engine::Ref<engine::Camera> m_MainCamera;
    engine::Ref<engine::SceneObject> m_EndGameParticleGO;
    engine::Ref<engine::SceneObject> m_ConfettiParticleGO;
    engine::Ref<engine::SceneObject> m_FeverItemPanelGO;
    std::vector<engine::Ref<engine::Button>> m_FeverItemButtons;
    engine::Ref<engine::Text> m_FeverText;
    engine::Ref<engine::Slider> m_StatusSlider;
    engine::Ref<engine::Text> m_TotalCountText2;
    engine::Ref<engine::Text> m_TotalCountTextShadow;

    bool m_IsFeverModePositionSettling = false;
    bool m_IsFeverModePositionSettled = false;
    bool m_FeverMode = false;
    /// The fever sound has started for the run under way.
    bool m_FeverRunAnnounced = false;
    /// Length of the bar: the disc gap minus 0.4.
    float m_Distance = 0;
    /// Degrees per second, copied from the configuration at each reset (and at a live edit).
    float m_RotationSpeed = 0;
    engine::EventToken m_TuningToken;
    /// Fever buttons lit so far.
    int m_PreviousCollected = 0;
    /// Capsules of the level, taken when the pair settles.
    int m_StartCapsuleCount = 0;
    int m_SwapCount = 0;
    eStates m_State = eStates::levelStart;
    /// Scratch vector shared by several steps; its leftovers are used on purpose (the reset
    /// places the group at its x and z, the end handlers lift the bar to its x and z).
    engine::Vec3 m_DummyVector3{0, 0, 0};

    /// The fever-end routines still waiting; the reset stops them so that a run of one level
    /// cannot end the collection of the next.
    std::vector<engine::RoutineId> m_FeverRoutines;
    /// The pending waitforSec, or 0. A reset drops it, so that a wait begun for one state never
    /// acts on the state of the next.
    engine::RoutineId m_WaitRoutine = 0;
};
