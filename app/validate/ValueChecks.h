#pragma once
// Value checks: the values of one object that load but cannot work.
//
// Refused, each as "<where>: '<object path>': <what>": a node scaled to nothing or mirrored (a
// scale not above 0 on every axis), a layer outside 0..31, a MeshRenderer mesh the engine has
// not got, a Rigidbody whose mass is not a positive finite number, a collider of no size (a
// box's size, a sphere's radius, a capsule's or cylinder's radius and height not above 0,
// named as "<Type>.<field>"), and any number field of any component (vectors, rotations and
// colours included) that is infinite or NaN.
//
// The load checks run these on every object of every scene and template copy; a new check of an
// object's or a component's value goes into CheckObjectValues. Values of the settings assets are
// checked in SettingsChecks.h.

#include <string>

namespace engine {
class SceneObject;
}
class Report;

void CheckObjectValues(engine::SceneObject& o, const std::string& where, Report& report);
