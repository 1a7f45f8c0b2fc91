/*
 * Turns collider descriptions into Bullet shapes and into the mass properties of the body that
 * carries them. The volume of each solid child sets its weight in the centre of mass and its share
 * of the body's mass. The inertia then takes each share's own moments, rotates them into the
 * entry's frame and shifts them to the given centre, so the centre has to be known first. Volumes
 * and moments use the sizes as described, while the Bullet shapes use sizes raised to kMinSize.
 */
#include "engine/physics/Shapes.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/physics/BulletMath.h"

namespace engine::physics_detail {

float Volume(const ColliderShape& s) {
    constexpr float pi = math::kPi;
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            return 8 * s.halfExtents.x * s.halfExtents.y * s.halfExtents.z;
        case ColliderShape::Kind::Sphere:
            return 4.0f / 3.0f * pi * s.radius * s.radius * s.radius;
        case ColliderShape::Kind::Capsule: {
            // The height includes both caps. Height 2 and radius 0.5 leave a cylinder of 1; a
            // height below the diameter leaves none, and the capsule counts as a sphere.
            float cyl = std::max(0.0f, s.height - 2 * s.radius);
            return pi * s.radius * s.radius * cyl +
                   4.0f / 3.0f * pi * s.radius * s.radius * s.radius;
        }
        case ColliderShape::Kind::Cylinder:
            return pi * s.radius * s.radius * s.height;
    }
    return 0;
}

Vec3 Moments(const ColliderShape& s, float m) {
    // The two axes across the shape's own axis share one moment by symmetry.
    auto alongAxis = [&](float axial, float cross) {
        Vec3 out(cross);
        out[s.axis] = axial;
        return out;
    };
    float r2 = s.radius * s.radius;
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            Vec3 d = s.halfExtents * 2.0f;
            return Vec3(d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y) *
                   (m / 12);
        }
        case ColliderShape::Kind::Sphere:
            return Vec3(0.4f * m * r2);
        case ColliderShape::Kind::Cylinder:
            return alongAxis(0.5f * m * r2, m * (3 * r2 + s.height * s.height) / 12);
        case ColliderShape::Kind::Capsule: {
            float h = std::max(0.0f, s.height - 2 * s.radius);
            // Pi cancels out because only ratios are used. With r = 1 and h = 2, vc is 2 and vh is
            // 2/3, so the cylinder gets 0.6 of the mass and each cap 0.2.
            float vc = h * r2, vh = 2.0f / 3.0f * s.radius * r2;  // cylinder, one cap (over pi)
            float total = vc + 2 * vh;
            float mc = total > 0 ? m * vc / total : 0, mh = total > 0 ? m * vh / total : 0;
            float axial = mc * r2 / 2 + 2 * mh * 0.4f * r2;
            // The cap term is the parallel axis rule for a hemisphere, whose centre of mass lies
            // 3/8 of the radius from its flat face. At h = 0 it falls back to the sphere's 0.4 m
            // r².
            float cross = mc * (h * h / 12 + r2 / 4) +
                          2 * mh * (0.4f * r2 + h * h / 4 + 3 * h * s.radius / 8);
            return alongAxis(axial, cross);
        }
    }
    return Vec3(m);
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s) {
    float r = std::max(s.radius, kMinSize);
    float h = std::max(s.height, kMinSize);
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            return std::make_unique<btBoxShape>(ToBt(glm::max(s.halfExtents, Vec3(kMinSize))));
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(r);
        case ColliderShape::Kind::Capsule: {
            // Bullet wants the length between the cap centres, not the full height.
            float cyl = std::max(0.0f, s.height - 2 * r);
            if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
            if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
            return std::make_unique<btCapsuleShape>(r, cyl);
        }
        case ColliderShape::Kind::Cylinder: {
            // Bullet's cylinders take half extents, with half the height in the slot of the
            // shape's axis.
            if (s.axis == 0) return std::make_unique<btCylinderShapeX>(btVector3(h / 2, r, r));
            if (s.axis == 2) return std::make_unique<btCylinderShapeZ>(btVector3(r, r, h / 2));
            return std::make_unique<btCylinderShape>(btVector3(r, h / 2, r));
        }
    }
    return std::make_unique<btSphereShape>(r);
}

Vec3 SolidCenter(const std::vector<ChildDesc>& children) {
    float total = 0;
    Vec3 sum(0, 0, 0);
    for (const ChildDesc& d : children)
        if (!d.trigger) {
            // The floor lets solids without volume still count: when all are flat, the centre is
            // their plain average. Volumes 1 at x = 0 and 3 at x = 4 give x = 3.
            float v = std::max(Volume(d.shape), 1e-12f);
            sum += d.position * v;
            total += v;
        }
    return total > 0 ? sum / total : Vec3(0, 0, 0);
}

Vec3 Inertia(const std::vector<ChildDesc>& children, float mass, Vec3 center) {
    float total = 0;
    int solid = 0;
    for (const ChildDesc& d : children)
        if (!d.trigger) {
            total += Volume(d.shape);
            ++solid;
        }
    if (solid == 0) return Vec3(mass / 6);  // a unit cube
    glm::mat3 tensor(0.0f);
    for (const ChildDesc& d : children) {
        if (d.trigger) continue;
        // When no solid has any volume, the mass is split equally, which also avoids dividing by
        // zero.
        float m = total > 0 ? mass * Volume(d.shape) / total : mass / static_cast<float>(solid);
        glm::mat3 r = glm::mat3_cast(d.rotation);
        Vec3 moments = Moments(d.shape, m);
        // R D Rᵀ turns the child's principal moments into a tensor along the entry's axes.
        glm::mat3 local = r *
                          glm::mat3(glm::vec3(moments.x, 0, 0), glm::vec3(0, moments.y, 0),
                                    glm::vec3(0, 0, moments.z)) *
                          glm::transpose(r);
        Vec3 o = d.position - center;
        // Parallel axis rule: a mass of 3 offset by (2, 0, 0) adds 12 about y and z and nothing
        // about x.
        local += m * (glm::dot(o, o) * glm::mat3(1.0f) - glm::outerProduct(o, o));
        tensor += local;
    }
    // Bullet reads a zero moment as an axis that can't turn, so each one is kept above zero.
    return glm::max(Vec3(tensor[0][0], tensor[1][1], tensor[2][2]), Vec3(1e-9f));
}

}  // namespace engine::physics_detail
