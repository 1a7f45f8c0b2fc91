/*
 * Looks for values on one object that load but cannot work, and adds a line for each. The
 * transform, layer, mesh and body are read directly; two visitors then go through component
 * fields, one picking collider sizes by field name, the other listing numbers that are not finite.
 * Both build on a base that ignores every field, so each overrides just the kinds it looks at.
 * Nothing stops at the first problem, so a collider radius of NaN gives two lines, one from each
 * visitor.
 */
#include "app/validate/ValueChecks.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "app/validate/Report.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"

namespace {

/// Layers an object may be on.
constexpr int kLayerCount = 32;

/// A visitor that reads nothing: the finders below read the fields they look at.
class FieldReader : public engine::FieldVisitor {
public:
    void Value(std::string_view, bool&) override {}
    void Value(std::string_view, int&) override {}
    void Value(std::string_view, int64_t&) override {}
    void Value(std::string_view, float&) override {}
    void Value(std::string_view, double&) override {}
    void Value(std::string_view, std::string&) override {}
    void Value(std::string_view, engine::Vec2&) override {}
    void Value(std::string_view, engine::Vec3&) override {}
    void Value(std::string_view, engine::Vec4&) override {}
    void Value(std::string_view, engine::Quat&) override {}
    void Value(std::string_view, engine::Color&) override {}
    void Reference(std::string_view, engine::Handle&, const engine::RefType&) override {}
    size_t BeginList(std::string_view, size_t size) override { return size; }
    void EndList() override {}
    bool BeginStruct(std::string_view) override { return true; }
    void EndStruct() override {}
};

/// Collects the number fields of an object that hold an infinity or NaN.
class NonFiniteFinder final : public FieldReader {
public:
    std::vector<std::string> found;

    using FieldReader::Value;
    // The using line above keeps the base's other Value overloads visible, which these overrides
    // would otherwise hide. A single float goes to Check as a span of one.
    void Value(std::string_view n, float& v) override { Check(n, {&v, 1}); }
    void Value(std::string_view n, double& v) override {
        // Tested here and not through Check, which takes floats: a finite double such as 1e300
        // does not fit in one.
        if (!std::isfinite(v)) found.emplace_back(n);
    }
    // The span starts at x and runs on, so this and the two below rely on the vector's members
    // being floats in a row, in order.
    void Value(std::string_view n, engine::Vec2& v) override { Check(n, {&v.x, 2}); }
    void Value(std::string_view n, engine::Vec3& v) override { Check(n, {&v.x, 3}); }
    void Value(std::string_view n, engine::Vec4& v) override { Check(n, {&v.x, 4}); }
    void Value(std::string_view n, engine::Quat& v) override {
        // Copied member by member, so the order in the struct does not matter; the array outlives
        // the call, which is as long as the span is used.
        const float f[4] = {v.x, v.y, v.z, v.w};
        Check(n, f);
    }
    void Value(std::string_view n, engine::Color& v) override {
        const float f[4] = {v.r, v.g, v.b, v.a};
        Check(n, f);
    }

private:
    // Lists a field once however many of its parts are bad: (1, NaN, infinity) adds one name.
    void Check(std::string_view n, std::span<const float> values) {
        if (!std::all_of(values.begin(), values.end(), [](float f) { return std::isfinite(f); }))
            found.emplace_back(n);
    }
};

/// The size fields of a collider, as its fields are visited: "size" (a box), "radius" and
/// "height" (a sphere, capsule or cylinder).
class ColliderSizes final : public FieldReader {
public:
    std::vector<std::pair<std::string, float>> found;

    using FieldReader::Value;
    void Value(std::string_view n, float& v) override {
        if (n == "radius" || n == "height") found.emplace_back(n, v);
    }
    void Value(std::string_view n, engine::Vec3& v) override {
        // The smallest axis stands for the whole box: a size of (2, 0, 1) is kept as 0 and
        // refused, while a smallest axis above 0 means the others are too.
        if (n == "size") found.emplace_back(n, std::min({v.x, v.y, v.z}));
    }
};

/// A collider of no size (or a negative one) is a shape the physics cannot use.
void CheckColliderSizes(engine::SceneObject& o, const std::string& at, Report& report) {
    for (engine::Collider* c : o.GetComponents<engine::Collider>()) {
        ColliderSizes sizes;
        c->Visit(sizes);
        for (const auto& [field, value] : sizes.found)
            if (!(value > 0))
                report.Problem(
                    at + ": " + std::string(c->TypeName()) + "." + field +
                    (field == "size" ? " must be above 0 on every axis" : " must be above 0"));
    }
}

}  // namespace

void CheckObjectValues(engine::SceneObject& o, const std::string& where, Report& report) {
    const std::string at = where + ": '" + ObjectPath(o) + "'";
    const engine::Vec3 scale = o.GetTransform()->LocalScale();
    // The test is for what is allowed and then negated, so a NaN scale is refused along with 0 and
    // negative ones.
    if (!(scale.x > 0 && scale.y > 0 && scale.z > 0))
        report.Problem(at + ": scale must be above 0 on every axis");
    if (o.Layer() < 0 || o.Layer() >= kLayerCount)
        report.Problem(at + ": layer " + std::to_string(o.Layer()) + " is not one of 0.." +
                       std::to_string(kLayerCount - 1));
    if (auto* mesh = o.GetComponent<engine::MeshRenderer>()) {
        // Compared as a number, since an enum field can hold a value that has no enumerator. Disc
        // is the upper bound, so a mesh added after it would be refused until this test changes.
        const int m = static_cast<int>(mesh->Mesh);
        if (m < 0 || m > static_cast<int>(engine::PrimitiveMesh::Disc))
            report.Problem(at + ": MeshRenderer.Mesh " + std::to_string(m) + " is no mesh");
    }
    // Mass needs both tests: the first refuses 0, negative values and NaN, but infinity is above 0
    // and is caught only by the second.
    if (auto* body = o.GetComponent<engine::Rigidbody>())
        if (!(body->Mass() > 0) || !std::isfinite(body->Mass()))
            report.Problem(at + ": Rigidbody.mass must be above 0");
    CheckColliderSizes(o, at, report);
    for (const auto& c : o.Components()) {
        NonFiniteFinder finder;
        c->Visit(finder);
        for (const std::string& field : finder.found)
            report.Problem(at + " " + std::string(c->TypeName()) + "." + field + " is not finite");
    }
}
