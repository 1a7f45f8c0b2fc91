// Building a copy from a prepared template (the rules are at the top of PreparedTemplate.h). The
// build makes what ObjectBuilder makes, in its order: each object in hierarchy order with its
// node values and components, the inactive ones made inactive before their children come, then
// the fields of every component. Its reader takes a value only where JsonFieldReader takes it,
// through the same conversions (FieldValues.h); anything else ends the build, which takes back
// what it made, and the JSON build then says what is wrong.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/World.h"
#include "engine/scene/FieldValues.h"
#include "engine/scene/ObjectBuilder.h"
#include "engine/scene/PreparedTemplate.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Template.h"

namespace engine {

namespace {

using Value = PreparedTemplate::Value;
using Kind = Value::Kind;

/// The keys a read of a table found for the names it asked, in the order asked. Another table of
/// the same shape read by the same type asks the same names and finds the same keys, so its read
/// follows the plan instead of searching, for as long as each name asked is the one planned.
struct ReadPlan {
    struct Step {
        std::string name;
        int32_t key;  // in the table's keys; -1: absent
    };
    std::vector<Step> steps;
    bool complete = false;
};

class PreparedFieldReader final : public FieldVisitor {
public:
    PreparedFieldReader(const PreparedTemplate& prepared, const std::vector<SceneObject*>& objects,
                        SceneLoader* assets)
        : m_Prepared(prepared), m_Objects(objects), m_Assets(assets) {}

    /// Starts reading the table at `table`, following `plan` when it is complete, else making it.
    void Start(uint32_t table, ReadPlan* plan) {
        m_Stack.clear();
        m_Visited.clear();
        Push(&m_Prepared.ValueAt(table));
        m_Plan = plan;
        m_PlanAt = 0;
    }
    /// Ends a read: a plan it made is complete once the read went through.
    void Finish() {
        if (m_Plan && !m_Failed) m_Plan->complete = true;
    }
    bool Failed() const { return m_Failed; }
    /// Fails when the current table holds a key that was never read (an unknown field).
    void CheckUnknownFields() {
        if (m_Failed) return;
        const Frame& f = m_Stack.back();
        if (f.node && f.node->kind == Kind::Table &&
            std::find(m_Visited.begin() + static_cast<ptrdiff_t>(f.visited), m_Visited.end(), 0) !=
                m_Visited.end())
            m_Failed = true;
    }

    void Value(std::string_view name, bool& v) override {
        if (const auto* j = Take(name)) Set(j->kind == Kind::Bool, v, j->boolean);
    }
    void Value(std::string_view name, int& v) override {
        if (const auto* j = Take(name))
            Set(IsInt64(*j) && j->asInt64 >= INT32_MIN && j->asInt64 <= INT32_MAX, v,
                static_cast<int>(j->asInt64));
    }
    void Value(std::string_view name, int64_t& v) override {
        if (const auto* j = Take(name)) Set(IsInt64(*j), v, j->asInt64);
    }
    void Value(std::string_view name, float& v) override {
        if (const auto* j = Take(name)) Set(j->kind == Kind::Number && j->fitsFloat, v, j->asFloat);
    }
    void Value(std::string_view name, double& v) override {
        if (const auto* j = Take(name)) Set(j->kind == Kind::Number, v, j->asDouble);
    }
    void Value(std::string_view name, std::string& v) override {
        if (const auto* j = Take(name)) {
            if (j->kind != Kind::String) return Fail();
            v.assign(j->text);
        }
    }
    void Value(std::string_view name, Vec2& v) override {
        float f[2];
        if (Numbers(name, f, 2, 2)) v = {f[0], f[1]};
    }
    void Value(std::string_view name, Vec3& v) override {
        float f[3];
        if (Numbers(name, f, 3, 3)) v = {f[0], f[1], f[2]};
    }
    void Value(std::string_view name, Vec4& v) override {
        float f[4];
        if (Numbers(name, f, 4, 4)) v = {f[0], f[1], f[2], f[3]};
    }
    void Value(std::string_view name, Quat& v) override {
        if (const auto* j = Take(name)) Set(j->kind == Kind::List && j->rotates, v, j->rotation);
    }
    void Value(std::string_view name, Color& v) override {
        const PreparedTemplate::Value* j = Take(name);
        if (!j) return;
        if (j->kind == Kind::String) {
            if (auto c = ParseHexColor(j->text))
                v = *c;
            else
                Fail();
            return;
        }
        float c[4] = {0, 0, 0, 1};
        if (NumbersOf(*j, c, 3, 4)) v = {c[0], c[1], c[2], c[3]};
    }
    void Reference(std::string_view name, Handle& target, const RefType& type) override {
        const PreparedTemplate::Value* j = Take(name);
        if (!j) return;
        if (j->kind == Kind::Null) {
            target = {};
            return;
        }
        Object* found = nullptr;
        if (j->refers == PreparedTemplate::Value::Refers::Asset && m_Assets) {
            std::string error, path(j->text);
            // Templates are read when first copied, not when referred to.
            found = type.name == Template::kTypeName ? m_Assets->ReadTemplate(path, error)
                                                     : m_Assets->ReadAsset(path, error);
        } else if (j->refers == PreparedTemplate::Value::Refers::Object &&
                   j->object != PreparedTemplate::kNoObject) {
            found = PickReferent(*m_Objects[static_cast<size_t>(j->object)], type, j->component,
                                 j->index);
        }
        if (!found || !type.accepts(found)) return Fail();
        target = found->GetHandle();
    }
    size_t BeginList(std::string_view name, size_t currentSize) override {
        const PreparedTemplate::Value* j = Take(name);
        if (j && j->kind != Kind::List) {
            Fail();
            j = nullptr;
        }
        Push(j);
        return j ? j->count : currentSize;
    }
    void EndList() override { Pop(); }
    bool BeginStruct(std::string_view name) override {
        const PreparedTemplate::Value* j = Take(name);
        if (!j) return false;
        if (j->kind != Kind::Table) {
            Fail();
            return false;
        }
        Push(j);
        return true;
    }
    void EndStruct() override {
        CheckUnknownFields();
        Pop();
    }

private:
    struct Frame {
        const PreparedTemplate::Value* node;  // a list or table; null while skipping a list
        uint32_t next = 0;                    // next list element
        size_t visited = 0;                   // the table's marks in m_Visited
    };

