/*
 * Runs one level of the two-disc game: one disc is the pivot, the other swings round it, and a tap
 * swaps them or loses the level. OnFrame refreshes the counters, runs the fever step, checks for a
 * win and then turns the pair. A level start, a win and a loss each set m_State and begin one
 * timed wait, and waitforSec acts on that state when the wait ends. FirstRotating says which disc
 * swings, while IsSettled and IsGameOver gate turning and taps. m_DummyVector3 is scratch space
 * shared by several methods.
 */
#include "game/gameplay/eventHandler.h"

#include <string>

#include "_ZantrelSDK_Slim/analytics/AnalyticsManager.h"
#include "_ZantrelSDK_Slim/core/Managers.h"
#include "_ZantrelSDK_Slim/menus/MenuManagerBase.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/config/GameConfig.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/GameSounds.h"
#include "game/gameplay/PlayerHandler.h"

// The session names this type in its load errors.
static_assert(LevelPair::kImplementedBy == eventHandler::kTypeName);

namespace {

using ZantrelSDKSlim::GameManager;

GameManager* Game() {
    return ZantrelSDKSlim::Singleton<GameManager>::Instance();
}

void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (engine::SceneObject* o = object.Get()) o->SetActive(shown);
}

void SetShown(const engine::Ref<engine::Text>& text, bool shown) {
    if (engine::Text* t = text.Get()) t->GetSceneObject()->SetActive(shown);
}

// The effects play on awake: one still on from an earlier level is switched off first, so that
// showing it makes it active again and plays it again.
void ShowEffect(const engine::Ref<engine::SceneObject>& object) {
    engine::SceneObject* o = object.Get();
    if (!o) return;
    if (o->ActiveSelf()) o->SetActive(false);
    o->SetActive(true);
}

void OpenMenuScreen(const std::string& i_MenuScreen) {
    using ZantrelSDKSlim::MenuManagerV1::MenuManagerBase;
    if (MenuManagerBase* menus = MenuManagerBase::Instance()) menus->OpenMenuScreen(i_MenuScreen);
}

void SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}

}  // namespace

engine::Transform* eventHandler::FirstDisc() const {
    return m_FirstDiscT.Get();
}

engine::Transform* eventHandler::SecondDisc() const {
    return m_SecondDiscT.Get();
}

// The counters come before the disc check, so they update even without discs. The fever step may
// change the gap, so it runs before the pair is turned.
void eventHandler::OnFrame() {
    GameManager* game = Game();
    if (!game) return;

    // Capsules touched so far on the bar, capsules left on the labels.
    if (engine::Slider* slider = m_StatusSlider.Get())
        slider->SetValue(static_cast<float>(m_StartCapsuleCount - game->CapsuleCount));
    const std::string left = std::to_string(game->CapsuleCount);
    SetText(m_TotalCountText2, left);
    SetText(m_TotalCountTextShadow, left);

    feverModeHandler();

    engine::Transform* first = FirstDisc();
    engine::Transform* second = SecondDisc();
    if (!first || !second) return;

    // A level without capsules is not won by standing still on it.
    if (game->CapsuleCount == 0 && IsSettled && m_StartCapsuleCount > 0) {
        // Cleared first so that the win is handled once: the next frame fails the test above, and
        // the turn below is skipped on this one. The pivot jumps to the swinging disc; with
        // FirstRotating set, the second goes to the first.
        IsSettled = false;
        if (FirstRotating)
            levelCompleteHandler(*second, *first);
        else
            levelCompleteHandler(*first, *second);
    }

    if (!IsGameOver && IsSettled) rotator(FirstRotating ? *second : *first);

    // Last, so both ends match where the fever step and the turn left the discs this frame.
    if (engine::LineRenderer* line = m_LineRendererBetween.Get()) {
        line->SetPosition(0, first->Position());
        line->SetPosition(1, second->Position());
    }
}

// Turns the whole group about the pivot's world position, which keeps the pivot in place and
// carries the swinging disc along.
void eventHandler::rotator(engine::Transform& t_TargetPlayer) {
    engine::SceneObject* group = m_DiscGO.Get();
    if (!group) return;
    // The direction follows FirstRotating, so each successful tap also reverses the turn. Speed
    // 200 and a frame of 0.02 s give a step of 4.
    const engine::Vec3 axis = FirstRotating ? engine::math::kUp : -engine::math::kUp;
    group->GetTransform()->RotateAround(t_TargetPlayer.Position(), axis,
                                        m_RotationSpeed * GetWorld().GetTime().DeltaTime());
}

