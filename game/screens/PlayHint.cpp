/*
 * Decides each frame whether the hint is visible, from a flag set once at start and cleared by the
 * pair's swap count. Without a storage manager the flag stays false and the hint is not shown.
 */
#include "game/screens/PlayHint.h"

#include "_ZantrelSDK_Slim/storage/StorageManager.h"
#include "engine/core/SceneObject.h"
#include "game/flow/GameManager.h"
#include "game/gameplay/eventHandler.h"

void PlayHint::OnStarted() {
    auto* store = ZantrelSDKSlim::Singleton<ZantrelSDKSlim::StorageManager>::Instance();
    m_Pending = store && store->GameLaunchCount() == 1;
}

void PlayHint::OnFrame() {
    const eventHandler* pair = m_Pair.Get();
    auto* game = ZantrelSDKSlim::Singleton<ZantrelSDKSlim::GameManager>::Instance();
    // One-way: nothing in OnFrame sets the flag again, so a level reset does not bring the hint
    // back.
    if (m_Pending && pair && pair->SwapCount() >= k_SwapsToLearn) m_Pending = false;
    // Before the welcome tap the welcome screen says what to do.
    const bool shown = m_Pending && game && !game->m_IsFirstStart;
    // SetActive is called only when the state has to change, not on every frame.
    if (engine::SceneObject* hint = m_Hint.Get(); hint && hint->ActiveSelf() != shown)
        hint->SetActive(shown);
}

void PlayHint::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "m_Pair", m_Pair);
    engine::Field(v, "m_Hint", m_Hint);
}
