/*
 * Moves a settings object to and from JSON text through one route, the subclass's Visit: a reader
 * passed to it fills the fields, a writer passed to it collects them. Init layers two sources, and
 * the game's own values must load first because the text may name only some of the fields.
 */
#include "_ZantrelSDK_Slim/remote_settings/GameDataRemoteSettingsBase.h"

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/scene/JsonFields.h"

namespace ZantrelSDKSlim {

namespace {

nlohmann::json Written(GameDataRemoteSettingsBase& settings) {
    engine::JsonFieldWriter writer([](engine::SceneObject*) { return std::nullopt; }, false);
    settings.Visit(writer);
    return writer.Take();
}

}  // namespace

void GameDataRemoteSettingsBase::Init(const std::optional<std::string>& i_JsonString,
                                      const std::function<void()>& /*i_OnValueChangedCallback*/) {
    LoadFromGameConfiguration();
    if (i_JsonString) SetJson(*i_JsonString);
}

void GameDataRemoteSettingsBase::SetJson(const std::string& i_JsonString) {
    std::string error;
    // Parse exceptions and the reader's own error end in the same string, so one log line serves
    // both; an empty string means success.
    try {
        const nlohmann::json fields = nlohmann::json::parse(i_JsonString);
        engine::JsonFieldReader reader(fields, {}, "remote settings");
        Visit(reader);
        if (reader.Error()) error = *reader.Error();
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error.empty()) return;
    if (engine::World* world = engine::World::Current())
        world->GetLog().Error(std::string("GameDataRemoteSettingsBase-") + "SetJson" +
                              "-JsonString error: " + error);
}

std::string GameDataRemoteSettingsBase::SettingsJsonParsedPretty() {
    return Written(*this).dump(4);
}

std::string GameDataRemoteSettingsBase::SettingsJsonParsedNonPretty() {
    return Written(*this).dump();
}

}  // namespace ZantrelSDKSlim
