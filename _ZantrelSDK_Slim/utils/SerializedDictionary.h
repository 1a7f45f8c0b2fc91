#pragma once
// SerializedDictionary<K, V>: a map that scenes and settings store as two parallel lists,
// `keyData` and `valueData` (the engine's serializers have no map form).
//
//   // The concrete forms are plain subclasses, named for what they hold:
//   class DictionaryPoolTypeListPoolConfig : public SerializedDictionary<ePoolType, PoolConfig> {};
//
//   // In the owner's Visit, like any struct field:
//   engine::Field(v, "m_PoolConfigs", m_PoolConfigs);
//
//   // In content: {"m_PoolConfigs": {"keyData": [1, 2], "valueData": [{...}, {...}]}}
//
// Rules:
// - The map is what code uses (it is a std::map: find, [], iteration in key order). The lists
//   matter only to the serializers: Visit refills them from the map (OnBeforeSerialize), lets
//   the visitor read or write them, then rebuilds the map from them (OnAfterDeserialize). So one
//   Visit serves loading, Instantiate copies and state dumps.
// - Rebuilding clears the map, then sets keyData[i] -> valueData[i] in order: a key that repeats
//   keeps its last value. valueData shorter than keyData is an invalid stored object: the
//   rebuild stops at the first key without a value, with an error line; the pairs before it stay.
// - K must be ordered (enums, ints, strings); K and V must be types the visitor supports
//   (Reflect.h), V may be a struct with its own Visit.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace ZantrelSDKSlim {

template <class K, class V>
class SerializedDictionary : public std::map<K, V> {
public:
    std::vector<K> keyData;
    std::vector<V> valueData;

    /// The lists become the map's pairs, in the map's order.
    void OnBeforeSerialize() {
        keyData.clear();
        valueData.clear();
        for (const auto& [key, value] : *this) {
            keyData.push_back(key);
            valueData.push_back(value);
        }
    }

    /// The map becomes the lists' pairs; false (after an error line) when a key has no value.
    bool OnAfterDeserialize() {
        this->clear();
        for (size_t i = 0; i < keyData.size(); ++i) {
            if (i >= valueData.size()) {
                if (engine::World* world = engine::World::Current())
                    world->GetLog().Error(
                        "SerializedDictionary: " + std::to_string(keyData.size()) + " keys but " +
                        std::to_string(valueData.size()) + " values; the keys from index " +
                        std::to_string(i) + " on are dropped");
                return false;
            }
            (*this)[keyData[i]] = valueData[i];
        }
        return true;
    }

    void Visit(engine::FieldVisitor& v) {
        OnBeforeSerialize();
        engine::Field(v, "keyData", keyData);
        engine::Field(v, "valueData", valueData);
        OnAfterDeserialize();
    }

protected:
    // Only the named concrete forms are meant to be stored.
    SerializedDictionary() = default;
};

}  // namespace ZantrelSDKSlim
