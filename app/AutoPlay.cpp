#include "app/AutoPlay.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <unordered_map>

#include "_ZantrelSDK_Slim/menus/RateUsPopUp.h"
#include "app/GameHost.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Controls.h"
#include "engine/ui/UiEventSystem.h"
#include "engine/ui/UiRect.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/CapsuleContoller.h"
#include "game/gameplay/FeverItemHandler.h"
#include "game/gameplay/PlayerHandler.h"
#include "game/gameplay/eventHandler.h"
#include "game/screens/HUDManager.h"

using engine::Vec2;
using engine::Vec3;
using ZantrelSDKSlim::GameManager;

namespace {

constexpr int kUnreachable = 1 << 20;
/// The disc must overlap a capsule at least this deep for a tap.
constexpr float kDeep = 0.06f;
/// A swing counts as reaching a capsule when it overlaps it this deep.
constexpr float kReachMargin = 0.1f;
/// Among spots this close to the best overlap with the next capsule, the earliest is taken.
constexpr float kMarginSlack = 0.03f;
/// Steps aside a stuck pivot may take before a capsule counts again.
constexpr int kMaxStepsAside = 12;
/// Frames a contact end may take to be reported (a frame without a physics step in between).
constexpr int kEndFrames = 3;
/// The screen the first level waits on, by its object's name.
constexpr std::string_view kWelcomeScreen = "Screen_Welcome";
/// The welcome screen gets a tap at most this often.
constexpr int kWelcomeTapFrames = 30;
/// A level whose capsule count has not moved for this much play is reloaded.
constexpr double kStuckSeconds = 60;

Vec2 Flat(Vec3 p) {
    return {p.x, p.z};
}

float Distance(Vec2 a, Vec2 b) {
    return glm::length(a - b);
}

uint64_t Key(const engine::Object& o) {
    engine::Handle h = o.GetHandle();
    return (uint64_t(h.index) << 32) | h.generation;
}

}  // namespace

AutoPlay::AutoPlay(GameHost& host) : m_Host(host) {}

void AutoPlay::BeforeFrame() {
    ++m_Frame;
    engine::World& world = m_Host.World();
    // The runner's frames are all alike: the next one lasts as long as the last.
    const engine::Ticks now = world.GetTime().TimeTicks();
    m_LastFrameTicks = now - m_LastTime;
    m_LastTime = now;
    // The reload key's modifier is held for the one frame of the key.
    if (m_ShiftHeld) {
        m_Host.Input().ReleaseKey(engine::Key::LeftShift);
        m_ShiftHeld = false;
    }
    if (AnswerPopup()) return;
    if (!m_Game) m_Game = world.FindObjectOfType<GameManager>();
    GameManager* game = m_Game.Get();
    if (!game) return;
    if (game->m_IsFirstStart) {
        TapWelcome();
        return;
    }
    eventHandler* pair = game->EventHandlerSC.Get();
    if (!pair) return;
    Play(*pair);
}

bool AutoPlay::AnswerPopup() {
    if (!m_Popup) m_Popup = m_Host.World().FindObjectOfType<ZantrelSDKSlim::RateUsPopUp>(true);
    const ZantrelSDKSlim::RateUsPopUp* popup = m_Popup.Get();
    if (!popup || !popup->IsShown()) return false;
    // Once per few frames, as a player would: the tap lands on Later and the popup closes.
    if (m_Frame - m_LastPopupTap < kWelcomeTapFrames) return true;
    const engine::Button* later = popup->ButtonLater.Get();
    const engine::UiRect* rect = later ? later->GetComponent<engine::UiRect>() : nullptr;
    if (!rect) return false;
    m_LastPopupTap = m_Frame;
    m_Host.Input().Tap(rect->ScreenRect().Center());
    ++m_Taps;
    return true;
}

void AutoPlay::TapWelcome() {
    if (m_Frame - m_LastWelcomeTap < kWelcomeTapFrames) return;
    bool shown = false;
    m_Host.World().ActiveScene().ForEachObject([&](engine::SceneObject& o) {
        shown = shown || (o.Name() == kWelcomeScreen && o.ActiveInHierarchy());
    });
    if (!shown) return;
    m_LastWelcomeTap = m_Frame;
    Tap();
}

