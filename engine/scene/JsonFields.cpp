/*
 * Carries fields between JSON and memory as a visitor names them one by one. The reader keeps a
 * stack of frames, one for each list or struct being read, and takes values from the top frame:
 * the next element of an array, or the named member of an object. A field that is absent keeps the
 * value it had. The first error is kept and ends all further reading, so the caller may finish its
 * visit and look at the error afterwards. The writer mirrors this with a stack of pointers into
 * the JSON it is growing. Both need each Begin that opened a level matched by its End.
 */
#include "engine/scene/JsonFields.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/scene/ContentFile.h"
#include "engine/scene/FieldValues.h"
#include "engine/scene/SceneLoader.h"

namespace engine {

using nlohmann::json;

namespace {
// Element 2 of "waves" gives "waves[2]", and its member "speed" gives "waves[2].speed". A member
// of the root stands without a dot.
std::string JoinPath(const std::string& parent, std::string_view name, size_t index, bool inArray) {
    if (inArray) return parent + "[" + std::to_string(index) + "]";
    if (parent.empty()) return std::string(name);
    return parent + "." + std::string(name);
}

}  // namespace

// Reader -------------------------------------------------------------------------------------

JsonFieldReader::JsonFieldReader(const json& fields, RefResolver resolver, std::string where)
    : m_Resolver(resolver), m_Where(std::move(where)) {
    Push(&fields, {});
}

// Here `where` is called only when an error is recorded, so a read that succeeds never builds that
// text. Whatever the function refers to must live as long as the reading does.
JsonFieldReader::JsonFieldReader(const json& fields, RefResolver resolver,
                                 std::function<std::string()> where)
    : m_Resolver(resolver), m_WhereLater(std::move(where)) {
    Push(&fields, {});
}

// Makes the reader as good as new for another object. The old error has to go as well, since Take
// gives nothing while one is set.
void JsonFieldReader::Restart(const json& fields, RefResolver resolver,
                              std::function<std::string()> where) {
    m_Resolver = resolver;
    m_Where.clear();
    m_WhereLater = std::move(where);
    m_Stack.clear();
    m_Keys.clear();
    m_Error.reset();
    Push(&fields, {});
}

void JsonFieldReader::Pop() {
    // The keys of inner frames lie behind those of outer ones in m_Keys, so cutting back to
    // keysBegin drops just this frame's. A frame never searched has listed none.
    if (m_Stack.back().listed) m_Keys.resize(m_Stack.back().keysBegin);
    m_Stack.pop_back();
}

// `node` may be null: BeginList pushes such a frame for an absent list, and each read in it then
// keeps the current value.
void JsonFieldReader::Push(const json* node, std::string path) {
    Frame& f = m_Stack.emplace_back();
    f.node = node;
    f.path = std::move(path);
}

// Lists the object's keys at the first search and reuses them for later ones. Frames hold offsets
// into m_Keys, not pointers, because listing an inner object can move the storage; a returned Key
// is good only until then.
JsonFieldReader::Key* JsonFieldReader::Find(std::string_view name) {
    Frame& f = m_Stack.back();
    if (!f.listed) {
        f.listed = true;
        f.keysBegin = m_Keys.size();
        for (auto it = f.node->begin(); it != f.node->end(); ++it)
            m_Keys.push_back({it.key(), &*it, false});
        f.keysEnd = m_Keys.size();
    }
    Key* begin = m_Keys.data() + f.keysBegin;
    Key* end = m_Keys.data() + f.keysEnd;
    // Components name few of their fields: a short list is searched in order, a long one (kept
    // in the object's order, which is the names' order) by halves.
    if (end - begin <= 8) {
        for (Key* k = begin; k != end; ++k)
            if (k->name == name) return k;
        return nullptr;
    }
    // lower_bound stops at the first name not less than the wanted one, which for a missing name
    // is another key or the end, hence both tests below.
    Key* k = std::lower_bound(begin, end, name,
                              [](const Key& key, std::string_view n) { return key.name < n; });
    return k != end && k->name == name ? k : nullptr;
}

// `parent` points to the path of a frame on the stack, so the text must be made before that frame
// goes or the stack grows. It is empty when Take gave up before filling the path in.
std::string JsonFieldReader::FieldPath::Text() const {
    return parent ? JoinPath(*parent, name, index, inArray) : std::string();
}

void JsonFieldReader::Fail(const std::string& path, const std::string& problem) {
    // Later problems are dropped, so the message names the place where reading first went wrong.
    if (m_Error) return;
    m_Error = (m_WhereLater ? m_WhereLater() : m_Where) + " field '" + path + "': " + problem;
}

// Returns the JSON for the next field, or null when the caller should leave its value alone: after
// an error, in an absent list, past the end of an array, or for a name not given. In an array the
// name is ignored and order alone decides.
const json* JsonFieldReader::Take(std::string_view name, FieldPath& path) {
    if (m_Error) return nullptr;
    Frame& f = m_Stack.back();
    if (!f.node) return nullptr;
    // No strings are made for a field read without an error.
    path = {&f.path, name, f.next, f.node->is_array()};
    if (f.node->is_array()) {
        if (f.next >= f.node->size()) return nullptr;
        // The path above took f.next before this step, so an error names this element and not the
        // one after it.
        return &(*f.node)[f.next++];
    }
    // Most components name few of their fields.
    if (!f.node->is_object() || f.node->empty()) return nullptr;
    Key* k = Find(name);
    if (!k) return nullptr;
    // CheckUnknownFields reports the members left without this mark.
    k->visited = true;
    return k->value;
}

// Finds a member that no visit asked for, such as a misspelt name. Call it after the last field of
// the frame has been visited, or fields still to come would be reported.
void JsonFieldReader::CheckUnknownFields() {
    if (m_Error || m_Stack.empty()) return;
    Frame& f = m_Stack.back();
    if (!f.node || !f.node->is_object() || f.node->empty()) return;
    // No field was looked up, so the keys are not listed yet. Find lists them and marks none as
    // visited.
    if (!f.listed) Find({});
    for (size_t i = f.keysBegin; i < f.keysEnd; ++i)
        if (!m_Keys[i].visited) {
            Fail(JoinPath(f.path, InputExcerpt(m_Keys[i].name), 0, false), "no such field");
            return;
        }
}

void JsonFieldReader::Value(std::string_view name, bool& v) {
    FieldPath path;
    if (const json* j = Take(name, path)) {
        // Nothing is converted: 1 or "true" is refused.
        if (!j->is_boolean()) return Fail(path, "expected true or false, found " + JsonExcerpt(*j));
        v = j->get<bool>();
    }
}

void JsonFieldReader::Value(std::string_view name, int& v) {
    FieldPath path;
    if (const json* j = Take(name, path)) {
        // 3.0 is refused too, since JSON written with a decimal point is held as a floating-point
        // number.
        if (!j->is_number_integer())
            return Fail(path, "expected an integer, found " + JsonExcerpt(*j));
        // Must come before the conversion: 18446744073709551615 would turn into -1 and pass the
        // range test below.
        if (!FitsInt64(*j)) return Fail(path, "integer out of range");
        int64_t i = j->get<int64_t>();
        // 3000000000 fits 64 bits but is refused here instead of being cut to another number.
        if (i < INT32_MIN || i > INT32_MAX) return Fail(path, "integer out of range");
        v = static_cast<int>(i);
    }
}

void JsonFieldReader::Value(std::string_view name, int64_t& v) {
    FieldPath path;
    if (const json* j = Take(name, path)) {
        if (!j->is_number_integer())
            return Fail(path, "expected an integer, found " + JsonExcerpt(*j));
        if (!FitsInt64(*j)) return Fail(path, "integer out of range");
        v = j->get<int64_t>();
    }
}

void JsonFieldReader::Value(std::string_view name, float& v) {
    FieldPath path;
    if (const json* j = Take(name, path)) {
        if (!j->is_number()) return Fail(path, "expected a number, found " + JsonExcerpt(*j));
        if (!FitsFloat(*j)) return Fail(path, "number out of range, found " + JsonExcerpt(*j));
        v = j->get<float>();
    }
}

void JsonFieldReader::Value(std::string_view name, double& v) {
    FieldPath path;
    if (const json* j = Take(name, path)) {
        // Integers are taken as well; those beyond 2^53 may be rounded.
        if (!j->is_number()) return Fail(path, "expected a number, found " + JsonExcerpt(*j));
        v = j->get<double>();
    }
}

void JsonFieldReader::Value(std::string_view name, std::string& v) {
    FieldPath path;
    if (const json* j = Take(name, path)) {
        if (!j->is_string()) return Fail(path, "expected a string, found " + JsonExcerpt(*j));
        v = j->get<std::string>();
    }
}

// Reads a list of numbers for the vector, rotation and colour fields. `out` needs room for
// maxCount numbers and is written only after the count and every element have passed, so a bad
// list changes nothing. `done` then gets the count, which tells the short form from the long one.
template <class F>
void JsonFieldReader::Numbers(std::string_view name, float* out, size_t minCount, size_t maxCount,
                              const char* what, F&& done) {
    FieldPath path;
    const json* j = Take(name, path);
    if (!j) return;
    bool ok = j->is_array() && j->size() >= minCount && j->size() <= maxCount &&
              std::all_of(j->begin(), j->end(), [](const json& e) { return FitsFloat(e); });
    if (!ok) return Fail(path, std::string("expected ") + what + ", found " + JsonExcerpt(*j));
    for (size_t i = 0; i < j->size(); ++i)
        out[i] = (*j)[i].get<float>();
    done(j->size(), path);
}

void JsonFieldReader::Value(std::string_view name, Vec2& v) {
    float f[2];
    Numbers(name, f, 2, 2, "[x, y]", [&](size_t, const FieldPath&) { v = {f[0], f[1]}; });
}

void JsonFieldReader::Value(std::string_view name, Vec3& v) {
    float f[3];
    Numbers(name, f, 3, 3, "[x, y, z]", [&](size_t, const FieldPath&) { v = {f[0], f[1], f[2]}; });
}

void JsonFieldReader::Value(std::string_view name, Vec4& v) {
    float f[4];
    Numbers(name, f, 4, 4, "[x, y, z, w]", [&](size_t, const FieldPath&) {
        v = {f[0], f[1], f[2], f[3]};
    });
}

void JsonFieldReader::Value(std::string_view name, Quat& v) {
    float f[4];
    // The count picks the meaning: [0, 90, 0] is Euler degrees, [0, 0, 0, 1] a quaternion.
    Numbers(name, f, 3, 4, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]",
            [&](size_t n, const FieldPath& path) {
                if (auto q = RotationFromNumbers(f, n))
                    v = *q;
                else
                    Fail(path, "a rotation quaternion must not be [0, 0, 0, 0]");
            });
}