// Handles a tap. It is ignored after a loss, before the discs have settled and while the fever
// step is changing the gap.
void eventHandler::SwitchDestination() {
    if (IsGameOver || !IsSettled || m_IsFeverModePositionSettling) return;
    engine::Transform* first = FirstDisc();
    engine::Transform* second = SecondDisc();
    if (!first || !second) return;

    if (FirstRotating) {
        // The swinging disc must be touching something to become the pivot. A handler that is not
        // set counts as a miss and loses the level.
        if (m_FirstDiscHandlerSC && m_FirstDiscHandlerSC->IsInside) {
            FirstRotating = false;
            ++m_SwapCount;
            GameSounds::Play(GameSounds::eGameSound::Tap);
        } else {
            IsGameOver = true;
            gameOverHandler(*first, *second);
        }
    } else {
        if (m_SecondDiscHandlerSC && m_SecondDiscHandlerSC->IsInside) {
            FirstRotating = true;
            ++m_SwapCount;
            GameSounds::Play(GameSounds::eGameSound::Tap);
        } else {
            IsGameOver = true;
            gameOverHandler(*second, *first);
        }
    }
}

// Fits the bar to the gap as it is now. Nothing keeps it fitted afterwards, so it must be called
// again whenever the gap changes.
void eventHandler::cubeBetweenSetup() {
    engine::Transform* first = FirstDisc();
    engine::Transform* second = SecondDisc();
    engine::SceneObject* bar = m_CubeBetweenGO.Get();
    if (!first || !second || !bar) return;
    const engine::Vec3 firstPosition = first->Position();
    const engine::Vec3 secondPosition = second->Position();
    m_DummyVector3 = firstPosition - secondPosition;
    // The bar is 0.4 shorter than the distance between the centres: discs 1.5 apart give a z scale
    // of 1.1, which for a mesh one unit long leaves 0.2 free at each end.
    m_Distance = glm::length(m_DummyVector3) - 0.4f;
    engine::Transform* t = bar->GetTransform();
    t->SetLocalScale({0.1f, 0.1f, m_Distance});
    t->SetPosition(secondPosition + m_DummyVector3 / 2.0f);
    t->LookAt(firstPosition);
}

// Faces one disc towards the other and moves it a step along its own z axis: {0, 0, -1} backs away
// and widens the gap, {0, 0, 1} closes in.
void eventHandler::distanceSettler(engine::Transform& t_transfrom,
                                   engine::Transform& t_targetTransform, engine::Vec3 direction) {
    // After a win or a loss the tweens move the discs, so this must not push them as well.
    if (IsGameOver || m_State == eStates::levelComplete) return;
    t_transfrom.LookAt(t_targetTransform.Position());
    t_transfrom.Translate(direction * k_GapSpeed * GetWorld().GetTime().DeltaTime(),
                          engine::Space::Self);
}

// Prepares a new level from whatever point the last one ended at. Pending waits and fever timers
// are stopped before StartHandle begins a new wait, so none of them can act on the new level.
void eventHandler::ResetVariables() {
    SetFeverButtonsInteractable(false);
    m_IsFeverModePositionSettling = false;
    m_FeverMode = false;
    m_FeverRunAnnounced = false;
    SetShown(m_FeverItemPanelGO, false);
    SetShown(m_FeverText, false);
    m_PreviousCollected = 0;
    StopFeverRoutines();
    StopWait();

    if (GameManager* game = Game()) {
        game->IsFeverCollectModeStarted = false;
        game->CollectedFeverItemCount = 0;
    }

    if (engine::Camera* camera = m_MainCamera.Get()) camera->SetFieldOfView(k_RestFieldOfView);
    TakeRotateSpeed();
    SetShown(m_EndGameParticleGO, false);

    FirstRotating = false;
    IsSettled = false;
    IsGameOver = false;

    // Only the height is set; x and z are left from the vector's last use. The jump in StartHandle
    // ends at a fixed point, so they affect just where it begins.
    m_DummyVector3.y = 1;
    if (engine::SceneObject* group = m_DiscGO.Get())
        group->GetTransform()->SetPosition(m_DummyVector3);

    if (engine::SceneObject* bar = m_CubeBetweenGO.Get()) {
        bar->SetActive(true);
        bar->GetTransform()->SetLocalPosition({0, 0, 0});
    }
    for (engine::Transform* disc : {FirstDisc(), SecondDisc()})
        if (disc) {
            disc->SetLocalPosition({0, 0, 0});
            disc->SetRotation(engine::Quat{1, 0, 0, 0});
        }

    StartHandle();
}