void AutoPlay::Tap() {
    m_Host.Input().Tap(m_Host.Input().ScreenSize() * 0.5f);
    ++m_Taps;
}

bool AutoPlay::CentreTargetsInput() const {
    if (!m_Hud) m_Hud = m_Host.World().FindObjectOfType<ZantrelSDKSlim::HUDManager>();
    const ZantrelSDKSlim::HUDManager* hud = m_Hud.Get();
    if (!hud || !hud->InputButton) return true;
    const engine::UiSelectable* target = m_Host.Ui().TargetAt(m_Host.Input().ScreenSize() * 0.5f);
    return target == hud->InputButton.Get();
}

AutoPlay::Shape AutoPlay::ShapeOf(const engine::Collider& c) const {
    const engine::Transform* t = c.GetTransform();
    engine::ColliderShape s = c.Shape(t->LossyScale());
    Vec3 centre = t->TransformPoint(c.Center());
    Shape out;
    out.centre = Flat(centre);
    out.y = centre.y;
    using Kind = engine::ColliderShape::Kind;
    switch (s.kind) {
        case Kind::Sphere:
            out.inner = out.outer = out.halfHeight = s.radius;
            break;
        case Kind::Capsule:
        case Kind::Cylinder:
            if (s.axis == 1) {
                out.inner = out.outer = s.radius;
                out.halfHeight = s.height / 2;
            } else {
                out.inner = s.radius;
                out.outer = std::max(s.radius, s.height / 2);
                out.halfHeight = s.radius;
            }
            break;
        case Kind::Box:
            out.inner = std::min(s.halfExtents.x, s.halfExtents.z);
            out.outer = std::hypot(s.halfExtents.x, s.halfExtents.z);
            out.halfHeight = s.halfExtents.y;
            break;
    }
    return out;
}

const engine::Collider* AutoPlay::DiscCollider(int index, engine::Transform& disc) {
    // What GetComponentInChildren finds: the first collider, in hierarchy order, of an object
    // active in the hierarchy. The candidates change only with the scene's structure.
    DiscColliders& cache = m_DiscColliders[index];
    const uint64_t version = m_Host.World().StructureVersion();
    if (cache.disc != &disc || cache.version != version) {
        cache.disc = &disc;
        cache.version = version;
        cache.firsts.clear();
        auto collect = [&](auto& self, const engine::Transform& t) -> void {
            if (auto* c = t.GetSceneObject()->GetComponent<engine::Collider>())
                cache.firsts.emplace_back(c);
            for (const engine::Transform* child : t.Children())
                self(self, *child);
        };
        collect(collect, disc);
    }
    for (const engine::Ref<engine::Collider>& ref : cache.firsts)
        if (const engine::Collider* c = ref.Get(); c && c->GetSceneObject()->ActiveInHierarchy())
            return c;
    return nullptr;
}

std::optional<AutoPlay::Shape> AutoPlay::DiscShape(int index, engine::Transform& disc) {
    const engine::Collider* c = DiscCollider(index, disc);
    if (!c) return std::nullopt;
    return ShapeOf(*c);
}

void AutoPlay::CollectBodies(eventHandler& pair) {
    engine::World& world = m_Host.World();
    engine::Transform* discs[2] = {pair.FirstDisc(), pair.SecondDisc()};
    // What was near a disc stays known across the rebuild.
    std::unordered_map<uint64_t, std::pair<int64_t, int64_t>> near;
    for (const Body& b : m_Bodies)
        if (b.collider) near[Key(*b.collider.Get())] = {b.lastNear[0], b.lastNear[1]};
    m_Bodies.clear();
    m_CapsuleIndex.clear();
    for (engine::Collider* c : world.FindObjectsOfType<engine::Collider>()) {
        if (c->IsTrigger()) continue;
        const engine::Transform* t = c->GetTransform();
        if ((discs[0] && t->IsChildOf(discs[0])) || (discs[1] && t->IsChildOf(discs[1]))) continue;
        Body b;
        b.collider = c;
        auto* capsule = c->GetSceneObject()->GetComponentInParent<CapsuleContoller>();
        b.capsule = capsule != nullptr;
        b.controller = capsule;
        b.untouched = capsule && !capsule->isColored;
        b.moving = c->GetSceneObject()->GetComponentInParent<FeverItemHandler>() != nullptr;
        b.shape = ShapeOf(*c);
        if (auto it = near.find(Key(*c)); it != near.end()) {
            b.lastNear[0] = it->second.first;
            b.lastNear[1] = it->second.second;
        }
        if (b.capsule) m_CapsuleIndex.push_back(static_cast<int>(m_Bodies.size()));
        m_Bodies.push_back(std::move(b));
    }
}

