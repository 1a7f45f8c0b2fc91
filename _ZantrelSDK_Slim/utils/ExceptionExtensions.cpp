/*
 * Builds a multi-line text report about a caught exception. StackFrame::Here splits the catching
 * function's name into namespace, class and method; ToLogString writes that frame, the exception's
 * message and type, a nested exception if there is one, any extra text, and the current world's
 * device data. For an object, the header's templates produce the extra text by running a
 * FieldDumper through its Visit. That type is local to this file, so MakeDumper creates it and
 * DumperText reads it back through the FieldVisitor base.
 */
#include "_ZantrelSDK_Slim/utils/ExceptionExtensions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string_view>
#include <typeinfo>

#include "engine/core/World.h"
#include "engine/platform/DeviceInfo.h"

namespace ZantrelSDKSlim {

namespace {

constexpr const char* kCrlf = "\r\n";
constexpr const char* kIndent = "   ";

std::string TypeName(const std::exception& e) {
    // The reference is to a polymorphic type, so typeid gives the type actually thrown, not
    // std::exception.
    const char* mangled = typeid(e).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // __cxa_demangle allocates with malloc, so the buffer is released with free, after the name
    // has been copied. On failure the pointer is null, which free accepts, and the raw name is
    // used.
    std::free(demangled);
    return name;
}

// An empty part is left out together with its dot: a full frame gives "at ns.Class.Method", a
// global function just "at Method".
std::string TraceOf(const StackFrame& frame) {
    std::string trace = "at ";
    if (!frame.Namespace.empty()) trace += frame.Namespace + ".";
    if (!frame.ClassName.empty()) trace += frame.ClassName + ".";
    return trace + frame.MethodName;
}

// One level of fields: plain values as text, structs and lists by their name only.
class FieldDumper final : public engine::FieldVisitor {
public:
    std::string text;