    static bool IsInt64(const PreparedTemplate::Value& j) {
        return j.kind == Kind::Number && j.integer && j.fitsInt64;
    }
    template <class T, class U>
    void Set(bool fits, T& field, const U& value) {
        if (fits)
            field = value;
        else
            Fail();
    }
    void Fail() { m_Failed = true; }

    void Push(const PreparedTemplate::Value* node) {
        m_Stack.push_back({node, 0, m_Visited.size()});
        if (node && node->kind == Kind::Table) m_Visited.resize(m_Visited.size() + node->count, 0);
    }
    void Pop() {
        m_Visited.resize(m_Stack.back().visited);
        m_Stack.pop_back();
    }

    /// The value for `name` in the current frame, or null when absent (or after a failure).
    const PreparedTemplate::Value* Take(std::string_view name) {
        if (m_Failed) return nullptr;
        Frame& f = m_Stack.back();
        if (!f.node) return nullptr;
        if (f.node->kind == Kind::List)
            return f.next < f.node->count ? &m_Prepared.Member(*f.node, f.next++) : nullptr;
        const PreparedTemplate::Key* begin = m_Prepared.KeysBegin(*f.node);
        int32_t key;
        if (m_Plan && m_Stack.size() == 1) {
            if (!m_Plan->complete) {
                key = Find(*f.node, name);
                m_Plan->steps.push_back({std::string(name), key});
            } else if (m_PlanAt < m_Plan->steps.size() && m_Plan->steps[m_PlanAt].name == name) {
                key = m_Plan->steps[m_PlanAt++].key;
            } else {
                m_Plan = nullptr;  // this read leaves the plan's path
                key = Find(*f.node, name);
            }
        } else {
            key = Find(*f.node, name);
        }
        if (key < 0) return nullptr;
        m_Visited[f.visited + static_cast<size_t>(key)] = 1;
        return &m_Prepared.ValueAt(begin[key].value);
    }

    /// The index of the key `name` in the table, or -1.
    int32_t Find(const PreparedTemplate::Value& table, std::string_view name) const {
        const PreparedTemplate::Key* begin = m_Prepared.KeysBegin(table);
        const PreparedTemplate::Key* end = m_Prepared.KeysEnd(table);
        // Kept in the description's order, which is the names' order.
        const PreparedTemplate::Key* k =
            end - begin <= 8
                ? std::find_if(begin, end, [name](const auto& key) { return key.name == name; })
                : std::lower_bound(begin, end, name, [](const auto& key, std::string_view n) {
                      return key.name < n;
                  });
        return k == end || k->name != name ? -1 : static_cast<int32_t>(k - begin);
    }