void AutoPlay::RecordNear(const Shape& d, int index) {
    for (Body& b : m_Bodies) {
        if (std::abs(b.shape.y - d.y) > b.shape.halfHeight + d.halfHeight + 0.02f) continue;
        const float reach = d.outer + b.shape.outer + 0.05f;
        const Vec2 gap = b.shape.centre - d.centre;
        if (glm::dot(gap, gap) < reach * reach) b.lastNear[index] = m_Frame;
    }
}

bool AutoPlay::RecentlyNearButNotDeep(int index, Vec2 at, const Shape& d) const {
    for (const Body& b : m_Bodies) {
        if (m_Frame - b.lastNear[index] > kEndFrames) continue;
        if (Distance(b.shape.centre, at) > d.inner + b.shape.inner - kDeep) return true;
    }
    return false;
}

void AutoPlay::CollectBand(const Shape& d, std::vector<const Body*>& band) const {
    band.clear();
    for (const Body& b : m_Bodies)
        if (std::abs(b.shape.y - d.y) <= b.shape.halfHeight + d.halfHeight + 0.02f)
            band.push_back(&b);
}

bool AutoPlay::SafeSpot(Vec2 at, const Shape& d, const std::vector<const Body*>& band) const {
    bool onCapsule = false;
    for (const Body* body : band) {
        const Body& b = *body;
        float dist = Distance(b.shape.centre, at);
        bool deep = dist <= d.inner + b.shape.inner - kDeep;
        // A body on the move may close the gap before the tap lands.
        float clear = 0.05f + 3 * b.speed;
        bool apart = dist >= d.outer + b.shape.outer + clear;
        if (deep) {
            if (b.speed > 0) return false;
            onCapsule = onCapsule || b.capsule;
        } else if (!apart) {
            return false;
        }
    }
    return onCapsule;
}

void AutoPlay::ComputeSwingsLeft(float gap, float discRadius) {
    const size_t n = m_CapsuleIndex.size();
    m_SwingsLeft.assign(n, kUnreachable);
    std::deque<size_t> queue;
    for (size_t i = 0; i < n; ++i)
        if (m_Bodies[m_CapsuleIndex[i]].untouched) {
            m_SwingsLeft[i] = 0;
            queue.push_back(i);
        }
    while (!queue.empty()) {
        size_t i = queue.front();
        queue.pop_front();
        const Shape& target = m_Bodies[m_CapsuleIndex[i]].shape;
        for (size_t j = 0; j < n; ++j) {
            if (m_SwingsLeft[j] != kUnreachable) continue;
            const Shape& from = m_Bodies[m_CapsuleIndex[j]].shape;
            float reach = discRadius + target.inner - kReachMargin;
            if (std::abs(Distance(from.centre, target.centre) - gap) <= reach) {
                m_SwingsLeft[j] = m_SwingsLeft[i] + 1;
                queue.push_back(j);
            }
        }
    }
}

int AutoPlay::SwingsFrom(Vec2 pivot, float gap, float discRadius, float* margin) const {
    int best = kUnreachable;
    float bestMargin = -1;
    for (size_t i = 0; i < m_CapsuleIndex.size(); ++i) {
        if (m_SwingsLeft[i] == kUnreachable) continue;
        const Shape& c = m_Bodies[m_CapsuleIndex[i]].shape;
        float m = discRadius + c.inner - kReachMargin - std::abs(Distance(pivot, c.centre) - gap);
        if (m < 0) continue;
        int swings = 1 + m_SwingsLeft[i];
        if (swings < best || (swings == best && m > bestMargin)) {
            best = swings;
            bestMargin = m;
        }
    }
    if (margin) *margin = bestMargin;
    return best;
}

