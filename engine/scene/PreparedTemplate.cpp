// Preparing a template: its description taken apart once, on the thread that read it. The rules
// are at the top of PreparedTemplate.h; what is prepared here is what ObjectBuilder would accept
// of the description's shape, and anything it would report leaves the template unprepared.
#include "engine/scene/PreparedTemplate.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/scene/FieldValues.h"

namespace engine {

using nlohmann::json;

// Flattens a template's JSON tree into the index-linked arrays of a PreparedTemplate, which
// BuildPrepared reads for each copy. Object walks the tree once, depth first, and records objects,
// components, type names and ids, while keeping pointers to the JSON of node values and fields.
// Prepare then has ValueOf and Table convert that JSON, since a reference becomes an object index
// only through the finished id map. Links between entries are indices, because the arrays grow
// during the work. A refusal anywhere makes Prepare return false with the output half filled, so
// the caller must drop it.
class TemplatePreparer {
public:
    explicit TemplatePreparer(PreparedTemplate& out) : m_Out(out) {}

    bool Prepare(const json& root) {
        // The root's parent is -1, which BuildPrepared takes as "under the parent given for the
        // copy".
        if (!Object(root, -1)) return false;
        // Every id is known now, so references can be told apart from ids the template lacks.
        for (const auto& [object, desc] : m_Nodes)
            m_Out.m_Objects[object].node = NodeTable(*desc);
        // A component without "fields" still gets a table, so the reader has one to start on.
        for (const auto& [component, fields] : m_Fields)
            m_Out.m_Components[component].fields = fields ? ValueOf(*fields) : EmptyTable();
        // ValueOf returns an index and cannot refuse, so its failure is picked up here.
        return !m_Unusable;
    }

private:
    using Value = PreparedTemplate::Value;

    static bool IsOneOf(std::string_view key, std::initializer_list<std::string_view> keys) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }

    // Appends the object before going into its children, so a parent's index is lower than theirs
    // and BuildPrepared has made the parent when it reaches a child.
    bool Object(const json& desc, int32_t parent) {
        if (!desc.is_object()) return false;
        const auto index = static_cast<int32_t>(m_Out.m_Objects.size());
        // Addressed by index: the children's objects move the list.
        m_Out.m_Objects.push_back({.name = "GameObject", .parent = parent});
        auto self = [&]() -> PreparedTemplate::Object& {
            return m_Out.m_Objects[static_cast<size_t>(index)];
        };
        // Both lists wait until the keys are read: JSON objects iterate in name order, so
        // "children" comes before "components", and handling it at once would put the children's
        // components ahead of this object's.
        const json* comps = nullptr;
        const json* kids = nullptr;
        for (auto it = desc.begin(); it != desc.end(); ++it) {
            const std::string& key = it.key();
            const json& v = *it;
            if (key == "name") {
                if (!v.is_string()) return false;
                self().name = v.get_ref<const std::string&>();
            } else if (key == "id") {
                // The emplace fails for an id already taken, so a duplicate within the template
                // refuses it.
                if (!v.is_string() || !m_Ids.emplace(v.get_ref<const std::string&>(), index).second)
                    return false;
            } else if (key == "components") {
                comps = &v;
            } else if (key == "children") {
                kids = &v;
            } else if (!IsOneOf(key, {"tag", "layer", "active", "position", "rotation", "scale"})) {
                return false;  // a placed template, or a key the builder reports
            }
        }
        m_Nodes.emplace_back(static_cast<size_t>(index), &desc);
        // An object's components are one unbroken run, appended before any child's. A root with
        // two components and a child with one get first 0, count 2 and first 2, count 1.
        self().firstComponent = static_cast<uint32_t>(m_Out.m_Components.size());
        if (comps) {
            if (!comps->is_array()) return false;
            for (const json& c : *comps)
                if (!Component(c)) return false;
        }
        self().componentCount =
            static_cast<uint32_t>(m_Out.m_Components.size()) - self().firstComponent;
        if (kids) {
            if (!kids->is_array()) return false;
            for (const json& k : *kids)
                if (!Object(k, index)) return false;
        }
        return true;
    }