void eventHandler::StartHandle() {
    if (engine::SceneObject* group = m_DiscGO.Get())
        engine::tween::Tweens(GetWorld()).JumpTo(*group->GetTransform(), {0, 0.1f, 0}, 1, 2, 1);
    if (engine::LineRenderer* line = m_LineRendererBetween.Get()) line->UseWorldSpace = true;
    // Must be set before the wait ends, since waitforSec picks its case from it.
    m_State = eStates::levelStart;
    StartWait();
}

void eventHandler::levelCompleteHandler(engine::Transform& t_Player,
                                        engine::Transform& t_TargetPlayer) {
    PutBarAway();
    engine::tween::Tweens(GetWorld()).JumpTo(t_Player, t_TargetPlayer.Position(), 1, 1, 1);
    // Placed before ShowEffect switches it on, so that it plays at the right spot from the
    // beginning.
    if (engine::SceneObject* particle = m_EndGameParticleGO.Get())
        particle->GetTransform()->SetPosition(t_TargetPlayer.Position());
    ShowEffect(m_EndGameParticleGO);
    ShowEffect(m_ConfettiParticleGO);
    m_State = eStates::levelComplete;
    GameSounds::Play(GameSounds::eGameSound::Win);
    StartWait();
}

// The roles differ from levelCompleteHandler: here t_Player is the disc that missed and stays, and
// t_TargetPlayer, the pivot, is moved onto it.
void eventHandler::gameOverHandler(engine::Transform& t_Player, engine::Transform& t_TargetPlayer) {
    PutBarAway();
    // Ends a running fever too. feverModeHandler then takes its closing branch, but
    // distanceSettler returns at once because IsGameOver is set, which leaves the movement to the
    // tween below.
    if (GameManager* game = Game()) game->IsFeverCollectModeStarted = false;
    IsSettled = false;
    GameSounds::Play(GameSounds::eGameSound::Fail);
    ShakeCamera();
    engine::tween::Tweens(GetWorld()).MoveTo(t_TargetPlayer, t_Player.Position(), 0.3f);
    if (engine::SceneObject* particle = m_EndGameParticleGO.Get())
        particle->GetTransform()->SetPosition(t_Player.Position());
    ShowEffect(m_EndGameParticleGO);
    m_State = eStates::levelFail;
    StartWait();
}

// The state is read after the wait, not when the routine starts, so code that changes m_State must
// also call StartWait, which drops the older wait.
engine::Routine eventHandler::waitforSec(float f_Duration) {
    co_await engine::WaitSeconds{f_Duration};
    switch (m_State) {
        case eStates::levelStart: {
            GameConfig* config = GameConfig::Instance();
            // An offset along world x: a DiscDistance of 1.5 moves the second disc to 1.5 beside
            // the first. Without a configuration the discs stay together.
            m_DummyVector3 = {config ? config->GamePlay.DiscDistance : 0.0f, 0, 0};
            engine::Transform* first = FirstDisc();
            engine::Transform* second = SecondDisc();
            if (first && second)
                engine::tween::Tweens(GetWorld())
                    .MoveTo(*second, first->Position() + m_DummyVector3, 0.5f);
            // The swing begins while the second disc is still moving out.
            IsSettled = true;
            // The total that OnFrame subtracts from and that the win test needs above zero. With
            // 20 at the start and 13 left, the slider shows 7 of 20.
            if (GameManager* game = Game()) m_StartCapsuleCount = game->CapsuleCount;
            if (m_StartCapsuleCount <= 0)
                GetWorld().GetLog().Error(
                    "eventHandler: the level has no capsules to touch; it cannot be won");
            if (engine::Slider* slider = m_StatusSlider.Get())
                slider->SetMaxValue(static_cast<float>(m_StartCapsuleCount));
            // As long as the tween above: cubeBetweenSetup measures the gap at the moment of the
            // call, so the disc must have arrived.
            co_await engine::WaitSeconds{0.5f};
            cubeBetweenSetup();
            break;
        }
        case eStates::levelComplete:
            // The menu opens 0.6 s before the level is reset. The manager is looked up again after
            // the wait, as it may have gone meanwhile.
            OpenMenuScreen("Screen_LevelCompleted");
            if (GameManager* game = Game()) game->LevelCompleted();
            co_await engine::WaitSeconds{0.6f};
            if (GameManager* game = Game()) game->ResetLevel();
            if (ZantrelSDKSlim::Managers* hub = ZantrelSDKSlim::Managers::Instance())
                if (hub->Analytics) hub->Analytics->LevelStarted();
            break;
        case eStates::levelFail:
            OpenMenuScreen("Screen_LevelFailed");
            if (GameManager* game = Game()) game->GameOver(true);
            co_await engine::WaitSeconds{0.6f};
            if (GameManager* game = Game()) game->ResetLevel();
            if (ZantrelSDKSlim::Managers* hub = ZantrelSDKSlim::Managers::Instance())
                if (hub->Analytics) hub->Analytics->LevelStarted();
            break;
        case eStates::levelPass:
            break;
    }
}