void AutoPlay::MakePlan(const eventHandler& pair, const Shape& disc, Vec3 pivotPos, Vec3 swingPos,
                        float gap, int capsulesLeft) {
    m_HasPlan = true;
    m_PlanFirstRotating = pair.FirstRotating;
    m_PlanPivot = pivotPos;
    m_PlanCapsuleCount = capsulesLeft;
    m_Plan = Plan{};

    const float step = pair.RotationSpeed() * m_Host.World().GetTime().DeltaTime();
    if (step <= 0) return;
    const int revolution = static_cast<int>(std::ceil(360.0f / step)) + 1;
    m_PlanUntil = m_Frame + revolution;
    ComputeSwingsLeft(gap, disc.inner);
    const int atPivot = SwingsFrom(Flat(pivotPos), gap, disc.inner, nullptr);

    // The swing's spots over the coming revolution, exactly as the controller will turn.
    struct Spot {
        int frame;
        int swings;
        float margin;
    };
    std::vector<Spot> spots;
    const Vec3 axis = pair.FirstRotating ? engine::math::kUp : -engine::math::kUp;
    // The turns depend on the step and the sense alone, which stay from plan to plan.
    if (m_TurnStep != step || m_TurnAxis != axis || m_Turns.size() != size_t(revolution)) {
        m_TurnStep = step;
        m_TurnAxis = axis;
        m_Turns.clear();
        for (int k = 0; k < revolution; ++k)
            m_Turns.push_back(engine::math::AngleAxis(step * k, axis));
    }
    CollectBand(disc, m_Band);
    for (int k = 0; k < revolution; ++k) {
        Vec3 at = pivotPos + m_Turns[size_t(k)] * (swingPos - pivotPos);
        if (!SafeSpot(Flat(at), disc, m_Band)) continue;
        float margin = 0;
        int swings = SwingsFrom(Flat(at), gap, disc.inner, &margin);
        if (swings < kUnreachable) spots.push_back({k, swings, margin});
    }

    // Forward if possible. A pivot that has had a whole revolution without one steps aside to
    // the best spot there is, a few times at most until a capsule counts again.
    const bool stalled = m_StallStart >= 0 && m_Frame - m_StallStart >= revolution;
    const bool aside = stalled && m_StepsAside < kMaxStepsAside;
    int bestSwings = kUnreachable;
    float bestMargin = -1;
    for (const Spot& s : spots) {
        if (s.swings >= atPivot && !aside) continue;
        if (s.swings < bestSwings || (s.swings == bestSwings && s.margin > bestMargin)) {
            bestSwings = s.swings;
            bestMargin = s.margin;
        }
    }
    for (const Spot& s : spots)
        if (s.swings == bestSwings && s.margin >= bestMargin - kMarginSlack) {
            m_Plan.tapFrame = m_Frame + s.frame;
            m_Plan.aside = bestSwings >= atPivot;
            break;
        }
    if (m_Plan.tapFrame < 0 && m_StallStart < 0) m_StallStart = m_Frame;
}

bool AutoPlay::ReloadWhenStuck() {
    const GameManager* game = m_Game.Get();
    const int capsules = game ? game->CapsuleCount : 0;
    const engine::Ticks now = m_Host.World().GetTime().UnscaledTimeTicks();
    if (capsules != m_ProgressCapsules) {
        m_ProgressCapsules = capsules;
        m_ProgressAt = now;
        return false;
    }
    if (capsules <= 0 || now - m_ProgressAt < engine::TicksFromSeconds(kStuckSeconds)) return false;
    // As a player who cannot find the way: Left Shift + R starts the level over.
    engine::Input& input = m_Host.Input();
    input.PressKey(engine::Key::LeftShift);
    input.TapKey(engine::Key::R);
    m_ShiftHeld = true;
    ++m_Reloads;
    m_ProgressAt = now;
    m_HasPlan = false;
    m_StallStart = -1;
    m_StepsAside = 0;
    return true;
}

