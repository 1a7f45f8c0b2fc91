/*
 * Sways child objects like trees in the wind by writing their rotation from sine waves of the game
 * time. OnStarted makes a record for each child and Draw fills it with random values, which
 * OnFrame then only reads. The angle comes from the time itself and not from the previous frame,
 * so no drift builds up.
 */
#include "game/gameplay/TreeSwinger.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace {

// A value of 5 with a spread of 1 gives a result between 4 and 6.
float Around(engine::Random& random, float value, float spread) {
    return value + random.Range(-spread, spread);
}

}  // namespace

void TreeSwinger::OnStarted() {
    // The children are gathered once, so a tree added later does not sway.
    for (engine::Transform* child : GetTransform()->Children()) {
        SwingingTree record;
        record.tree = child;
        Draw(record);
        trees.push_back(record);
    }
}

void TreeSwinger::OnFrame() {
    const float t = GetWorld().GetTime().Time();
    for (const SwingingTree& record : trees) {
        engine::Transform* tree = record.tree.Get();
        if (!tree) continue;
        // An amplitude of 5 at speed 1 tilts the tree between -5 and 5 degrees and repeats about
        // every 6.28 seconds.
        const float x = record.maxAngleX * std::sin(t * record.speedX);
        const float y =
            enableYAxisSwinging ? record.maxAngleY * std::sin(t * record.speedY) : record.direction;
        tree->SetEulerAngles({x, y, 0});
    }
}

void TreeSwinger::OnValidate() {
    for (SwingingTree& record : trees) {
        if (engine::Transform* tree = record.tree.Get())
            tree->SetRotation(engine::math::Identity());
        Draw(record);
    }
}

void TreeSwinger::Draw(SwingingTree& record) {
    // The generator is the world's own, so adding or reordering draws here changes which random
    // number each later value gets.
    engine::Random& random = GetWorld().GetRandom();
    record.speedX = Around(random, swingSpeedX, swingSpeedRandomnessX);
    record.speedY = Around(random, swingSpeedY, swingSpeedRandomnessY);
    record.maxAngleX = Around(random, swingMaxAngleX, swingMaxAngleRandomnessX);
    record.maxAngleY = Around(random, swingMaxAngleY, swingMaxAngleRandomnessY);
    record.direction = Around(random, direction, directionRandomness);
}

void TreeSwinger::Visit(engine::FieldVisitor& v) {
    Component::Visit(v);
    engine::Field(v, "swingSpeedX", swingSpeedX);
    engine::Field(v, "swingSpeedRandomnessX", swingSpeedRandomnessX);
    engine::Field(v, "swingSpeedY", swingSpeedY);
    engine::Field(v, "swingSpeedRandomnessY", swingSpeedRandomnessY);
    engine::Field(v, "swingMaxAngleX", swingMaxAngleX);
    engine::Field(v, "swingMaxAngleRandomnessX", swingMaxAngleRandomnessX);
    engine::Field(v, "swingMaxAngleY", swingMaxAngleY);
    engine::Field(v, "swingMaxAngleRandomnessY", swingMaxAngleRandomnessY);
    engine::Field(v, "direction", direction);
    engine::Field(v, "directionRandomness", directionRandomness);
    engine::Field(v, "enableYAxisSwinging", enableYAxisSwinging);
    engine::Field(v, "swingDirection", swingDirection);
}