// Fever has two phases. While IsFeverCollectModeStarted is set, buttons light up and, once
// k_FeverItemCount are lit, the swinging disc is pushed out to k_FeverGap. After the flag drops,
// m_FeverMode keeps the second branch running until the gap is back to k_RestGap.
void eventHandler::feverModeHandler() {
    GameManager* game = Game();
    if (!game) return;
    engine::Transform* first = FirstDisc();
    engine::Transform* second = SecondDisc();
    if (!first || !second) return;
    engine::Transform& swinging = FirstRotating ? *first : *second;
    engine::Transform& pivot = FirstRotating ? *second : *first;
    const float gap = glm::length(first->Position() - second->Position());
    const float dt = GetWorld().GetTime().DeltaTime();
    engine::Camera* camera = m_MainCamera.Get();

    if (game->IsFeverCollectModeStarted) {
        SetShown(m_FeverItemPanelGO, true);
        // One button per frame; the buttons bound the count, so a second collection in the same
        // level cannot index past them.
        if (m_PreviousCollected != game->CollectedFeverItemCount &&
            m_PreviousCollected < static_cast<int>(m_FeverItemButtons.size())) {
            ShakeCamera();
            // The count so far is the index of the next button: with 2 collected and 0 shown, this
            // frame lights button 0 and the next frame button 1.
            if (engine::Button* button = m_FeverItemButtons[m_PreviousCollected].Get()) {
                button->SetInteractable(true);
                engine::tween::Tweens(GetWorld())
                    .ShakeScale(*button->GetTransform(), 0.5f, 0.5f, 10, 90, true);
            }
            ++m_PreviousCollected;
        }
        m_FeverMode = true;
        if (m_PreviousCollected == k_FeverItemCount) {
            if (gap < k_FeverGap) {
                cubeBetweenSetup();
                // Blocks taps in SwitchDestination until the gap is reached, so the disc being
                // moved stays the same one.
                m_IsFeverModePositionSettling = true;
                if (camera && camera->FieldOfView() < k_FeverFieldOfView)
                    camera->SetFieldOfView(camera->FieldOfView() + k_FieldOfViewSpeed * dt);
                distanceSettler(swinging, pivot, {0, 0, -1});
            } else {
                // The run's settled flag is cleared again on this same frame (below), so the
                // sound keeps its own flag: one start per run, not one per frame.
                if (!m_FeverRunAnnounced) {
                    m_FeverRunAnnounced = true;
                    GameSounds::Play(GameSounds::eGameSound::Fever);
                }
                SetShown(m_FeverText, true);
                m_IsFeverModePositionSettling = false;
                m_IsFeverModePositionSettled = true;
            }
            if (m_IsFeverModePositionSettled) {
                m_IsFeverModePositionSettled = false;
                GameConfig* config = GameConfig::Instance();
                // The ids are kept so that ResetVariables can stop the timers if the level ends
                // during fever.
                m_FeverRoutines.push_back(
                    StartRoutine(feverMode(config ? config->GamePlay.FeverModeDuration : 0.0f)));
            }
        }
    } else if (m_FeverMode) {
        m_FeverRunAnnounced = false;
        if (gap > k_RestGap) {
            cubeBetweenSetup();
            m_IsFeverModePositionSettling = true;
            if (camera && camera->FieldOfView() > k_RestFieldOfView)
                camera->SetFieldOfView(camera->FieldOfView() - k_FieldOfViewSpeed * dt);
            distanceSettler(swinging, pivot, {0, 0, 1});
        } else {
            // Back at rest: clearing m_FeverMode ends this branch, and clearing the settling flag
            // lets taps through again.
            SetShown(m_FeverItemPanelGO, false);
            m_IsFeverModePositionSettling = false;
            m_FeverMode = false;
            SetShown(m_FeverText, false);
        }
    }
}

// Ends fever by dropping the flag; feverModeHandler closes the gap over the following frames.
engine::Routine eventHandler::feverMode(float f_Duration) {
    co_await engine::WaitSeconds{f_Duration};
    SetFeverButtonsInteractable(false);
    if (GameManager* game = Game()) {
        game->IsFeverCollectModeStarted = false;
        game->CollectedFeverItemCount = 0;
    }
}

