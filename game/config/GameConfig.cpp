/*
 * Gives the tuning groups their index lookups, their field visits and their load-time check. The
 * lookups share EntryAt, which logs a bad index and returns null, and each caller turns that null
 * into its own fallback, so a short list costs an error line and not a bad read. ShortLists
 * compares list sizes with the counts the gameplay needs, and OnLoaded logs what it finds. The
 * change event lives outside any asset instance, so raising it needs no GameConfig object.
 */
#include "game/config/GameConfig.h"

#include <charconv>
#include <cstddef>

#include "engine/core/World.h"

namespace {

void LogError(const std::string& text) {
    // With no current world there is no log to write to, so the text is dropped and the caller
    // still gets its fallback.
    if (engine::World* world = engine::World::Current()) world->GetLog().Error(text);
}

// The element at `index`, or null after an error line naming the list.
template <class T>
const T* EntryAt(const std::vector<T>& list, int index, const char* listName) {
    // The sign is tested before the cast, since a negative int turns into a huge size_t. For a
    // list of 3, index 2 passes while 3 and -1 are logged. The pointer leads into the vector
    // itself, so it must not be kept across a change of the list.
    if (index >= 0 && static_cast<size_t>(index) < list.size()) return &list[index];
    LogError("GameConfig: " + std::string(listName) + " has no entry " + std::to_string(index) +
             " (it holds " + std::to_string(list.size()) + ")");
    return nullptr;
}

std::string ShortestDecimal(float value) {
    char buffer[32];
    // Without a precision argument to_chars writes the fewest digits that read back as the same
    // float: 326.0f gives "326" and 0.5f gives "0.5". It adds no terminating zero, so the string's
    // end comes from result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

}  // namespace

bool DebugVariablesEditor::DebugMode() const {
#ifndef NDEBUG
    // Builds that define NDEBUG ignore the stored flag, whatever the asset holds.
    return m_DebugMode;
#else
    return false;
#endif
}

void DebugVariablesEditor::Visit(engine::FieldVisitor& v) {
    engine::Field(v, "GodMode", GodMode);
    engine::Field(v, "m_DebugMode", m_DebugMode);
}

engine::Color GamePlayVariablesEditor::ThemeActiveColorAt(int i_Theme) const {
    const engine::Color* c = EntryAt(ThemeActiveColor, i_Theme, "GamePlay.ThemeActiveColor");
    return c ? *c : engine::Color::White();
}

engine::Color GamePlayVariablesEditor::ThemeNextColorAt(int i_Theme) const {
    const engine::Color* c = EntryAt(ThemeNextColor, i_Theme, "GamePlay.ThemeNextColor");
    return c ? *c : engine::Color::White();
}

engine::Material* GamePlayVariablesEditor::ThemeActiveMaterialAt(int i_Theme) const {
    auto* m = EntryAt(ThemeActiveMaterial, i_Theme, "GamePlay.ThemeActiveMaterial");
    // Null has two causes here: a missing entry, already logged by EntryAt, and an entry whose
    // reference yields nothing, which passes without a line from this function.
    return m ? m->Get() : nullptr;
}

engine::Material* GamePlayVariablesEditor::ThemeNextColorMaterialAt(int i_Theme) const {
    auto* m = EntryAt(ThemeNextColorMaterial, i_Theme, "GamePlay.ThemeNextColorMaterial");
    return m ? m->Get() : nullptr;
}

void GamePlayVariablesEditor::Visit(engine::FieldVisitor& v) {
    engine::Field(v, "RotateSpeed", RotateSpeed);
    engine::Field(v, "BirdMovementRandomStartSpeed", BirdMovementRandomStartSpeed);
    engine::Field(v, "BirdMovementRandomEndSpeed", BirdMovementRandomEndSpeed);
    engine::Field(v, "DiscDistance", DiscDistance);
    engine::Field(v, "ScreenTransitionDuration", ScreenTransitionDuration);
    engine::Field(v, "FeverItemRotationSpeed", FeverItemRotationSpeed);
    engine::Field(v, "FeverModeDuration", FeverModeDuration);
    engine::Field(v, "ThemeActiveColor", ThemeActiveColor);
    engine::Field(v, "ThemeNextColor", ThemeNextColor);
    engine::Field(v, "ThemeActiveMaterial", ThemeActiveMaterial);
    engine::Field(v, "ThemeNextColorMaterial", ThemeNextColorMaterial);
}

void LevelsVariablesEditor::LevelsVariableEditor::Visit(engine::FieldVisitor& v) {
    engine::Field(v, "LevelGO", LevelGO);
}

// Tells two failures apart in the log: an index outside the list, reported by EntryAt, and an
// entry that exists but has no template, reported here. Either way the caller gets null.
engine::Template* LevelsVariablesEditor::LevelAt(int i_Entry) const {
    const LevelsVariableEditor* entry = EntryAt(LevelList, i_Entry, "Levels.LevelList");
    if (!entry) return nullptr;
    engine::Template* level = entry->LevelGO.Get();
    if (!level)
        LogError("GameConfig: Levels.LevelList entry " + std::to_string(i_Entry) +
                 " has no LevelGO");
    return level;
}

void LevelsVariablesEditor::Visit(engine::FieldVisitor& v) {
    engine::Field(v, "LevelList", LevelList);
}

void CameraVariablesEditor::CameraVariableEditor::Visit(engine::FieldVisitor& v) {
    engine::Field(v, "pos", pos);
    engine::Field(v, "rot", rot);
}

CameraVariablesEditor::CameraVariableEditor CameraVariablesEditor::PresetAt(int i_Index) const {
    const CameraVariableEditor* preset =
        EntryAt(m_CameraVariablesEditor, i_Index, "Camera.m_CameraVariablesEditor");
    // Returns a copy, so the caller's preset stays as it was when the list is replaced later.
    return preset ? *preset : CameraVariableEditor{};
}

void CameraVariablesEditor::Visit(engine::FieldVisitor& v) {
    engine::Field(v, "m_CameraVariablesEditor", m_CameraVariablesEditor);
}

std::string ResolutionsData::ResolutionData::NameLabel() const {
    // For example, 1170 by 2532 at 326 gives "1170, 2532, 326".
    return std::to_string(Width) + ", " + std::to_string(Height) + ", " + ShortestDecimal(DPI);
}

std::string ResolutionsData::ResolutionData::ToString() const {
    return Name + " " + NameLabel();
}

void ResolutionsData::ResolutionData::Visit(engine::FieldVisitor& v) {
    engine::Field(v, "Name", Name);
    engine::Field(v, "Width", Width);
    engine::Field(v, "Height", Height);
    engine::Field(v, "DPI", DPI);
}

const ResolutionsData::ResolutionData* ResolutionsData::GetResolutionData(int i_Width,
                                                                          int i_Height) const {
    // An entry of 1170 by 2532 answers a query for 2532 by 1170 too. Where several entries fit,
    // list order decides. The result points into m_ResolutionDatas and holds only while that list
    // is unchanged.
    for (const ResolutionData& data : m_ResolutionDatas)
        if ((data.Width == i_Width && data.Height == i_Height) ||
            (data.Width == i_Height && data.Height == i_Width))
            return &data;
    return nullptr;
}

void ResolutionsData::Visit(engine::FieldVisitor& v) {
    engine::Field(v, "m_ResolutionDatas", m_ResolutionDatas);
    engine::Field(v, "IsDebugEnabled", IsDebugEnabled);
}

void GameConfig::Visit(engine::FieldVisitor& v) {
    // The base class visits its own fields first, then each group nests its fields under the
    // group's name.
    SingletonAsset<GameConfig>::Visit(v);
    engine::Field(v, "Debug", Debug);
    engine::Field(v, "Input", Input);
    engine::Field(v, "GamePlay", GamePlay);
    engine::Field(v, "Levels", Levels);
    engine::Field(v, "HUD", HUD);
    engine::Field(v, "Player", Player);
    engine::Field(v, "Camera", Camera);
    engine::Field(v, "ResolutionsData", ResolutionsData);
}

std::vector<std::string> GameConfig::ShortLists() const {
    std::vector<std::string> out;
    // With 12 levels the text reads "Levels.LevelList holds 12 level templates, at least 14 are
    // needed". Longer lists pass.
    auto check = [&](const char* name, size_t have, int need, const char* what) {
        if (have < static_cast<size_t>(need))
            out.push_back(std::string(name) + " holds " + std::to_string(have) + " " + what +
                          ", at least " + std::to_string(need) + " are needed");
    };
    // Only sizes are compared: an entry with an empty LevelGO counts as present here and is first
    // reported by LevelAt.
    check("Levels.LevelList", Levels.LevelList.size(), k_LevelCount, "level templates");
    check("Camera.m_CameraVariablesEditor", Camera.m_CameraVariablesEditor.size(),
          k_CameraPresetCount, "camera presets");
    check("GamePlay.ThemeActiveColor", GamePlay.ThemeActiveColor.size(), k_ThemeCount,
          "theme colours");
    check("GamePlay.ThemeNextColor", GamePlay.ThemeNextColor.size(), k_ThemeCount, "theme colours");
    check("GamePlay.ThemeActiveMaterial", GamePlay.ThemeActiveMaterial.size(), k_ThemeCount,
          "theme materials");
    check("GamePlay.ThemeNextColorMaterial", GamePlay.ThemeNextColorMaterial.size(), k_ThemeCount,
          "theme materials");
    return out;
}

namespace {
engine::Event<>& TuningChangedList() {
    // Built on the first call, so a listener can subscribe before any config is loaded, and shared
    // by the whole process.
    static engine::Event<> event;
    return event;
}
}  // namespace

ZantrelSDKSlim::EventAccess<> GameConfig::OnTuningChanged() {
    return ZantrelSDKSlim::EventAccess<>(TuningChangedList());
}

void GameConfig::TuningChanged() {
    TuningChangedList().Raise();
}

void GameConfig::OnLoaded() {
    SingletonAsset<GameConfig>::OnLoaded();
    const std::string where = Path().empty() ? std::string("GameConfig") : Path();
    // Problems are only logged and loading carries on; the lookups by index then cover the missing
    // entries with their fallbacks.
    for (const std::string& problem : ShortLists())
        LogError("GameConfig: '" + where + "': " + problem);
}
