#pragma once
// MenuScreensRefs: the registry of screens, on the parent object of all of them. When created it
// hands itself to the menu manager and files every screen on its object or below it (active or
// not) under the screen's class name. Its execution order puts its creation after the manager's.
//
// - One screen per class: a second screen of a class already filed is left out with an error.
// - Screens are expected to start hidden; one found active is filed anyway, with an error.

#include <string>
#include <string_view>
#include <vector>

#include "_ZantrelSDK_Slim/core/ExecutionOrder.h"
#include "_ZantrelSDK_Slim/menus/MenuScreenBase.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace ZantrelSDKSlim::MenuManagerV1 {

/// Screens by name, iterated in the order they were added.
class MenuScreenMap {
public:
    struct Entry {
        std::string Name;
        engine::Ref<MenuScreenBase> Screen;
    };

    bool ContainsKey(std::string_view name) const { return FindEntry(name) != nullptr; }
    /// Adds the entry; false, changing nothing, when the name is taken.
    bool TryAdd(std::string name, MenuScreenBase* screen);
    /// The screen filed under `name`, or nullptr (also when it has been destroyed).
    MenuScreenBase* Find(std::string_view name) const;
    void Clear() { m_Entries.clear(); }
    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    std::vector<Entry>::const_iterator begin() const { return m_Entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_Entries.end(); }

private:
    const Entry* FindEntry(std::string_view name) const;
    std::vector<Entry> m_Entries;
};

class MenuScreensRefs : public engine::Component {
    DW_COMPONENT(MenuScreensRefs, "ZantrelSDKSlim.MenuManagerV1.MenuScreensRefs")
    DW_EXECUTION_ORDER(eExecutionOrder::MenuScreenRef)

public:
    /// Screens of the direct children, filled by reloadScreensList.
    std::vector<engine::Ref<MenuScreenBase>> ScreensList;
    /// Not read by any operation.
    engine::Ref<MenuScreenBase> m_Screen;
    /// Class name -> screen.
    MenuScreenMap MenuScreenList;

    void OnCreated() override;

    void AddScreen(const std::string& i_Name, MenuScreenBase* i_MenuScreenBase);
    /// Hides every screen of ScreensList directly: no close chain, nothing recorded.
    void HideAllScreens();
    /// ScreensList <- the screen of each direct child, in order; a child without one adds none.
    void reloadScreensList();

    void Visit(engine::FieldVisitor& v) override;
};

}  // namespace ZantrelSDKSlim::MenuManagerV1