    bool Component(const json& c) {
        if (!c.is_object()) return false;
        PreparedTemplate::Component out;
        const json* fields = nullptr;
        bool typed = false;
        for (auto it = c.begin(); it != c.end(); ++it) {
            const json& v = *it;
            if (it.key() == "type") {
                if (!v.is_string()) return false;
                out.type = TypeIndex(v.get_ref<const std::string&>());
                typed = true;
            } else if (it.key() == "enabled") {
                if (!v.is_boolean()) return false;
                // BuildPrepared calls SetEnabled only for values of 0 or more; without the key the
                // field keeps its default.
                out.enabled = v.get<bool>() ? 1 : 0;
            } else if (it.key() == "fields") {
                if (!v.is_object()) return false;
                fields = &v;
            } else {
                return false;
            }
        }
        if (!typed) return false;
        // Recorded before the push, so the size is the index this component is about to get.
        m_Fields.emplace_back(m_Out.m_Components.size(), fields);
        m_Out.m_Components.push_back(out);
        return true;
    }

    // Numbers types by first use: A, B, A gives 0, 1, 0. BuildPrepared looks up one factory per
    // entry, in this order.
    uint32_t TypeIndex(std::string_view type) {
        auto& types = m_Out.m_Types;
        auto it = std::find(types.begin(), types.end(), type);
        if (it != types.end()) return static_cast<uint32_t>(it - types.begin());
        types.push_back(type);
        return static_cast<uint32_t>(types.size() - 1);
    }

    uint32_t EmptyTable() {
        m_Out.m_Values.push_back({.kind = Value::Kind::Table});
        return static_cast<uint32_t>(m_Out.m_Values.size() - 1);
    }

    /// The node's keys of an object's description, as a table.
    uint32_t NodeTable(const json& desc) {
        std::vector<PreparedTemplate::Key> keys;
        // Other keys are left out, so objects that differ only in name, id, components or children
        // share a shape, and with it a read plan.
        for (auto it = desc.begin(); it != desc.end(); ++it)
            if (IsOneOf(it.key(), {"tag", "layer", "active", "position", "rotation", "scale"}))
                keys.push_back({it.key(), ValueOf(*it)});
        return Table(keys);
    }

    // The keys' values must be converted already: nested tables append their own keys first, which
    // leaves this table's keys as one run.
    uint32_t Table(const std::vector<PreparedTemplate::Key>& keys) {
        Value v{.kind = Value::Kind::Table};
        v.first = static_cast<uint32_t>(m_Out.m_Keys.size());
        v.count = static_cast<uint32_t>(keys.size());
        std::vector<std::string_view> names;
        names.reserve(keys.size());
        for (const auto& k : keys)
            names.push_back(k.name);
        // The same names in the same order get the same number, as emplace keeps the entry it
        // finds: {a, b}, {c}, {a, b} give 0, 1, 0.
        v.shape = m_Shapes.emplace(std::move(names), static_cast<uint32_t>(m_Shapes.size()))
                      .first->second;
        m_Out.m_Keys.insert(m_Out.m_Keys.end(), keys.begin(), keys.end());
        m_Out.m_Values.push_back(v);
        return static_cast<uint32_t>(m_Out.m_Values.size() - 1);
    }

