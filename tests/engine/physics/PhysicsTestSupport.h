#pragma once
// Shared fixture of the physics suite: a TestWorld stepped one physics step a frame, object
// builders, and a recorder of contact and trigger reports.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Contact.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

namespace phystest {

using engine::Quat;
using engine::Vec3;

inline constexpr double kStep = 0.02;  // one frame of this length runs exactly one fixed step

/// Makes `o` a standing capsule like the course's: 2 tall, radius 0.25, a dynamic body without
/// gravity, held in place and free to tip about its origin.
inline engine::Rigidbody* MakeCoursePin(engine::SceneObject* o) {
    auto* shape = o->AddComponent<engine::CapsuleCollider>();
    shape->SetRadius(0.25f);
    shape->SetHeight(2);
    auto* body = o->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetConstraints(engine::RigidbodyConstraints::FreezePosition);
    body->SetCenterOfMass({0, 0, 0});
    return body;
}

/// Records every report as "<label>.<Hook>:<other tag>" into a shared list.
class Recorder : public engine::Component {
    DW_COMPONENT(Recorder, "Test.Recorder")

public:
    Recorder(std::vector<std::string>* lines, std::string label)
        : m_Lines(lines), m_Label(std::move(label)) {}

    void OnContactBegin(const engine::Contact& c) override { Hit("ContactBegin", c); }
    void OnContactStay(const engine::Contact& c) override { Hit("ContactStay", c); }
    void OnContactEnd(const engine::Contact& c) override { Hit("ContactEnd", c); }
    void OnTriggerBegin(const engine::Contact& c) override { Hit("TriggerBegin", c); }
    void OnTriggerStay(const engine::Contact& c) override { Hit("TriggerStay", c); }
    void OnTriggerEnd(const engine::Contact& c) override { Hit("TriggerEnd", c); }

    /// Runs after a report is recorded.
    std::function<void(const std::string& hook, const engine::Contact&)> then;
    // Copies of the contacts in order of arrival; draining the shared list with Take leaves these
    // in place.
    std::vector<engine::Contact> received;

private:
    // With label "capsule", a ContactBegin against an object tagged "Disc" adds
    // "capsule.ContactBegin:Disc". Both lists are filled before the callback runs, so the callback
    // already finds its own report in them.
    void Hit(const char* hook, const engine::Contact& c) {
        m_Lines->push_back(m_Label + "." + hook + ":" + c.otherTag);
        received.push_back(c);
        if (then) then(hook, c);
    }
    // Not owned: the list must stay alive for as long as reports can arrive.
    std::vector<std::string>* m_Lines;
    std::string m_Label;
};

class PhysicsTest : public ::testing::Test {
protected:
    std::vector<std::string> lines;  // before the world: reports may come until it is gone
    test_support::TestWorld rig{{.frameSeconds = kStep}};
    engine::World& w = rig.world;
    engine::PhysicsWorld& physics = engine::PhysicsOf(w);

    void Frame(int n = 1) { rig.Frames(n); }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }

    engine::SceneObject* Object(const std::string& name, Vec3 position,
                                const std::string& tag = "Untagged",
                                engine::Transform* parent = nullptr) {
        engine::SceneObject* o = w.CreateObject(name, parent);
        o->SetTag(tag);
        o->GetTransform()->SetPosition(position);
        return o;
    }
    Recorder* Record(engine::SceneObject* o, const std::string& label) {
        return o->AddComponent<Recorder>(&lines, label);
    }
    engine::BoxCollider* Box(engine::SceneObject* o, Vec3 size = {1, 1, 1}) {
        auto* c = o->AddComponent<engine::BoxCollider>();
        c->SetSize(size);
        return c;
    }
    engine::SphereCollider* Sphere(engine::SceneObject* o, float radius = 0.5f) {
        auto* c = o->AddComponent<engine::SphereCollider>();
        c->SetRadius(radius);
        return c;
    }
    engine::Rigidbody* Kinematic(engine::SceneObject* o) {
        auto* b = o->AddComponent<engine::Rigidbody>();
        b->SetIsKinematic(true);
        return b;
    }
    // Angular drag is zeroed so that spin stays exact: 90 degrees per second over ten frames turns
    // a free body by 18 degrees. Tests of drag set their own value afterwards.
    engine::Rigidbody* Dynamic(engine::SceneObject* o, bool gravity = true, float mass = 1) {
        auto* b = o->AddComponent<engine::Rigidbody>();
        b->SetUseGravity(gravity);
        b->SetMass(mass);
        b->SetAngularDrag(0);
        return b;
    }
};

}  // namespace phystest