void JsonFieldReader::Value(std::string_view name, Color& v) {
    if (m_Error) return;
    Frame& f = m_Stack.back();
    // Peek for the string form before taking the element.
    const json* peek = nullptr;
    // Take would move past the element, and Numbers would then read the following one. In an
    // object, Find leaves the member unmarked, so the Take that follows still does the marking.
    if (f.node && f.node->is_array() && f.next < f.node->size())
        peek = &(*f.node)[f.next];
    else if (f.node && f.node->is_object() && !f.node->empty()) {
        if (const Key* k = Find(name)) peek = k->value;
    }
    if (peek && peek->is_string()) {
        FieldPath path;
        const json* j = Take(name, path);
        auto c = ParseHexColor(j->get<std::string>());
        if (!c)
            return Fail(path,
                        "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + JsonExcerpt(*j));
        v = *c;
        return;
    }
    // Three numbers leave the last slot as it is, so [1, 0.5, 0] gets alpha 1.
    float c[4] = {0, 0, 0, 1};
    Numbers(name, c, 3, 4, "a colour [r, g, b] or [r, g, b, a]", [&](size_t, const FieldPath&) {
        v = {c[0], c[1], c[2], c[3]};
    });
}

// Accepts null, an asset path, an object id with an optional component type and index, or, where
// allowed, a live handle. `target` changes only when the reference resolves or is cleared; an
// error leaves it as it was.
void JsonFieldReader::Reference(std::string_view name, Handle& target, const RefType& type) {
    FieldPath path;
    const json* j = Take(name, path);
    if (!j) return;
    // Null clears the reference, whereas an absent field keeps it.
    if (j->is_null()) {
        target = {};
        return;
    }
    if (!j->is_object())
        return Fail(path, "expected {\"ref\": id} or {\"asset\": path}, found " + JsonExcerpt(*j));

    Object* found = nullptr;
    if (auto a = j->find("asset"); a != j->end()) {
        if (!a->is_string()) return Fail(path, "asset path must be a string");
        if (!m_Resolver.assets) return Fail(path, "assets cannot be referenced here");
        std::string error;
        // Templates are read when first copied, not when referred to.
        found = type.name == Template::kTypeName
                    ? m_Resolver.assets->ReadTemplate(a->get<std::string>(), error)
                    : m_Resolver.assets->ReadAsset(a->get<std::string>(), error);
        if (!found) return Fail(path, "cannot load asset: " + error);
    } else if (auto r = j->find("ref"); r != j->end()) {
        if (!r->is_string()) return Fail(path, "object id must be a string");
        const std::string& id = r->get_ref<const std::string&>();
        SceneObject* obj = nullptr;
        if (m_Resolver.objects)
            if (auto it = m_Resolver.objects->find(id); it != m_Resolver.objects->end())
                obj = it->second;
        if (!obj) return Fail(path, "no object with id '" + InputExcerpt(id) + "'");
        std::string_view wanted;
        if (auto c = j->find("component"); c != j->end() && c->is_string())
            wanted = c->get_ref<const std::string&>();
        int index = 0;
        if (auto i = j->find("index"); i != j->end() && i->is_number_integer())
            index = i->get<int>();
        found = PickReferent(*obj, type, wanted, index);
        if (!found)
            return Fail(path, "object '" + InputExcerpt(id) + "' has no " +
                                  std::string(wanted.empty() ? type.name : wanted));
    } else if (auto e = j->find("external"); e != j->end() && m_Resolver.allowExternal) {
        // The pair is the handle's index and generation as JsonFieldWriter::Reference writes them.
        // An object that has since gone gives an empty reference, not an error.
        Handle h{(*e)[0].get<uint32_t>(), (*e)[1].get<uint32_t>()};
        found = handles::Resolve(h);
        if (!found) {
            target = {};
            return;
        }
    } else {
        return Fail(path, "expected {\"ref\": id} or {\"asset\": path}, found " + JsonExcerpt(*j));
    }
    // PickReferent has already matched the type, but assets and external objects were found
    // without regard to it.
    if (!type.accepts(found))
        return Fail(path, "refers to a " + std::string(found->KindName()) + ", expected " +
                              std::string(type.name));
    target = found->GetHandle();
}

// Returns how many elements the caller should visit: the written list's size, or `currentSize`
// when none is given, so that existing elements are visited and keep their values. A frame is
// pushed even after an error, so EndList must always follow.
size_t JsonFieldReader::BeginList(std::string_view name, size_t currentSize) {
    FieldPath path;
    const json* j = Take(name, path);
    if (j && !j->is_array()) {
        Fail(path, "expected a list, found " + JsonExcerpt(*j));
        j = nullptr;
    }
    Push(j, path.Text());
    return j ? j->size() : currentSize;
}

void JsonFieldReader::EndList() {
    Pop();
}

// Unlike BeginList, pushes a frame only when it returns true; calling EndStruct after false would
// pop the enclosing frame.
bool JsonFieldReader::BeginStruct(std::string_view name) {
    FieldPath path;
    const json* j = Take(name, path);
    if (!j) return false;
    if (!j->is_object()) {
        Fail(path, "expected an object, found " + JsonExcerpt(*j));
        return false;
    }
    Push(j, path.Text());
    return true;
}

void JsonFieldReader::EndStruct() {
    // Has to precede Pop, which discards the keys and their marks.
    CheckUnknownFields();
    Pop();
}

// Writer -------------------------------------------------------------------------------------

JsonFieldWriter::JsonFieldWriter(std::function<std::optional<std::string>(SceneObject*)> localId,
                                 bool allowExternal, bool assetsByPath)
    : m_LocalId(std::move(localId)), m_AllowExternal(allowExternal), m_AssetsByPath(assetsByPath) {
    // The stack points into this writer's own m_Root, so the writer must stay where it is while in
    // use.
    m_Stack.push_back(&m_Root);
}

// Appends to a list, where the name is dropped, or sets a member, where a repeated name replaces
// the earlier value.
void JsonFieldWriter::Put(std::string_view name, json value) {
    json& top = *m_Stack.back();
    if (top.is_array())
        top.push_back(std::move(value));
    else
        top[std::string(name)] = std::move(value);
}

// Tries the forms in order: asset path, id within the tree, external handle, null. An asset that
// has no path, or is written with m_AssetsByPath off, falls through to the last two.
void JsonFieldWriter::Reference(std::string_view name, Handle& target, const RefType&) {
    Object* o = handles::Resolve(target);
    if (!o) return Put(name, nullptr);
    if (auto* a = dynamic_cast<Asset*>(o); a && m_AssetsByPath && !a->Path().empty())
        return Put(name, {{"asset", a->Path()}});
    SceneObject* owner = dynamic_cast<SceneObject*>(o);
    Component* comp = dynamic_cast<Component*>(o);
    if (comp) owner = comp->GetSceneObject();
    if (owner) {
        // An owner without a local id lies outside the tree being written.
        if (auto id = m_LocalId(owner)) {
            json r = {{"ref", *id}};
            if (comp) {
                r["component"] = std::string(comp->TypeName());
                int index = 0;
                // Counts the earlier components of the same type name: the second of its type gets
                // index 1. The first writes no index, which the reader takes as 0.
                for (auto& c : owner->Components()) {
                    if (c.get() == comp) break;
                    if (c->TypeName() == comp->TypeName()) ++index;
                }
                if (index) r["index"] = index;
            }
            return Put(name, std::move(r));
        }
    }
    if (m_AllowExternal) return Put(name, {{"external", {target.index, target.generation}}});
    Put(name, nullptr);
}

size_t JsonFieldWriter::BeginList(std::string_view name, size_t currentSize) {
    Put(name, json::array());
    json& top = *m_Stack.back();
    // Put moved the array into its parent, so the pointer is taken from there. It stays good
    // because the parent gets no further values until EndList pops this level.
    m_Stack.push_back(top.is_array() ? &top.back() : &top[std::string(name)]);
    return currentSize;
}

void JsonFieldWriter::EndList() {
    m_Stack.pop_back();
}

// Always opens a level, so the struct's fields are always visited and EndStruct must follow.
bool JsonFieldWriter::BeginStruct(std::string_view name) {
    Put(name, json::object());
    json& top = *m_Stack.back();
    m_Stack.push_back(top.is_array() ? &top.back() : &top[std::string(name)]);
    return true;
}

void JsonFieldWriter::EndStruct() {
    m_Stack.pop_back();
}

}  // namespace engine
