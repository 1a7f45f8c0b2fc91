#pragma once
// Settings assets of which the build carries one copy, reached as SingletonAsset<T>::Instance().
//
// - The first access takes the T the world already holds (assets that a scene references are
//   loaded with it), else asks the content loader for every resource of type T.
// - Found once, the asset stays for the life of its world. Not found, every access looks again
//   and logs the error again.
// - Main thread only.

#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

template <class T>
class SingletonAsset : public engine::Asset {
public:
    static T* Instance();

private:
    static inline engine::Ref<T> s_Instance;
};

template <class T>
T* SingletonAsset<T>::Instance() {
    if (T* instance = s_Instance.Get()) return instance;
    engine::World* world = engine::World::Current();
    if (!world) return nullptr;

    std::vector<T*> found = world->FindAssetsOfType<T>();
    if (found.empty()) found = world->LoadResources<T>();
    if (found.empty()) {
        world->GetLog().Error("[SingletonAsset] Something is wrong. Can't find the object - " +
                              std::string(T::kTypeName) +
                              ". Make sure it's on the Resources folder.");
        return nullptr;
    }
    if (found.front() && !found.front()->IsDestroyed()) s_Instance = found.front();
    if (found.size() > 1)
        world->GetLog().Error("[SingletonAsset] You have more than 1 object of type - " +
                              std::string(T::kTypeName) + ". Choosing first.");
    return s_Instance.Get();
}