    /// The numbers of the list at `name` into `out`: their count, or 0 when absent or failed.
    size_t Numbers(std::string_view name, float* out, size_t minCount, size_t maxCount) {
        const PreparedTemplate::Value* j = Take(name);
        return j ? NumbersOf(*j, out, minCount, maxCount) : 0;
    }
    size_t NumbersOf(const PreparedTemplate::Value& j, float* out, size_t minCount,
                     size_t maxCount) {
        bool ok = j.kind == Kind::List && j.count >= minCount && j.count <= maxCount;
        for (uint32_t i = 0; ok && i < j.count; ++i) {
            const PreparedTemplate::Value& e = m_Prepared.Member(j, i);
            ok = e.kind == Kind::Number && e.fitsFloat;
            out[i] = e.asFloat;
        }
        if (!ok) {
            Fail();
            return 0;
        }
        return j.count;
    }

    const PreparedTemplate& m_Prepared;
    const std::vector<SceneObject*>& m_Objects;
    SceneLoader* m_Assets;
    std::vector<Frame> m_Stack;
    std::vector<uint8_t> m_Visited;  // of the open frames' tables' keys, outer frames first
    bool m_Failed = false;
    ReadPlan* m_Plan = nullptr;  // for the outermost table's names
    size_t m_PlanAt = 0;
};

}  // namespace

std::optional<PreparedCopy> BuildPrepared(World& world, SceneLoader* assets,
                                          const PreparedTemplate& prepared, Transform* parent) {
    std::vector<TypeRegistry::ComponentFactory> factories;
    factories.reserve(prepared.Types().size());
    for (std::string_view type : prepared.Types()) {
        factories.push_back(world.Types().ComponentFactoryOf(type));
        if (!factories.back()) return std::nullopt;
    }
    SceneLoader::LoadBracket bracket(assets);
    std::vector<SceneObject*> objects;
    objects.reserve(prepared.Objects().size());
    std::vector<Ref<SceneObject>> made;
    made.reserve(prepared.Objects().size());
    PreparedFieldReader reader(prepared, objects, assets);
    // One plan for each (reader of the table, shape of the table): the node, or a type.
    std::vector<std::pair<uint64_t, ReadPlan>> plans;
    auto planFor = [&](uint64_t reader, uint32_t table) -> ReadPlan* {
        const uint64_t key = reader << 32 | prepared.ValueAt(table).shape;
        for (auto& [k, plan] : plans)
            if (k == key) return &plan;
        return &plans.emplace_back(key, ReadPlan{}).second;
    };
    constexpr uint64_t kNodeReader = 0;
    auto takeBack = [&]() -> std::optional<PreparedCopy> {
        for (auto& r : made)
            if (SceneObject* o = r.Get()) world.DestroyImmediate(o);
        return std::nullopt;
    };

    struct Pending {
        Ref<Component> component;
        uint32_t type;
        uint32_t fields;
    };
    std::vector<Pending> pending;
    pending.reserve(prepared.Components().size());
    for (const PreparedTemplate::Object& o : prepared.Objects()) {
        Transform* under =
            o.parent < 0 ? parent : objects[static_cast<size_t>(o.parent)]->GetTransform();
        SceneObject* obj = world.CreateObject(std::string(o.name), under);
        objects.push_back(obj);
        made.emplace_back(obj);
        NodeValues node(*obj);
        reader.Start(o.node, planFor(kNodeReader, o.node));
        node.Visit(reader);
        if (reader.Failed()) return takeBack();
        reader.Finish();
        node.ApplyTo(*obj);
        obj->ReserveComponents(o.componentCount);
        for (uint32_t i = 0; i < o.componentCount; ++i) {
            const PreparedTemplate::Component& c = prepared.Components()[o.firstComponent + i];
            std::unique_ptr<Component> comp = factories[c.type]();
            if (c.enabled >= 0) comp->SetEnabled(c.enabled != 0);
            Component* raw = obj->AttachComponent(std::move(comp), /*runHooks=*/false);
            pending.push_back({Ref<Component>(raw), c.type, c.fields});
        }
        // Inactive objects are made inactive before any hook can run.
        if (!node.active) obj->SetActive(false);
    }
    for (const Pending& p : pending) {
        Component* c = p.component.Get();
        if (!c) continue;
        reader.Start(p.fields, planFor(kNodeReader + 1 + p.type, p.fields));
        c->Visit(reader);
        reader.CheckUnknownFields();
        if (reader.Failed()) return takeBack();
        reader.Finish();
    }
    bracket.commit = true;
    return PreparedCopy{objects.front(), std::move(objects)};
}

}  // namespace engine
