#pragma once
// SerializedDictionary<K, V>: a map that the engine's field visitors can store, as two parallel
// lists `keyData` and `valueData`.
//
// Rules:
// - The map keeps its entries in insertion order; setting an existing key keeps its place. That
//   order is the enumeration order and the order the lists are written in.
// - Visit is the serializer's pass: before the fields are visited the lists are refilled from the
//   map (OnBeforeSerialize); after, the map is rebuilt from the lists (OnAfterDeserialize), so one
//   Visit serves loading, copying and dumps alike.
// - Restoring sets map[keyData[i]] = valueData[i] in list order, so a repeated key keeps its last
//   value. `valueData` shorter than `keyData` is an invalid stored object: restoring stops at the
//   first key without a value and logs an error.
// - The class is a base: each concrete form derives from it with its key and value types.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace ZantrelSDKSlim {

template <class K, class V>
class SerializedDictionary {
public:
    using Entry = std::pair<K, V>;

    std::vector<K> keyData;
    std::vector<V> valueData;

    size_t Count() const { return m_Entries.size(); }
    bool Empty() const { return m_Entries.empty(); }
    bool ContainsKey(const K& key) const { return Find(key) != nullptr; }

    /// The value stored for `key`, or nullptr.
    V* Find(const K& key) {
        for (Entry& e : m_Entries)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    const V* Find(const K& key) const {
        for (const Entry& e : m_Entries)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    /// The value for `key`, added with a default value when absent.
    V& operator[](const K& key) {
        if (V* v = Find(key)) return *v;
        m_Entries.emplace_back(key, V{});
        return m_Entries.back().second;
    }
    void Set(const K& key, V value) { (*this)[key] = std::move(value); }
    bool Remove(const K& key) {
        auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                               [&](const Entry& e) { return e.first == key; });
        if (it == m_Entries.end()) return false;
        m_Entries.erase(it);
        return true;
    }
    void Clear() { m_Entries.clear(); }

    auto begin() { return m_Entries.begin(); }
    auto end() { return m_Entries.end(); }
    auto begin() const { return m_Entries.begin(); }
    auto end() const { return m_Entries.end(); }

    /// Writes the map into the two lists, in enumeration order.
    void OnBeforeSerialize() {
        keyData.clear();
        valueData.clear();
        for (const Entry& e : m_Entries) {
            keyData.push_back(e.first);
            valueData.push_back(e.second);
        }
    }

    /// Rebuilds the map from the two lists. False (with an error line) when a key has no value.
    bool OnAfterDeserialize() {
        m_Entries.clear();
        for (size_t i = 0; i < keyData.size(); ++i) {
            if (i >= valueData.size()) {
                if (engine::World* world = engine::World::Current())
                    world->GetLog().Error(
                        "SerializedDictionary: keyData has " + std::to_string(keyData.size()) +
                        " entries but valueData only " + std::to_string(valueData.size()) +
                        "; restoring stopped at key " + std::to_string(i));
                return false;
            }
            Set(keyData[i], valueData[i]);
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
    SerializedDictionary() = default;
    ~SerializedDictionary() = default;
    SerializedDictionary(const SerializedDictionary&) = default;
    SerializedDictionary& operator=(const SerializedDictionary&) = default;

private:
    std::vector<Entry> m_Entries;
};

}  // namespace ZantrelSDKSlim
