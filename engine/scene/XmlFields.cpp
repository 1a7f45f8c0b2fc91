/*
 * Turns the fields that a visit function lists into XML text, and fills them from such text again,
 * with one FieldVisitor for each direction. Both visitors keep a stack of open elements: beginning
 * a list or struct pushes one, ending it pops it, and a field works on the top one. The reader
 * goes by position and then checks the name, so both directions must visit the same fields in the
 * same order. Its first error is kept and blocks all later element reads, so the visit function
 * can run on without checking for failure.
 */
#include "engine/scene/XmlFields.h"

#include <charconv>
#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

namespace engine {

namespace {

constexpr const char* kRoot = "object";
constexpr const char* kItem = "item";

// Copies the view because pugixml wants a null-terminated name, which a string_view does not
// promise. Writer and reader both name elements through here, so they agree on unnamed ones.
std::string ElementName(std::string_view name) {
    return name.empty() ? kItem : std::string(name);
}

template <class T>
std::string Number(T value) {
    // Room to spare: the lowest int64_t takes 20 characters, the longest shortest-form double 24.
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : "0";
}

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up: "12" passes, while "12px", an empty text or a leading blank
    // fails. On "12px" `out` has already become 12 by then.
    return ec == std::errc() && end == text.data() + text.size();
}

class XmlWriter final : public FieldVisitor {
public:
    explicit XmlWriter(pugi::xml_node root) { m_Stack.push_back(root); }

    void Value(std::string_view name, bool& v) override { Text(name, v ? "true" : "false"); }
    void Value(std::string_view name, int& v) override { Text(name, Number(v)); }
    void Value(std::string_view name, int64_t& v) override { Text(name, Number(v)); }
    void Value(std::string_view name, float& v) override { Text(name, Number(v)); }
    void Value(std::string_view name, double& v) override { Text(name, Number(v)); }
    void Value(std::string_view name, std::string& v) override { Text(name, v); }
    void Value(std::string_view name, Vec2& v) override { Floats(name, {v.x, v.y}); }
    void Value(std::string_view name, Vec3& v) override { Floats(name, {v.x, v.y, v.z}); }
    void Value(std::string_view name, Vec4& v) override { Floats(name, {v.x, v.y, v.z, v.w}); }
    void Value(std::string_view name, Quat& v) override { Floats(name, {v.x, v.y, v.z, v.w}); }
    void Value(std::string_view name, Color& v) override { Floats(name, {v.r, v.g, v.b, v.a}); }
    // Writes the handle's two numbers, not the target's fields; they mean something only while the
    // handle table that issued them lives.
    void Reference(std::string_view name, Handle& target, const RefType&) override {
        pugi::xml_node node = Top().append_child(ElementName(name).c_str());
        node.append_attribute("index") = target.index;
        node.append_attribute("generation") = target.generation;
    }
    // Hands back the current size, so the caller visits the elements the list already has.
    size_t BeginList(std::string_view name, size_t currentSize) override {
        m_Stack.push_back(Top().append_child(ElementName(name).c_str()));
        return currentSize;
    }
    void EndList() override { m_Stack.pop_back(); }
    bool BeginStruct(std::string_view name) override {
        m_Stack.push_back(Top().append_child(ElementName(name).c_str()));
        return true;
    }
    void EndStruct() override { m_Stack.pop_back(); }

private:
    pugi::xml_node Top() { return m_Stack.back(); }
    void Text(std::string_view name, const std::string& text) {
        Top().append_child(ElementName(name).c_str()).text().set(text.c_str());
    }
    // One text for the whole value, split by single blanks: Vec3 (1, 0.5, -2) gives "1 0.5 -2".
    // FloatsField splits it again at the blanks.
    void Floats(std::string_view name, std::initializer_list<float> values) {
        std::string text;
        for (float f : values)
            text += (text.empty() ? "" : " ") + Number(f);
        Text(name, text);
    }
    // Nodes are light handles into the xml_document, which must outlive the visitor.
    std::vector<pugi::xml_node> m_Stack;
};

class XmlReader final : public FieldVisitor {
public:
    explicit XmlReader(pugi::xml_node root) { m_Stack.push_back({root, root.first_child()}); }

    const std::string& Error() const { return m_Error; }

