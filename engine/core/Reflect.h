#pragma once
// Field reflection: every component and asset type lists its serialized fields once, in its
// `Visit(FieldVisitor&)` function. Loading, copying (Instantiate) and state dumps are visitors.
//
//   void Visit(FieldVisitor& v) override {
//       Base::Visit(v);              // base fields first
//       Field(v, "m_Speed", m_Speed);
//       Field(v, "Target", Target);  // Ref<T>: a reference to another object or an asset
//   }
//
// Supported: bool, int, int64_t, float, double, std::string, Vec2/3/4, Quat, Color, enums (as
// int), Ref<T>, std::vector of any of these, and plain structs with a `Visit(FieldVisitor&)`.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {

/// What a reference field accepts; `accepts` is the type test of the field's target type.
struct RefType {
    std::string_view name;
    bool (*accepts)(Object*);
};

template <class T>
RefType RefTypeOf() {
    // A final type is matched by its type id alone: a failed dynamic cast walks the class tree,
    // and a reference to a component is tested against its object and its other components.
    if constexpr (std::is_final_v<T>)
        return {T::kTypeName, [](Object* o) { return o && typeid(*o) == typeid(T); }};
    else
        return {T::kTypeName, [](Object* o) { return dynamic_cast<T*>(o) != nullptr; }};
}

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Value(std::string_view name, bool& v) = 0;
    virtual void Value(std::string_view name, int& v) = 0;
    virtual void Value(std::string_view name, int64_t& v) = 0;
    virtual void Value(std::string_view name, float& v) = 0;
    virtual void Value(std::string_view name, double& v) = 0;
    virtual void Value(std::string_view name, std::string& v) = 0;
    virtual void Value(std::string_view name, Vec2& v) = 0;
    virtual void Value(std::string_view name, Vec3& v) = 0;
    virtual void Value(std::string_view name, Vec4& v) = 0;
    virtual void Value(std::string_view name, Quat& v) = 0;
    virtual void Value(std::string_view name, Color& v) = 0;
    virtual void Reference(std::string_view name, Handle& target, const RefType& type) = 0;
    /// Returns how many elements to visit; the caller resizes the list to that count first.
    virtual size_t BeginList(std::string_view name, size_t currentSize) = 0;
    virtual void EndList() = 0;
    /// Returns false to skip the struct's fields.
    virtual bool BeginStruct(std::string_view name) = 0;
    virtual void EndStruct() = 0;
};

template <class T>
concept Visitable = requires(T& t, FieldVisitor& v) {
    t.Visit(v);
};

template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value);

/// A reference field whose target type is only declared where the field is visited, because the
/// target's folder builds on this one: the field accepts the objects that implement `Interface`
/// (declared here), and `Interface::kImplementedBy` names the target type in load errors.
template <class Interface, class T>
void FieldByInterface(FieldVisitor& v, std::string_view name, Ref<T>& value) {
    Handle h = value.GetHandle();
    v.Reference(name, h, {Interface::kImplementedBy, [](Object* o) {
                              return dynamic_cast<Interface*>(o) != nullptr;
                          }});
    value = Ref<T>::FromObjectUnchecked(handles::Resolve(h));
}

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
}  // namespace detail

template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value) {
    if constexpr (std::is_enum_v<T>) {
        int i = static_cast<int>(value);
        v.Value(name, i);
        value = static_cast<T>(i);
    } else if constexpr (detail::IsRef<T>::value) {
        using Target = typename detail::IsRef<T>::Target;
        Handle h = value.GetHandle();
        v.Reference(name, h, RefTypeOf<Target>());
        value = Ref<Target>::FromObjectUnchecked(handles::Resolve(h));
    } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
        size_t n = v.BeginList(name, value.size());
        value.resize(n);
        for (size_t i = 0; i < n; ++i) {
            bool b = value[i];
            v.Value("", b);
            value[i] = b;
        }
        v.EndList();
    } else if constexpr (detail::IsVector<T>::value) {
        size_t n = v.BeginList(name, value.size());
        value.resize(n);
        for (auto& e : value)
            Field(v, "", e);
        v.EndList();
    } else if constexpr (Visitable<T>) {
        if (v.BeginStruct(name)) {
            value.Visit(v);
            v.EndStruct();
        }
    } else {
        v.Value(name, value);
    }
}

}  // namespace engine
