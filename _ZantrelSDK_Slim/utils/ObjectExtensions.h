#pragma once
// ObjectExtensions: type tests and conversions, and deep copies through XML text.
//
//   if (ObjectExtensions::IsA<engine::Canvas>(component)) ...
//   auto* button = ObjectExtensions::As<engine::Button>(component);     // nullptr when not one
//   std::unique_ptr<PoolConfig> copy = ObjectExtensions::Clone(&config);
//
// Rules:
// - The tests look at the dynamic type; a null object is no T.
// - Clone writes every field that the type's Visit lists to XML and reads it back into a new,
//   default-built T: nested structs and lists are copied, references still name the same
//   objects. A null item gives null; a copy that cannot be read back gives null with an error
//   line.

#include <memory>
#include <string>

#include "engine/core/Reflect.h"
#include "engine/scene/XmlFields.h"

namespace ZantrelSDKSlim {

class ObjectExtensions {
public:
    template <class T, class U>
    static bool IsA(const U* obj) {
        return dynamic_cast<const T*>(obj) != nullptr;
    }
    template <class T, class U>
    static bool IsNotA(const U* obj) {
        return !IsA<T>(obj);
    }
    template <class T, class U>
    static T* As(U* obj) {
        return dynamic_cast<T*>(obj);
    }
    template <class U>
    static bool HasValue(const U* obj) {
        return obj != nullptr;
    }

    template <engine::Visitable T>
    static std::unique_ptr<T> Clone(const T* item) {
        if (!item) return nullptr;
        // Visit is the one field list for reading and writing, so it is not const.
        std::string xml = engine::WriteXml(const_cast<T&>(*item));
        auto copy = std::make_unique<T>();
        std::string error;
        if (!engine::ReadXml(xml, *copy, error)) {
            ReportCloneError(error);
            return nullptr;
        }
        return copy;
    }

private:
    static void ReportCloneError(const std::string& error);
};

}  // namespace ZantrelSDKSlim
