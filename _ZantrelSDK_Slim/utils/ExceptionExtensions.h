#pragma once
// ExceptionExtensions::ToLogString: a report of a caught exception for the log or a bug report:
// where it was caught, what it says, an optional object dump, and the device.
//
//   try { ... } catch (const std::exception& e) {
//       log.Error(ExceptionExtensions::ToLogString(e, StackFrame::Here(), &settings));
//   }
//
// Layout (CRLF line breaks, a three-blank indent), headings in this order: "Exception
// Location:", "Exception Information:", "Inner Exception Info:" (only for a nested exception,
// std::throw_with_nested), "Additional Object Info" (only with an object), "Device Info:".
// C++ exceptions carry no source and no stack trace of their own: the source is the
// exception's type name and the trace is the catching frame.

#include <exception>
#include <memory>
#include <source_location>
#include <string>

#include "engine/core/Reflect.h"

namespace ZantrelSDKSlim {

/// The frame an exception was caught in.
struct StackFrame {
    std::string Namespace;
    std::string ClassName;
    std::string MethodName;

    /// The calling function, split from its qualified name ("ns::Class::Method").
    static StackFrame Here(std::source_location where = std::source_location::current());
};

class ExceptionExtensions {
public:
    /// `AdditionalInfo` is an object's text dump; empty for none.
    static std::string ToLogString(const std::exception& excep, const StackFrame& stackFrame,
                                   const std::string& AdditionalInfo = {});

    /// With an object whose fields are dumped one level deep.
    template <engine::Visitable T>
    static std::string ToLogString(const std::exception& excep, const StackFrame& stackFrame,
                                   T* AdditionalInfo) {
        return ToLogString(excep, stackFrame,
                           AdditionalInfo ? DumpObjectFields(*AdditionalInfo) : std::string());
    }

    /// "Name: value" per field, nested structs and lists summarised, joined by ", ".
    template <engine::Visitable T>
    static std::string DumpObjectFields(T& object) {
        auto dumper = MakeDumper();
        object.Visit(*dumper);
        return DumperText(*dumper);
    }

private:
    static std::unique_ptr<engine::FieldVisitor> MakeDumper();
    static std::string DumperText(engine::FieldVisitor& dumper);
};

}  // namespace ZantrelSDKSlim