    void Value(std::string_view name, bool& v) override { Add(name, v ? "True" : "False"); }
    void Value(std::string_view name, int& v) override { Add(name, std::to_string(v)); }
    void Value(std::string_view name, int64_t& v) override { Add(name, std::to_string(v)); }
    // std::to_string writes six decimals, so 0.5 appears as 0.500000.
    void Value(std::string_view name, float& v) override { Add(name, std::to_string(v)); }
    void Value(std::string_view name, double& v) override { Add(name, std::to_string(v)); }
    void Value(std::string_view name, std::string& v) override { Add(name, v); }
    void Value(std::string_view name, engine::Vec2& v) override {
        Add(name, "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")");
    }
    void Value(std::string_view name, engine::Vec3& v) override {
        Add(name, "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " +
                      std::to_string(v.z) + ")");
    }
    void Value(std::string_view name, engine::Vec4&) override { Add(name, "(vector)"); }
    void Value(std::string_view name, engine::Quat&) override { Add(name, "(rotation)"); }
    void Value(std::string_view name, engine::Color&) override { Add(name, "(colour)"); }
    void Reference(std::string_view name, engine::Handle& target, const engine::RefType&) override {
        engine::Object* object = engine::handles::Resolve(target);
        // A handle that resolves to no object is still listed, as "null".
        Add(name, object ? object->Name() : "null");
    }
    // Items are walked (a list must keep its size) but not written.
    size_t BeginList(std::string_view name, size_t currentSize) override {
        // Must come before the depth goes up, or Add would drop the summary along with the items.
        Add(name, "[" + std::to_string(currentSize) + " items]");
        ++m_Depth;
        return currentSize;
    }
    // Balances BeginList; without it the fields after a list would stay suppressed.
    void EndList() override { --m_Depth; }
    bool BeginStruct(std::string_view name) override {
        Add(name, "{...}");
        // The depth is not raised here as it is for lists; leaving out the inner fields rests on
        // this false result.
        return false;
    }
    void EndStruct() override {}

private:
    void Add(std::string_view name, const std::string& value) {
        if (m_Depth > 0) return;
        if (!text.empty()) text += ", ";
        text += std::string(name) + ": " + value;
    }
    int m_Depth = 0;
};

}  // namespace

// For "void a::b::C::Run(int) const" the parameter list is cut first, then all up to the last
// space, leaving "a::b::C::Run": Namespace "a.b", ClassName "C", MethodName "Run". The default
// argument is evaluated at the call, so Here() describes its caller.
StackFrame StackFrame::Here(std::source_location where) {
    // GCC writes "ret ns::Class::Method(args)"; keep the qualified name before the arguments.
    std::string_view name = where.function_name();
    // Cut the parameter list: the bracket group that closes last ("f(int) const").
    if (size_t close = name.rfind(')'); close != std::string_view::npos) {
        int depth = 0;
        // The test looks at i before the decrement, so the body runs from close down to 0 and the
        // unsigned index never wraps inside it.
        for (size_t i = close + 1; i-- > 0;) {
            if (name[i] == ')') ++depth;
            // Counting depth keeps inner brackets from ending the search: in "f(void (*)(int))"
            // the cut falls right after f.
            if (name[i] == '(' && --depth == 0) {
                name = name.substr(0, i);
                break;
            }
        }
    }
    // Drops the return type. This has to follow the cut above, since parameters can contain spaces
    // too.
    if (size_t space = name.rfind(' '); space != std::string_view::npos)
        name = name.substr(space + 1);
    StackFrame frame;
    size_t last = name.rfind("::");
    frame.MethodName = std::string(last == std::string_view::npos ? name : name.substr(last + 2));
    // With no scope, Namespace and ClassName stay empty.
    if (last == std::string_view::npos) return frame;
    std::string_view scope = name.substr(0, last);
    size_t cls = scope.rfind("::");
    // The innermost scope is taken as the class, so "Class::Method" leaves Namespace empty.
    frame.ClassName = std::string(cls == std::string_view::npos ? scope : scope.substr(cls + 2));
    if (cls != std::string_view::npos) {
        std::string ns(scope.substr(0, cls));
        for (size_t at; (at = ns.find("::")) != std::string::npos;)
            ns.replace(at, 2, ".");
        frame.Namespace = ns;
    }
    return frame;
}

std::unique_ptr<engine::FieldVisitor> ExceptionExtensions::MakeDumper() {
    return std::make_unique<FieldDumper>();
}

std::string ExceptionExtensions::DumperText(engine::FieldVisitor& dumper) {
    // The cast is unchecked, so the visitor must be one that MakeDumper returned.
    return static_cast<FieldDumper&>(dumper).text;
}

std::string ExceptionExtensions::ToLogString(const std::exception& excep,
                                             const StackFrame& stackFrame,
                                             const std::string& AdditionalInfo) {
    const std::string crlf = kCrlf, indent = kIndent;
    std::string s;
    s += "Exception Location:" + crlf;
    s += indent + "Namespace: " + stackFrame.Namespace + crlf;
    s += indent + "Class Name: " + stackFrame.ClassName + crlf;
    s += indent + "Method Name: " + stackFrame.MethodName + crlf;
    s += "Exception Information:" + crlf;
    s += indent + "Message: " + excep.what() + crlf;
    s += indent + "Source: " + TypeName(excep) + crlf + crlf;
    s += "Stack Trace: " + crlf + " " + TraceOf(stackFrame) + crlf + crlf;

    try {
        // Does nothing when no exception is nested; otherwise it throws the inner one, so the
        // handlers below can read it. Only one level is followed: an exception nested in the inner
        // one is not reported.
        std::rethrow_if_nested(excep);
    } catch (const std::exception& inner) {
        s += indent + crlf + "Inner Exception Info:" + crlf;
        s += indent + indent + "Message: " + inner.what() + crlf;
        s += indent + indent + "Source: " + TypeName(inner) + crlf;
        s += indent + indent + "Stack Trace: " + TraceOf(stackFrame) + crlf;
    } catch (...) {
        // A nested value such as a thrown int has no message or type to read here, so the same
        // headings are written with blanks.
        s += indent + crlf + "Inner Exception Info:" + crlf;
        s += indent + indent + "Message: (not a std::exception)" + crlf;
        s += indent + indent + "Source: " + crlf;
        s += indent + indent + "Stack Trace: " + crlf;
    }

    if (!AdditionalInfo.empty()) {
        s += "Additional Object Info" + crlf;
        s += indent + AdditionalInfo + crlf;
    }

    s += "Device Info:" + crlf;
    // Without a current world the defaults are printed, so the device headings appear in every
    // report.
    engine::DeviceInfo device;
    if (engine::World* world = engine::World::Current()) device = engine::DeviceInfoOf(*world);
    s += indent + "Device OS: " + device.OperatingSystem + " " + crlf;
    s += indent + "Device Model: " + device.Model + " " + crlf;
    s += indent + "Device Type: " + device.Type + " " + crlf;
    s += indent + "Device Name: " + device.Name + " " + crlf;
    s += indent + "Device ID: " + device.UniqueIdentifier + " " + crlf;
    s += indent + "Device Memory: " + std::to_string(device.SystemMemoryMB) + " " + crlf;
    return s;
}

}  // namespace ZantrelSDKSlim
