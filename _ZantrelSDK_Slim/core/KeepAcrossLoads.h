#pragma once
// KeepAcrossLoads: keeps a hand-placed scene object alive across scene loads without letting a
// reload of its scene duplicate it.
//
// An object is known by its name and its index among its parent's children ("Lights_2"). When
// the scene is loaded again, the reloaded copy finds its key taken and destroys itself. The keys
// are forgotten when the application quits.
//
// Keeping an object takes it out of its parent and shifts the index of each later sibling, so
// the first of a family of siblings to be created names every sibling that carries this
// component before anything moves: each key is the index the object had as authored.

#include <set>
#include <string>

#include "engine/core/Component.h"

namespace ZantrelSDKSlim {

class KeepAcrossLoads : public engine::Component {
    DW_COMPONENT(KeepAcrossLoads, "ZantrelSDKSlim.KeepAcrossLoads")

public:
    /// Keys of the objects already kept alive.
    static inline std::set<std::string> PersistentObjects;

    void OnCreated() override;
    void OnApplicationQuit() override;

private:
    /// Gives every not yet named KeepAcrossLoads among this object's siblings (itself included)
    /// its key from the siblings' present order.
    void NameSiblings();

    std::string m_Key;
};

}  // namespace ZantrelSDKSlim
