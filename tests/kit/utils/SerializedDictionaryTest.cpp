/*
 * Tests a dictionary that remembers insertion order and is stored as two parallel lists, keyData
 * and valueData. Write and Read send it through the JSON field writer and reader under the name
 * "Map". OnBeforeSerialize fills the lists from the map and OnAfterDeserialize rebuilds the map
 * from the lists; some tests call these directly. A capturing log sink shows whether restoring
 * reported an error.
 */
#include "_ZantrelSDK_Slim/utils/SerializedDictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/JsonFields.h"

namespace {

enum class eKey { A = 0, B = 1, C = 2 };

struct Holder {
    int Amount = 0;
    void Visit(engine::FieldVisitor& v) { engine::Field(v, "Amount", Amount); }
};

class KeyToHolder final : public ZantrelSDKSlim::SerializedDictionary<eKey, Holder> {};
class KeyToInt final : public ZantrelSDKSlim::SerializedDictionary<eKey, int> {};

template <class D>
nlohmann::json Write(D& dict) {
    engine::JsonFieldWriter writer([](engine::SceneObject*) { return std::nullopt; }, false);
    engine::Field(writer, "Map", dict);
    return writer.Take();
}

template <class D>
std::string Read(D& dict, const nlohmann::json& fields) {
    engine::JsonFieldReader reader(fields, {}, "test");
    engine::Field(reader, "Map", dict);
    // Runs before Error() is read, so that a complaint about leftover fields can reach the result.
    // An empty result means the read succeeded.
    reader.CheckUnknownFields();
    return reader.Error().value_or("");
}

class SerializedDictionaryTest : public ::testing::Test {
protected:
    // Both members are initialised before this body runs, although they are declared below it, so
    // the sink already exists when it is added.
    SerializedDictionaryTest() { m_World.GetLog().AddSink(m_Sink); }
    engine::World m_World;
    std::shared_ptr<engine::CaptureSink> m_Sink = std::make_shared<engine::CaptureSink>();
};

// Writing and reading back keeps the entries and their insertion order, struct values included.
TEST_F(SerializedDictionaryTest, RoundTripKeepsEntriesInInsertionOrder) {
    KeyToHolder dict;
    dict[eKey::C].Amount = 3;
    dict[eKey::A].Amount = 1;
    dict[eKey::C].Amount = 30;  // an update keeps the entry's place

    nlohmann::json written = Write(dict);
    // Keys are stored as their enum numbers: C went in first, giving 2, then A, giving 0. Sorting
    // by key would give 0, 2 instead.
    EXPECT_EQ(written["Map"]["keyData"], nlohmann::json({2, 0}));
    EXPECT_EQ(written["Map"]["valueData"][0]["Amount"], 30);

    KeyToHolder restored;
    ASSERT_EQ(Read(restored, written), "");
    // Stops the test if entries are missing, because the iterator steps below need two of them.
    ASSERT_EQ(restored.Count(), 2u);
    auto it = restored.begin();
    EXPECT_EQ(it->first, eKey::C);
    EXPECT_EQ(it->second.Amount, 30);
    ++it;
    EXPECT_EQ(it->first, eKey::A);
    EXPECT_EQ(it->second.Amount, 1);
    EXPECT_EQ(m_Sink->Count(engine::LogLevel::Error), 0);
}

// A key stored twice keeps its last value; the stored lists are rewritten from the map.
TEST_F(SerializedDictionaryTest, RepeatedKeyKeepsLastValue) {
    KeyToInt dict;
    // Key 1 is eKey::B, so the pairs are B with 1 and then B with 2; the second overwrites the
    // first.
    ASSERT_EQ(Read(dict, {{"Map", {{"keyData", {1, 1}}, {"valueData", {1, 2}}}}}), "");
    ASSERT_EQ(dict.Count(), 1u);
    EXPECT_EQ(*dict.Find(eKey::B), 2);

    dict.OnBeforeSerialize();
    EXPECT_EQ(dict.keyData, std::vector<eKey>{eKey::B});
    EXPECT_EQ(dict.valueData, std::vector<int>{2});
}

// Fewer values than keys: the pairs before the first missing value are restored, then an error.
TEST_F(SerializedDictionaryTest, MissingValueStopsRestoringWithAnError) {
    KeyToInt dict;
    dict.keyData = {eKey::A, eKey::B, eKey::C};
    // A pairs with 7, then B at index 1 finds no value and restoring stops. C is not tried, which
    // is why one error is logged and not two.
    dict.valueData = {7};
    EXPECT_FALSE(dict.OnAfterDeserialize());
    ASSERT_EQ(dict.Count(), 1u);
    EXPECT_EQ(*dict.Find(eKey::A), 7);
    EXPECT_FALSE(dict.ContainsKey(eKey::B));
    EXPECT_EQ(m_Sink->Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(m_Sink->Contains("SerializedDictionary"));
}

}  // namespace
