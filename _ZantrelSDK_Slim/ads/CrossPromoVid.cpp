/*
 * Runs a promotion panel that switches its own object on and off in answer to level events.
 * Creation subscribes to the game manager's events, and the start step sets the first state from
 * the launch count. Each activation then draws a new record and text and wires the play controls.
 * Completions and final failures are counted, and a level load compares the counts with their
 * limits to decide on a showing. Both showing and closing clear the counts, but they set
 * m_StartCounters to opposite values.
 */
#include "_ZantrelSDK_Slim/ads/CrossPromoVid.h"

#include "_ZantrelSDK_Slim/ads/AdConfiguration.h"
#include "_ZantrelSDK_Slim/game_manager/GameManagerBase.h"
#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "_ZantrelSDK_Slim/utils/Utils.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiTweens.h"
#include "engine/video/VideoPlayer.h"

namespace ZantrelSDKSlim {

using GameManagerV1::GameManagerBase;

namespace {
// Without a storage manager the count is 0, which OnStarted answers by leaving the object as it
// is, while OnLevelLoaded treats it as a launch other than the first.
int LaunchCount() {
    StorageManager* storage = StorageManager::Instance();
    return storage ? storage->GameLaunchCount() : 0;
}
}  // namespace

CrossPromoVid::~CrossPromoVid() {
    Unsubscribe();
}

// The level events are reached through static functions and do not belong to this component, so
// its handlers must be removed before it is gone. The flag makes this a no-op when OnCreated found
// no game manager.
void CrossPromoVid::Unsubscribe() {
    if (!m_Subscribed) return;
    m_Subscribed = false;
    GameManagerBase::OnLevelStarted().Remove(this, &CrossPromoVid::OnLevelStarted);
    GameManagerBase::OnLevelLoaded().Remove(this, &CrossPromoVid::OnLevelLoaded);
    GameManagerBase::OnLevelFailedNoContinue().Remove(this,
                                                      &CrossPromoVid::OnLevelFailedNoContinue);
    GameManagerBase::OnLevelCompleted().Remove(this, &CrossPromoVid::OnLevelCompleted);
}

void CrossPromoVid::OnCreated() {
    m_GameManager = GetWorld().FindObjectOfType<GameManagerBase>(true);
    if (m_CloseBtn) m_CloseBtn->ClickEvent().Add(this, &CrossPromoVid::closeWindow);
    if (!m_GameManager) {
        GetWorld().GetLog().Error(
            "Not Found [AnalyticsManager] in the scene. Please add before adding this prefab.");
        return;
    }
    // Subscribing here and not on activation matters because the panel switches its own object
    // off, and OnLevelLoaded is what brings it back.
    GameManagerBase::OnLevelStarted().Add(this, &CrossPromoVid::OnLevelStarted);
    GameManagerBase::OnLevelLoaded().Add(this, &CrossPromoVid::OnLevelLoaded);
    GameManagerBase::OnLevelFailedNoContinue().Add(this, &CrossPromoVid::OnLevelFailedNoContinue);
    GameManagerBase::OnLevelCompleted().Add(this, &CrossPromoVid::OnLevelCompleted);
    m_Subscribed = true;
}

void CrossPromoVid::OnStarted() {
    if (ShowOnFirstLaunch) {
        GetSceneObject()->SetActive(true);
        return;
    }
    const int launches = LaunchCount();
    if (launches == 1)
        GetSceneObject()->SetActive(false);
    else if (launches >= 2)
        GetSceneObject()->SetActive(true);
}

void CrossPromoVid::OnEnabled() {
    engine::Random& random = GetWorld().GetRandom();
    // With an empty list the previous record stays. If there has never been one, the player's clip
    // is left alone and onPlay does nothing.
    if (!m_AdConfigs.empty())
        m_CurrentAd = m_AdConfigs[random.Range(0, static_cast<int>(m_AdConfigs.size()))];
    if (!m_PromoTexts.empty() && m_Promotext)
        m_Promotext->SetText(m_PromoTexts[random.Range(0, static_cast<int>(m_PromoTexts.size()))]);
    if (engine::VideoPlayer* player = m_VideoPlayer.Get()) {
        if (AdConfiguration* ad = m_CurrentAd.Get()) player->SetClip(ad->VideoClip);
        if (auto* tapOnVideo = player->GetSceneObject()->GetComponent<engine::Button>()) {
            // This runs on every activation, so clearing first leaves exactly one onPlay handler.
            // It also drops handlers that other code put on this button, and the same holds for
            // the play button below.
            tapOnVideo->ClickEvent().Clear();
            tapOnVideo->ClickEvent().Add(this, &CrossPromoVid::onPlay);
        }
        // The player's own object may have been on all along: start it with the new clip.
        if (player->IsActiveAndEnabled()) player->Play();
    }
    if (m_PlayBtn) {
        m_PlayBtn->ClickEvent().Clear();
        m_PlayBtn->ClickEvent().Add(this, &CrossPromoVid::onPlay);
    }
}

void CrossPromoVid::OnLevelCompleted() {
    ++m_GameWonCounter;
}

void CrossPromoVid::OnLevelFailedNoContinue() {
    ++m_GameOverCounter;
}

void CrossPromoVid::OnLevelStarted() {
    GetSceneObject()->SetActive(false);
}

void CrossPromoVid::OnLevelLoaded() {
    // Both counters rise whatever m_StartCounters says; the flag only decides whether a load may
    // show the panel before a limit is reached. After a close with limits of 3, completions count
    // 1, 2, 3 and the next load shows it.
    if ((!m_StartCounters && LaunchCount() != 1) || m_GameOverCounter >= ShowGameOverCountdown ||
        m_GameWonCounter >= ShowGameWonCountdown)
        show();
}

void CrossPromoVid::show() {
    m_GameOverCounter = 0;
    m_GameWonCounter = 0;
    m_StartCounters = false;
    // If the object was off, this activation picks the record and text before the slide begins.
    GetSceneObject()->SetActive(true);
    engine::UiRect* parent = m_Parent.Get();
    if (!parent) return;
    auto& tweens = engine::tween::Tweens(GetWorld());
    const auto id = static_cast<std::int64_t>(parent->GetSceneObject()->InstanceId());
    // This check must come before the position is read: in mid-slide the panel is at an in-between
    // place, which would become the new target.
    if (tweens.IsTweeningId(id)) return;
    const engine::Vec3 to = parent->AnchoredPosition3D();
    // The slide starts at the mirrored x and ends where the panel rests, for example from -200 to
    // 200, with y and z unchanged.
    engine::tween::AnchorPos3DTo(tweens, *parent, to, 0.25f)
        .From(engine::Vec3(-to.x, to.y, to.z))
        .SetUnscaledTime()
        .SetId(id);
}

void CrossPromoVid::onPlay() {
    if (AdConfiguration* ad = m_CurrentAd.Get())
        Utils::OpenCrossPromoUrlStore(ad->AndroidAppID, ad->IOSAppID);
}

void CrossPromoVid::closeWindow() {
    m_GameOverCounter = 0;
    m_GameWonCounter = 0;
    // From now on a load shows the panel only once a limit is reached; the next showing sets the
    // flag back to false.
    m_StartCounters = true;
    GetSceneObject()->SetActive(false);
}

// The counters, the flags and the current record are not visited, so a new component starts them
// from their initial values.
void CrossPromoVid::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "m_PlayBtn", m_PlayBtn);
    engine::Field(v, "m_CloseBtn", m_CloseBtn);
    engine::Field(v, "m_Parent", m_Parent);
    engine::Field(v, "m_Promotext", m_Promotext);
    engine::Field(v, "m_VideoPlayer", m_VideoPlayer);
    engine::Field(v, "m_PromoTexts", m_PromoTexts);
    engine::Field(v, "m_AdConfigs", m_AdConfigs);
    engine::Field(v, "ShowGameOverCountdown", ShowGameOverCountdown);
    engine::Field(v, "ShowGameWonCountdown", ShowGameWonCountdown);
    engine::Field(v, "ShowOnFirstLaunch", ShowOnFirstLaunch);
}

}  // namespace ZantrelSDKSlim
