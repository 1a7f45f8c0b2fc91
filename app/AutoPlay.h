#pragma once
// AutoPlay: the bot of headless runs. It plays through the same input a player has: a tap at the
// screen centre, which reaches the HUD's "Input" button (or, before the first level, the welcome
// screen).
//
// Before each frame it looks at the scene and decides whether that frame gets a tap:
// - Before the first level starts it taps the welcome screen while the screen is up.
// - A rate-us popup that comes up is answered first: a tap on its Later button.
// - While the pair plays, it taps only when the swinging disc touches a capsule and making that
//   disc the pivot brings the pair closer to the capsules not yet touched. "Closer" counts
//   swings: from a pivot, the other disc's circle (the current gap) reaches some capsules; a
//   reached capsule not yet touched is one swing away, a touched one is one swing plus its own
//   distance, found by a breadth-first walk over capsules one gap apart. The controller turns
//   the pair by a fixed angle per frame, so the bot can list the spots of the coming revolution
//   exactly; it picks the one with the fewest swings left and the deepest reach into the next
//   capsule (the earliest of those nearly as deep) and taps when the disc gets there.
// - A pivot that finds no spot forward for a whole revolution (a fever run's gap, an awkward
//   pivot) steps aside to the best spot there is, a few times at most until a capsule counts.
// - A tap must never miss. The disc must overlap a capsule by a margin; no other collider may be
//   at the edge of its contact, or have been near it in the last frames, since a contact end in
//   the step before the tap would clear the flag. The contact flag must read true, unless the
//   next frame runs a physics step, which judges the contact again on the poses seen now.
// - A level whose capsule count has not moved for a minute of play (an awkward course can leave
//   the pair circling short of its last capsules) is started over with the reload key, Left
//   Shift + R, as a player would.
// The bot reads the scene only (poses, colliders, the controller's flags, capsule flags); what it
// does to the game is the tap, and the reload key when stuck.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class GameHost;
class eventHandler;
class CapsuleContoller;
namespace ZantrelSDKSlim {
class GameManager;
class HUDManager;
class RateUsPopUp;
}  // namespace ZantrelSDKSlim
namespace engine {
class Collider;
class Transform;
}  // namespace engine

class AutoPlay {
public:
    explicit AutoPlay(GameHost& host);

    /// Looks at the scene before a frame and injects that frame's tap, if any.
    void BeforeFrame();
    int Taps() const { return m_Taps; }
    /// Levels started over because the pair was stuck.
    int Reloads() const { return m_Reloads; }

private:
    struct Shape {
        engine::Vec2 centre{0, 0};  // x, z
        float y = 0;
        float halfHeight = 0;
        float inner = 0;  // the largest circle inside the cross-section
        float outer = 0;  // the smallest circle around it
    };
    struct Body {
        engine::Ref<engine::Collider> collider;
        bool capsule = false;
        bool untouched = false;
        bool moving = false;  // fever items: they jump in and out
        float speed = 0;      // distance moved in the last frame
        engine::Ref<CapsuleContoller> controller;
        Shape shape;
        // Per disc (0 first, 1 second): the last frame it was near the disc.
        int64_t lastNear[2] = {-1000, -1000};
    };
    struct Plan {
        int64_t tapFrame = -1;  // -1: no tap planned this revolution
        bool aside = false;     // a step that brings the pair no closer
    };

    /// Taps the rate-us popup's Later button while the popup is up; true while it is.
    bool AnswerPopup();
    void TapWelcome();
    void Play(eventHandler& pair);
    void MakePlan(const eventHandler& pair, const Shape& disc, engine::Vec3 pivotPos,
                  engine::Vec3 swingPos, float gap, int capsulesLeft);
    void CollectBodies(eventHandler& pair);
    Shape ShapeOf(const engine::Collider& c) const;
    /// The collider of disc `index` (0 first, 1 second), as its node's GetComponentInChildren
    /// finds it.
    const engine::Collider* DiscCollider(int index, engine::Transform& disc);
    /// Disc shape of a disc's node.
    std::optional<Shape> DiscShape(int index, engine::Transform& disc);
    /// Swings needed from a pivot at `pivot` to touch an untouched capsule (large when none);
    /// `margin` gets the overlap of the circle with the capsule that gives the count.
    int SwingsFrom(engine::Vec2 pivot, float gap, float discRadius, float* margin) const;
    void ComputeSwingsLeft(float gap, float discRadius);
    /// The bodies level with the disc: the only ones it can touch.
    void CollectBand(const Shape& disc, std::vector<const Body*>& band) const;
    /// The disc at `at` overlaps a capsule by the margin and no collider of `band` (CollectBand's
    /// for the disc) is at its contact edge.
    bool SafeSpot(engine::Vec2 at, const Shape& disc, const std::vector<const Body*>& band) const;
    void RecordNear(const Shape& shape, int discIndex);
    bool RecentlyNearButNotDeep(int discIndex, engine::Vec2 at, const Shape& disc) const;
    bool CentreTargetsInput() const;
    void Tap();
    /// Presses the reload key when no capsule has counted for a minute of play; true then.
    bool ReloadWhenStuck();

    GameHost& m_Host;
    engine::Ref<ZantrelSDKSlim::GameManager> m_Game;
    mutable engine::Ref<ZantrelSDKSlim::HUDManager> m_Hud;
    engine::Ref<ZantrelSDKSlim::RateUsPopUp> m_Popup;
    int64_t m_LastPopupTap = -1000;
    int m_Taps = 0;
    int64_t m_Frame = 0;
    int64_t m_LastTime = 0;
    int64_t m_LastFrameTicks = 0;
    int64_t m_LastWelcomeTap = -1000;
    int m_Reloads = 0;
    int m_ProgressCapsules = -1;
    int64_t m_ProgressAt = 0;  // game ticks of the last change of the capsule count
    bool m_ShiftHeld = false;

    std::vector<Body> m_Bodies;
    std::vector<int> m_CapsuleIndex;  // into m_Bodies
    std::vector<int> m_SwingsLeft;    // per capsule of m_CapsuleIndex

    // What the current plan was made for.
    Plan m_Plan;
    bool m_HasPlan = false;
    engine::Vec3 m_PlanPivot{0, 0, 0};
    int64_t m_PlanUntil = 0;
    float m_LastGap = -1;
    int64_t m_StallStart = -1;  // the frame a pivot first found no spot forward
    int m_StepsAside = 0;
    int m_PlanCapsuleCount = -1;
    bool m_PlanFirstRotating = false;

    struct DiscColliders {
        engine::Ref<engine::Transform> disc;
        uint64_t version = 0;
        std::vector<engine::Ref<engine::Collider>> firsts;  // each object's first, in order
    };
    DiscColliders m_DiscColliders[2];

    // MakePlan's scratch: the swing's turns over a revolution, and the bodies level with the disc.
    std::vector<engine::Quat> m_Turns;
    float m_TurnStep = 0;
    engine::Vec3 m_TurnAxis{0, 0, 0};
    std::vector<const Body*> m_Band;
};