    void Value(std::string_view name, bool& v) override {
        if (auto text = Take(name)) {
            if (*text == "true" || *text == "false")
                v = *text == "true";
            else
                Fail(name, "not a bool");
        }
    }
    void Value(std::string_view name, int& v) override { NumberField(name, v); }
    void Value(std::string_view name, int64_t& v) override { NumberField(name, v); }
    void Value(std::string_view name, float& v) override { NumberField(name, v); }
    void Value(std::string_view name, double& v) override { NumberField(name, v); }
    void Value(std::string_view name, std::string& v) override {
        if (auto text = Take(name)) v = *text;
    }
    void Value(std::string_view name, Vec2& v) override { FloatsField(name, {&v.x, &v.y}); }
    void Value(std::string_view name, Vec3& v) override { FloatsField(name, {&v.x, &v.y, &v.z}); }
    void Value(std::string_view name, Vec4& v) override {
        FloatsField(name, {&v.x, &v.y, &v.z, &v.w});
    }
    void Value(std::string_view name, Quat& v) override {
        FloatsField(name, {&v.x, &v.y, &v.z, &v.w});
    }
    void Value(std::string_view name, Color& v) override {
        FloatsField(name, {&v.r, &v.g, &v.b, &v.a});
    }
    void Reference(std::string_view name, Handle& target, const RefType& type) override {
        // With no matching element the target keeps its old value; only an element that was found
        // can set it to null.
        pugi::xml_node node = Next(name);
        if (!node) return;
        Handle h{node.attribute("index").as_uint(), node.attribute("generation").as_uint()};
        Object* object = handles::Resolve(h);
        // A target that died since the write, or of another type, reads as null.
        target = object && type.accepts(object) ? h : Handle{};
    }
    // Returns the number of elements in the text, whatever size the list has now. Every child node
    // counts, so stray text between the items would count too.
    size_t BeginList(std::string_view name, size_t) override {
        pugi::xml_node node = Next(name);
        size_t count = 0;
        if (node)
            for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
                ++count;
        // Pushed even when the element was not found, because EndList pops in any case. The empty
        // frame keeps the parent's frame from being popped in its place.
        m_Stack.push_back({node, node ? node.first_child() : pugi::xml_node()});
        return m_Error.empty() ? count : 0;
    }
    void EndList() override { m_Stack.pop_back(); }
    bool BeginStruct(std::string_view name) override {
        pugi::xml_node node = Next(name);
        // Unlike BeginList, nothing is pushed on failure, so EndStruct must not follow a false
        // return; it would pop the parent's frame.
        if (!node) return false;
        m_Stack.push_back({node, node.first_child()});
        return true;
    }
    void EndStruct() override { m_Stack.pop_back(); }

private:
    // An open element with a cursor to its next unread child; the cursor is null once the children
    // are used up.
    struct Frame {
        pugi::xml_node node;
        pugi::xml_node next;
    };

    // The next element, which must carry the field's name; none after an error.
    pugi::xml_node Next(std::string_view name) {
        if (!m_Error.empty()) return {};
        Frame& frame = m_Stack.back();
        pugi::xml_node node = frame.next;
        // Asking for "speed" where <name> stands gives "XML field 'speed': found <name>"; past the
        // last child it gives "missing".
        if (!node || ElementName(name) != node.name()) {
            Fail(name, node ? std::string("found <") + node.name() + ">" : "missing");
            return {};
        }
        // The cursor moves in the parent's frame before a list or struct pushes its own, so after
        // the matching pop reading goes on with the following sibling.
        frame.next = node.next_sibling();
        return node;
    }
    // An element without text gives an empty string, which is a value; nullopt means there was no
    // fitting element and the error is already set.
    std::optional<std::string> Take(std::string_view name) {
        pugi::xml_node node = Next(name);
        if (!node) return std::nullopt;
        return std::string(node.text().get());
    }
    template <class T>
    void NumberField(std::string_view name, T& v) {
        if (auto text = Take(name))
            if (!ParseNumber(*text, v)) Fail(name, "not a number: '" + *text + "'");
    }
    // Fills the components left to right and stops at the first missing or malformed one; those
    // before it keep their new values.
    void FloatsField(std::string_view name, std::initializer_list<float*> out) {
        auto text = Take(name);
        if (!text) return;
        std::istringstream in(*text);
        std::string word;
        for (float* f : out)
            if (!(in >> word) || !ParseNumber(word, *f)) return Fail(name, "not enough numbers");
    }
    void Fail(std::string_view name, const std::string& problem) {
        // Only the first problem is kept, as it names the place where text and fields parted.
        if (m_Error.empty()) m_Error = "XML field '" + ElementName(name) + "': " + problem;
    }

    std::vector<Frame> m_Stack;
    std::string m_Error;
};

}  // namespace

std::string WriteXmlFields(const std::function<void(FieldVisitor&)>& visit) {
    pugi::xml_document doc;
    XmlWriter writer(doc.append_child(kRoot));
    visit(writer);
    std::ostringstream out;
    // Raw format adds no indentation or line breaks. The reader keeps blanks-only texts, so added
    // blanks would come back as nodes of their own, throw off the list counts and fail the name
    // check in Next.
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

bool ReadXmlFields(std::string_view xml, const std::function<void(FieldVisitor&)>& visit,
                   std::string& error) {
    pugi::xml_document doc;
    // Texts come back exactly: blanks-only texts kept, line ends not rewritten.
    const unsigned flags = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_eol;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), flags);
    if (!parsed) {
        error = std::string("XML: ") + parsed.description();
        return false;
    }
    pugi::xml_node root = doc.child(kRoot);
    if (!root) {
        error = "XML: no <object> root";
        return false;
    }
    XmlReader reader(root);
    // Runs to the end even after an error: the remaining values stay as they are, lists report 0
    // elements and structs are refused.
    visit(reader);
    // Also clears whatever `error` held before when the read succeeds.
    error = reader.Error();
    return error.empty();
}

}  // namespace engine
