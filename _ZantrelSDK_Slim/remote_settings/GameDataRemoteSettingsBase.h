#pragma once
// GameDataRemoteSettingsBase: game settings that a remote JSON text can overwrite. A subclass
// lists its fields in Visit and loads its own defaults in LoadFromGameConfiguration.
//
// Rules:
// - The JSON form is the engine's field serializer's: one member per field, named as the field;
//   members the text leaves out keep their values, members the type does not have are ignored.
// - SetJson never throws: text that does not parse, or a member of the wrong kind, is the error
//   line "GameDataRemoteSettingsBase-SetJson-JsonString error: <why>", and the object stays as
//   far as it was filled.
// - Nothing in this game derives from it yet.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Reflect.h"

namespace ZantrelSDKSlim {

class GameDataRemoteSettingsBase {
public:
    /// Nothing sets or calls it.
    std::function<void()> OnValueChangedEditorCallback;

    virtual ~GameDataRemoteSettingsBase() = default;

    virtual void LoadFromGameConfiguration() = 0;
    /// LoadFromGameConfiguration, then SetJson when a text is given; the callback is not kept.
    void Init(const std::optional<std::string>& i_JsonString,
              const std::function<void()>& i_OnValueChangedCallback = {});
    virtual void SetJson(const std::string& i_JsonString);

    /// This object as indented JSON; writing it is SetJson.
    std::string SettingsJsonParsedPretty();
    void SetSettingsJsonParsedPretty(const std::string& i_Json) { SetJson(i_Json); }
    /// This object as compact JSON.
    std::string SettingsJsonParsedNonPretty();
    void OnValueChangedEditor() {}

    /// The fields that the JSON text holds.
    virtual void Visit(engine::FieldVisitor& v) = 0;
};

}  // namespace ZantrelSDKSlim