    uint32_t ValueOf(const json& j) {
        Value v;
        switch (j.type()) {
            case json::value_t::boolean:
                v.kind = Value::Kind::Bool;
                v.boolean = j.get<bool>();
                break;
            case json::value_t::number_integer:
            case json::value_t::number_unsigned:
            case json::value_t::number_float:
                // The conversions the JSON reader makes, made once here.
                v.kind = Value::Kind::Number;
                // True for 3 but not for 3.0, so an integer field refuses 3.0 while float fields
                // may take either.
                v.integer = j.is_number_integer();
                v.fitsInt64 = FitsInt64(j);
                v.fitsFloat = FitsFloat(j);
                v.asInt64 = v.integer && v.fitsInt64 ? j.get<int64_t>() : 0;
                v.asFloat = j.get<float>();
                v.asDouble = j.get<double>();
                break;
            case json::value_t::string:
                v.kind = Value::Kind::String;
                v.text = j.get_ref<const std::string&>();
                break;
            case json::value_t::array: {
                // Indices are gathered here first because nested lists append to m_Members too.
                // From empty arrays, [[1, 2], [3]] stores members 0, 1, then 3, then the outer
                // list's 2, 4, with first 3 and count 2.
                std::vector<uint32_t> members;
                members.reserve(j.size());
                for (const json& e : j)
                    members.push_back(ValueOf(e));
                v.kind = Value::Kind::List;
                v.first = static_cast<uint32_t>(m_Out.m_Members.size());
                v.count = static_cast<uint32_t>(members.size());
                m_Out.m_Members.insert(m_Out.m_Members.end(), members.begin(), members.end());
                TakeRotation(v, members);
                break;
            }
            case json::value_t::object: {
                std::vector<PreparedTemplate::Key> keys;
                keys.reserve(j.size());
                for (auto it = j.begin(); it != j.end(); ++it)
                    keys.push_back({it.key(), ValueOf(*it)});
                const uint32_t table = Table(keys);
                // Table has already stored this value, so it is completed in place and returned;
                // going on to the push below would add a second, blank one.
                ReadAsReference(j, m_Out.m_Values[table]);
                return table;
            }
            case json::value_t::null:
                v.kind = Value::Kind::Null;
                break;
            default:  // no text parses to anything else
                m_Unusable = true;
                break;
        }
        m_Out.m_Values.push_back(v);
        return static_cast<uint32_t>(m_Out.m_Values.size() - 1);
    }

    /// The rotation a list of three or four numbers reads as, made here rather than at each copy.
    void TakeRotation(Value& list, const std::vector<uint32_t>& members) {
        if (members.size() < 3 || members.size() > 4) return;
        float f[4];
        for (size_t i = 0; i < members.size(); ++i) {
            const Value& e = m_Out.m_Values[members[i]];
            // Not an error: the list may be meant for another kind of field, and only a Quat read
            // needs the rotation.
            if (e.kind != Value::Kind::Number || !e.fitsFloat) return;
            f[i] = e.asFloat;
        }
        if (auto q = RotationFromNumbers(f, members.size())) {
            list.rotates = true;
            list.rotation = *q;
        }
    }

    /// What a reference field would take of the table: an asset path before an object id, as
    /// the JSON reader looks.
    void ReadAsReference(const json& j, Value& v) {
        // Runs for every nested table and every component's fields, so a table that is no
        // reference simply stays a plain one.
        if (auto a = j.find("asset"); a != j.end()) {
            if (!a->is_string()) return;
            v.refers = Value::Refers::Asset;
            v.text = a->get_ref<const std::string&>();
            return;
        }
        auto r = j.find("ref");
        if (r == j.end() || !r->is_string()) return;
        v.refers = Value::Refers::Object;
        auto id = m_Ids.find(r->get_ref<const std::string&>());
        // An id the template lacks does not stop the preparation; reading it into a reference
        // field fails the copy instead.
        v.object = id == m_Ids.end() ? PreparedTemplate::kNoObject : id->second;
        if (auto c = j.find("component"); c != j.end() && c->is_string())
            v.component = c->get_ref<const std::string&>();
        if (auto i = j.find("index"); i != j.end() && i->is_number_integer())
            v.index = i->get<int>();
    }

    PreparedTemplate& m_Out;
    bool m_Unusable = false;
    // The keys view strings inside the JSON, which must outlive the preparer.
    std::unordered_map<std::string_view, int32_t> m_Ids;
    std::map<std::vector<std::string_view>, uint32_t> m_Shapes;
    std::vector<std::pair<size_t, const json*>> m_Nodes;   // object -> its description
    std::vector<std::pair<size_t, const json*>> m_Fields;  // component -> its fields, or null
};

std::shared_ptr<const PreparedTemplate> PreparedTemplate::Prepare(
    std::shared_ptr<const json> root) {
    if (!root) return nullptr;
    auto out = std::make_shared<PreparedTemplate>();
    // The prepared type names are views into this JSON, so the template holds it for as long as it
    // lives.
    out->m_Root = root;
    if (!TemplatePreparer(*out).Prepare(*root)) return nullptr;
    return out;
}

}  // namespace engine
