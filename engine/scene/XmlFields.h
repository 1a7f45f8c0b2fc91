#pragma once
// Objects as XML text, through their one Visit function: the deep-copy serializer.
//
//   std::string xml = engine::WriteXml(settings);
//   Settings copy;
//   std::string error;
//   if (!engine::ReadXml(xml, copy, error)) log.Error(error);
//
// Format: a root element <object>; one element per field, named by the field ("item" for list
// elements), plain values as text (floats in their shortest exact form, so a copy reads back
// the same bits), structs and lists as nested elements, references as <name index= generation=>
// (the same live object, not a copy of it).
// Reading walks the fields in the same order as writing: it reads what this build wrote, not
// files edited by hand. An element that does not fit its field is an error that stops the read;
// the object is then left as far as it was filled.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Reflect.h"

namespace engine {

/// The XML text of what `visit` lists.
std::string WriteXmlFields(const std::function<void(FieldVisitor&)>& visit);
/// Fills what `visit` lists from `xml`; false with `error` set when the text does not fit.
bool ReadXmlFields(std::string_view xml, const std::function<void(FieldVisitor&)>& visit,
                   std::string& error);

template <Visitable T>
std::string WriteXml(T& object) {
    return WriteXmlFields([&](FieldVisitor& v) { object.Visit(v); });
}

template <Visitable T>
bool ReadXml(std::string_view xml, T& object, std::string& error) {
    return ReadXmlFields(
        xml, [&](FieldVisitor& v) { object.Visit(v); }, error);
}

}  // namespace engine
