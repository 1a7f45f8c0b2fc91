/*
 * Forwards typed reads and writes to the current world's preference store. Reads call Store
 * directly and fall back to the caller's default without logging, while writes go through
 * StoreForWrite, which reports a missing store. No store pointer is kept between calls, so a
 * change of world or service takes effect on the next call.
 */
#include "_ZantrelSDK_Slim/storage/Prefs.h"

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"

namespace ZantrelSDKSlim::Prefs {

namespace {

engine::PrefStore* StoreForWrite(std::string_view operation, std::string_view key) {
    if (engine::PrefStore* store = Store()) return store;
    // The log belongs to the world, so with no world the write is skipped without an error line.
    if (engine::World* world = engine::World::Current())
        world->GetLog().Error("Prefs: no preference store, " + std::string(operation) + " \"" +
                              std::string(key) + "\" skipped");
    return nullptr;
}

}  // namespace

engine::PrefStore* Store() {
    engine::World* world = engine::World::Current();
    return world ? world->Services().Get<engine::PrefStore>() : nullptr;
}

std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) {
    engine::PrefStore* store = Store();
    return store ? store->GetInt(key, defaultValue) : defaultValue;
}

float GetFloat(std::string_view key, float defaultValue) {
    engine::PrefStore* store = Store();
    return store ? store->GetFloat(key, defaultValue) : defaultValue;
}

std::string GetString(std::string_view key, std::string_view defaultValue) {
    engine::PrefStore* store = Store();
    // Both branches yield an owning string, so the result does not depend on the lifetime of the
    // defaultValue view.
    return store ? store->GetString(key, defaultValue) : std::string(defaultValue);
}

bool HasKey(std::string_view key) {
    engine::PrefStore* store = Store();
    return store && store->HasKey(key);
}

void SetInt(std::string_view key, std::int32_t value) {
    if (engine::PrefStore* store = StoreForWrite("SetInt", key)) store->SetInt(key, value);
}

void SetFloat(std::string_view key, float value) {
    if (engine::PrefStore* store = StoreForWrite("SetFloat", key)) store->SetFloat(key, value);
}

void SetString(std::string_view key, std::string_view value) {
    if (engine::PrefStore* store = StoreForWrite("SetString", key)) store->SetString(key, value);
}

void AddInt(std::string_view key, std::int32_t delta) {
    // Passes the delta on rather than reading, adding and writing here, which could overwrite
    // another instance's count.
    if (engine::PrefStore* store = StoreForWrite("AddInt", key)) store->AddInt(key, delta);
}

void DeleteKey(std::string_view key) {
    if (engine::PrefStore* store = StoreForWrite("DeleteKey", key)) store->DeleteKey(key);
}

void DeleteAll() {
    // The "*" only fills the key's place in the error line; it is not a pattern given to the
    // store.
    if (engine::PrefStore* store = StoreForWrite("DeleteAll", "*")) store->DeleteAll();
}

}  // namespace ZantrelSDKSlim::Prefs
