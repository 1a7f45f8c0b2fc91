/*
 * Picks one of two materials by the game manager's theme index and gives it to the renderer once,
 * at creation.
 */
#include "game/gameplay/ThemeHandler.h"

#include "game/config/GameConfig.h"
#include "game/flow/GameManager.h"

void ThemeHandler::OnCreated() {
    engine::MeshRenderer* renderer = m_MyRenderer.Get();
    auto* game = ZantrelSDKSlim::Singleton<ZantrelSDKSlim::GameManager>::Instance();
    const GameConfig* config = GameConfig::Instance();
    if (!renderer || !game || !config) return;

    // The index is read just this once, so a later theme change does not reach an object that
    // already exists.
    const int theme = game->ThemeIndex;
    engine::Material* material = m_IsNextMaterial ? config->GamePlay.ThemeNextColorMaterialAt(theme)
                                                  : config->GamePlay.ThemeActiveMaterialAt(theme);
    // A theme without a material has already been logged; the renderer keeps what it had.
    if (material) renderer->SetSharedMaterial(material);
}

void ThemeHandler::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "m_MyRenderer", m_MyRenderer);
    engine::Field(v, "m_IsNextMaterial", m_IsNextMaterial);
}