void AutoPlay::Play(eventHandler& pair) {
    engine::Transform* discs[2] = {pair.FirstDisc(), pair.SecondDisc()};
    if (!discs[0] || !discs[1]) return;
    GameManager* game = m_Game.Get();

    // The body list follows the level: rebuilt when one of its colliders went or an item came.
    bool stale = m_Bodies.empty();
    for (const Body& b : m_Bodies)
        if (!b.collider) {
            stale = true;
            break;
        }
    size_t items = 0;
    for (const Body& b : m_Bodies)
        items += b.moving;
    size_t liveItems = 0;
    if (game)
        for (const auto& item : game->FeverItemList)
            liveItems += item.IsValid();
    if (!stale && liveItems != items) stale = true;
    if (stale) {
        CollectBodies(pair);
        m_HasPlan = false;
    } else {
        for (Body& b : m_Bodies) {
            if (b.moving) {
                Shape now = ShapeOf(*b.collider.Get());
                b.speed = Distance(now.centre, b.shape.centre) + std::abs(now.y - b.shape.y);
                b.shape = now;
            }
            if (b.untouched) b.untouched = b.controller && !b.controller->isColored;
        }
    }

    std::optional<Shape> discShape[2] = {DiscShape(0, *discs[0]), DiscShape(1, *discs[1])};
    if (!discShape[0] || !discShape[1]) return;
    for (int i = 0; i < 2; ++i)
        RecordNear(*discShape[i], i);

    if (!pair.IsSettled || pair.IsGameOver || pair.IsFeverModePositionSettling()) {
        m_HasPlan = false;
        return;
    }
    if (ReloadWhenStuck()) return;
    const int swingIndex = pair.FirstRotating ? 0 : 1;
    const engine::Transform& swinging = *discs[swingIndex];
    const engine::Transform& pivot = *discs[1 - swingIndex];
    const Shape& disc = *discShape[swingIndex];
    const Vec3 pivotPos = pivot.Position();
    const Vec3 swingPos = swinging.Position();
    const float gap = Distance(Flat(swingPos), Flat(pivotPos));
    const int capsulesLeft = game ? game->CapsuleCount : 0;
    if (capsulesLeft <= 0) return;

    // While the gap changes (the entrance) no plan holds and no tap is wise.
    const bool gapSteady = std::abs(gap - m_LastGap) < 1e-4f;
    m_LastGap = gap;
    if (!gapSteady) {
        m_HasPlan = false;
        return;
    }
    const bool planValid = m_HasPlan && pair.FirstRotating == m_PlanFirstRotating &&
                           glm::length(pivotPos - m_PlanPivot) < 1e-4f &&
                           capsulesLeft == m_PlanCapsuleCount && m_Frame <= m_PlanUntil;
    if (capsulesLeft != m_PlanCapsuleCount) {
        // Progress: whatever was stuck is not any more.
        m_StallStart = -1;
        m_StepsAside = 0;
    }
    if (!planValid) MakePlan(pair, disc, pivotPos, swingPos, gap, capsulesLeft);

    if (m_Plan.tapFrame != m_Frame) return;
    // The tap is handled after the next frame's physics steps. With a step to come, the contact
    // is judged again on the poses as they are now; without one, the flag stays as it reads.
    auto* handler = swinging.GetSceneObject()->GetComponent<PlayerHandler>();
    const engine::Clock& clock = m_Host.World().GetTime();
    const bool stepComing =
        clock.FixedTimeTicks() + clock.FixedStepTicks() <= clock.TimeTicks() + m_LastFrameTicks;
    const bool touching = stepComing || (handler && handler->IsInside);
    if (handler && touching) CollectBand(disc, m_Band);
    const bool safe = handler && touching && SafeSpot(Flat(swingPos), disc, m_Band) &&
                      !RecentlyNearButNotDeep(swingIndex, Flat(swingPos), disc) &&
                      CentreTargetsInput();
    if (safe) {
        Tap();
        m_StallStart = -1;
        if (m_Plan.aside) ++m_StepsAside;
    } else {
        // Look again from here next frame.
        m_HasPlan = false;
    }
}
