/*
 * Builds the name-to-screen list once, at creation, and gives the manager its way to it.
 * MenuScreenList serves the manager's lookups, while ScreensList is a separate list that only
 * reloadScreensList and HideAllScreens work with. Filling one does not fill the other.
 */
#include "_ZantrelSDK_Slim/menus/MenuScreensRefs.h"

#include "_ZantrelSDK_Slim/menus/MenuManagerBase.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace ZantrelSDKSlim::MenuManagerV1 {

const MenuScreenMap::Entry* MenuScreenMap::FindEntry(std::string_view name) const {
    for (const Entry& e : m_Entries)
        if (e.Name == name) return &e;
    return nullptr;
}

bool MenuScreenMap::TryAdd(std::string name, MenuScreenBase* screen) {
    // The first screen filed under a name keeps it.
    if (ContainsKey(name)) return false;
    m_Entries.push_back({std::move(name), screen});
    return true;
}

MenuScreenBase* MenuScreenMap::Find(std::string_view name) const {
    const Entry* e = FindEntry(name);
    return e ? e->Screen.Get() : nullptr;
}

void MenuScreensRefs::OnCreated() {
    Component::OnCreated();
    // Needs the manager to exist already. Without one the list below is still built, but no
    // manager points to it.
    if (MenuManagerBase* menus = MenuManagerBase::Instance()) menus->MenuScreensRefs = this;
    for (MenuScreenBase* screen : GetSceneObject()->GetComponentsInChildren<MenuScreenBase>(true)) {
        AddScreen(std::string(screen->ClassName()), screen);
        // Checked for a duplicate too, even though AddScreen has just left it out.
        if (screen->GetSceneObject()->ActiveSelf())
            GetWorld().GetLog().Error(screen->GetSceneObject()->Name() +
                                      " Screen is Opened. Is this correct?");
    }
}

void MenuScreensRefs::AddScreen(const std::string& i_Name, MenuScreenBase* i_MenuScreenBase) {
    if (MenuScreenList.TryAdd(i_Name, i_MenuScreenBase)) return;
    GetWorld().GetLog().Error(
        "Menu Screen already in the game. Plese remove duplicates. Menu Name - '" +
        i_MenuScreenBase->GetSceneObject()->Name() + "' (" + i_Name + ")");
}

void MenuScreensRefs::HideAllScreens() {
    // Does nothing while ScreensList is empty, however many screens are registered.
    for (const auto& screen : ScreensList)
        if (screen) screen->GetSceneObject()->SetActive(false);
}

void MenuScreensRefs::reloadScreensList() {
    ScreensList.clear();
    // A child without a screen keeps its place as a none entry.
    for (engine::Transform* child : GetTransform()->Children())
        ScreensList.emplace_back(child->GetSceneObject()->GetComponent<MenuScreenBase>());
}

// MenuScreenList is not visited, since OnCreated rebuilds it from the scene.
void MenuScreensRefs::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "ScreensList", ScreensList);
    engine::Field(v, "m_Screen", m_Screen);
}

}  // namespace ZantrelSDKSlim::MenuManagerV1