void eventHandler::ShakeCamera() {
    if (engine::Camera* camera = m_MainCamera.Get())
        engine::tween::Tweens(GetWorld())
            .ShakeRotation(*camera->GetTransform(), 0.75f, 2.0f, 10, 90, true);
}

void eventHandler::SetFeverButtonsInteractable(bool i_Interactable) {
    for (const auto& button : m_FeverItemButtons)
        if (button) button->SetInteractable(i_Interactable);
}

void eventHandler::PutBarAway() {
    m_DummyVector3.y = 5;
    engine::SceneObject* bar = m_CubeBetweenGO.Get();
    if (!bar) return;
    bar->GetTransform()->SetPosition(m_DummyVector3);
    // Five units up is still in this camera's view: the bar is hidden until the next reset
    // shows it again.
    bar->SetActive(false);
}

// Keeps at most one wait pending. The older one is stopped before its id is overwritten; otherwise
// nothing could stop it and it would act on the new state.
void eventHandler::StartWait() {
    StopWait();
    m_WaitRoutine = StartRoutine(waitforSec(1));
}

void eventHandler::StopWait() {
    if (m_WaitRoutine) StopRoutine(m_WaitRoutine);
    m_WaitRoutine = 0;
}

void eventHandler::StopFeverRoutines() {
    for (engine::RoutineId id : m_FeverRoutines)
        StopRoutine(id);
    m_FeverRoutines.clear();
}

// Listens for tuning changes only while enabled. The speed is not read here, so a change made
// while disabled is taken at the next reset or tuning event.
void eventHandler::OnEnabled() {
    Component::OnEnabled();
    m_TuningToken =
        GameConfig::OnTuningChanged().AddWhileAlive(this, &eventHandler::TakeRotateSpeed);
}

void eventHandler::OnDisabled() {
    Component::OnDisabled();
    GameConfig::OnTuningChanged().Remove(m_TuningToken);
}

// Caches the speed that rotator uses each frame; without a configuration the last value stays.
void eventHandler::TakeRotateSpeed() {
    if (GameConfig* config = GameConfig::Instance())
        m_RotationSpeed = static_cast<float>(config->GamePlay.RotateSpeed);
}

// The strings are the keys of the stored fields, so renaming one cuts it off from data already
// saved. Routine ids and the tuning token are left out because they mean something only in the
// current run.
void eventHandler::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "IsSettled", IsSettled);
    engine::Field(v, "IsGameOver", IsGameOver);
    engine::Field(v, "FirstRotating", FirstRotating);
    engine::Field(v, "m_CubeBetweenGO", m_CubeBetweenGO);
    engine::Field(v, "m_DiscGO", m_DiscGO);
    engine::Field(v, "m_FirstDiscT", m_FirstDiscT);
    engine::Field(v, "m_SecondDiscT", m_SecondDiscT);
    engine::Field(v, "m_LineRendererBetween", m_LineRendererBetween);
    engine::Field(v, "m_FirstDiscHandlerSC", m_FirstDiscHandlerSC);
    engine::Field(v, "m_SecondDiscHandlerSC", m_SecondDiscHandlerSC);
    engine::Field(v, "m_MainCamera", m_MainCamera);
    engine::Field(v, "m_EndGameParticleGO", m_EndGameParticleGO);
    engine::Field(v, "m_ConfettiParticleGO", m_ConfettiParticleGO);
    engine::Field(v, "m_FeverItemPanelGO", m_FeverItemPanelGO);
    engine::Field(v, "m_FeverItemButtons", m_FeverItemButtons);
    engine::Field(v, "m_FeverText", m_FeverText);
    engine::Field(v, "m_StatusSlider", m_StatusSlider);
    engine::Field(v, "m_TotalCountText2", m_TotalCountText2);
    engine::Field(v, "m_TotalCountTextShadow", m_TotalCountTextShadow);
    engine::Field(v, "m_IsFeverModePositionSettling", m_IsFeverModePositionSettling);
    engine::Field(v, "m_IsFeverModePositionSettled", m_IsFeverModePositionSettled);
    engine::Field(v, "m_FeverMode", m_FeverMode);
    engine::Field(v, "m_Distance", m_Distance);
    engine::Field(v, "m_RotationSpeed", m_RotationSpeed);
    engine::Field(v, "m_PreviousCollected", m_PreviousCollected);
    engine::Field(v, "m_StartCapsuleCount", m_StartCapsuleCount);
    engine::Field(v, "m_State", m_State);
    engine::Field(v, "m_DummyVector3", m_DummyVector3);
}
