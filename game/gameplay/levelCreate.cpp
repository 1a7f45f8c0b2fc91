/*
 * Adds this template's capsules to a shared running total, so several templates in one level sum
 * up; without a game manager nothing is counted.
 */
#include "game/gameplay/levelCreate.h"

#include "game/flow/GameManager.h"

void levelCreate::OnStarted() {
    if (auto* game = ZantrelSDKSlim::Singleton<ZantrelSDKSlim::GameManager>::Instance())
        game->CapsuleCount += Count;
}

void levelCreate::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "Count", Count);
    engine::Field(v, "mesh", mesh);
    engine::Field(v, "m_CapsulePos", m_CapsulePos);
}
