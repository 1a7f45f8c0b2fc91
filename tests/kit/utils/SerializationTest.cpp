// Deep copies through XML text.

#include <gtest/gtest.h>

#include "_ZantrelSDK_Slim/utils/ObjectExtensions.h"
#include "tests/kit/KitTestSupport.h"

namespace kit_test {
namespace {

using ZantrelSDKSlim::ObjectExtensions;

class SerializationTest : public KitFixture {};

struct Inner {
    std::vector<float> Weights;
    engine::Color Tint{1, 0.5f, 0.25f, 1};
    void Visit(engine::FieldVisitor& v) {
        engine::Field(v, "Weights", Weights);
        engine::Field(v, "Tint", Tint);
    }
};

struct Settings {
    bool On = false;
    int64_t Big = 0;
    double Ratio = 0;
    std::string Text;
    std::vector<std::string> Names;
    std::vector<Inner> Parts;
    engine::Ref<engine::SceneObject> Target;
    // Each name becomes an XML element, and reading expects the elements in this order: a document
    // that starts with Big is rejected while looking for On.
    void Visit(engine::FieldVisitor& v) {
        engine::Field(v, "On", On);
        engine::Field(v, "Big", Big);
        engine::Field(v, "Ratio", Ratio);
        engine::Field(v, "Text", Text);
        engine::Field(v, "Names", Names);
        engine::Field(v, "Parts", Parts);
        engine::Field(v, "Target", Target);
    }
};

TEST_F(SerializationTest, CloneIsADeepCopyWithExactValues) {
    engine::SceneObject* target = m_World.CreateObject("target");
    Settings original;
    original.On = true;
    // This is -(2^53 + 1), which a double cannot hold; passing the number through one would change
    // its last digit.
    original.Big = -9007199254740993;
    original.Ratio = 0.1;
    // Blanks at the ends, markup characters and a CR LF are easily lost in XML: a conforming
    // parser reads a raw CR LF as a plain LF.
    original.Text = "  <a & \"b\">\r\n\t'c'  ";
    // An empty name and a blank one must both survive as entries of their own, or the list would
    // shrink.
    original.Names = {"", " ", "x"};
    // The second part has no weights and keeps the default tint, which covers an empty list inside
    // a list.
    original.Parts = {{{0.1f, 1e-30f, -3.0f}, {0.2f, 0.3f, 0.4f, 0.5f}}, {}};
    original.Target = target;

    std::unique_ptr<Settings> copy = ObjectExtensions::Clone(&original);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->On);
    EXPECT_EQ(copy->Big, original.Big);
    EXPECT_EQ(copy->Ratio, 0.1);
    EXPECT_EQ(copy->Text, original.Text);
    EXPECT_EQ(copy->Names, original.Names);
    ASSERT_EQ(copy->Parts.size(), 2u);
    EXPECT_EQ(copy->Parts[0].Weights, original.Parts[0].Weights);
    EXPECT_EQ(copy->Parts[0].Tint, original.Parts[0].Tint);
    EXPECT_TRUE(copy->Parts[1].Weights.empty());
    EXPECT_EQ(copy->Target, original.Target);  // the same object, not a copy of it

    // Changing the copy and then looking at the original shows that the two share no list storage.
    copy->Parts[0].Weights.push_back(9);
    copy->Names[2] = "changed";
    EXPECT_EQ(original.Parts[0].Weights.size(), 3u);
    EXPECT_EQ(original.Names[2], "x");

    // The type is spelled out because nullptr gives the template nothing to deduce from. A null
    // source gives a null copy.
    EXPECT_EQ(ObjectExtensions::Clone<Settings>(nullptr), nullptr);
}

TEST_F(SerializationTest, XmlThatDoesNotFitIsAnError) {
    Settings s;
    std::string error;
    EXPECT_FALSE(engine::ReadXml("<object><On>maybe</On></object>", s, error));
    EXPECT_EQ(error, "XML field 'On': not a bool");
    EXPECT_FALSE(engine::ReadXml("<object><Big>1</Big></object>", s, error));
    EXPECT_EQ(error, "XML field 'On': found <Big>");
    // The root element is never closed; just the failure is checked here, not the wording.
    EXPECT_FALSE(engine::ReadXml("<object>", s, error));
}

TEST(ObjectExtensions, TypeTestsLookAtTheDynamicType) {
    // The virtual destructor makes Base polymorphic, which a runtime type test through a Base
    // pointer needs.
    struct Base {
        virtual ~Base() = default;
    };
    struct Derived : Base {};
    Derived d;
    Base* asBase = &d;
    Base plain;
    EXPECT_TRUE(ObjectExtensions::IsA<Derived>(asBase));
    EXPECT_FALSE(ObjectExtensions::IsA<Derived>(&plain));
    EXPECT_TRUE(ObjectExtensions::IsNotA<Derived>(&plain));
    // A null pointer is of no type, so IsA answers false. The cast supplies the static type for
    // deduction.
    EXPECT_FALSE(ObjectExtensions::IsA<Derived>(static_cast<Base*>(nullptr)));
    EXPECT_EQ(ObjectExtensions::As<Derived>(asBase), &d);
    EXPECT_EQ(ObjectExtensions::As<Derived>(&plain), nullptr);
    EXPECT_TRUE(ObjectExtensions::HasValue(&plain));
    EXPECT_FALSE(ObjectExtensions::HasValue(static_cast<Base*>(nullptr)));
}

}  // namespace
}  // namespace kit_test
