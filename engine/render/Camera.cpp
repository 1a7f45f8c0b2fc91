/*
 * Builds view and projection matrices from a camera's transform and lens settings, and maps points
 * between world and screen. The way to the screen uses both matrices, but the way back works from
 * the lens settings directly, so a change to the projection must be made in both. It also picks
 * the main camera and hands the settings to a field visitor.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/World.h"

namespace engine {

glm::mat4 Camera::ViewMatrix() const {
    // Left-handed view: the camera looks along its +z.
    Transform* t = GetTransform();
    Vec3 eye = t->Position();
    return glm::lookAtLH(eye, eye + t->Forward(), t->Up());
}

glm::mat4 Camera::ProjectionMatrix() const {
    if (Orthographic) {
        // Half extents: size 5 at 1080x1920 shows 10 units of height and 5.625 of width.
        float h = OrthographicSize, w = h * Aspect();
        return glm::orthoLH_NO(-w, w, -h, h, NearClip, FarClip);
    }
    return glm::perspectiveLH_NO(glm::radians(m_FieldOfView), Aspect(), NearClip, FarClip);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec4 clip = ProjectionMatrix() * ViewMatrix() * Vec4(world, 1.0f);
    Vec3 local = GetTransform()->InverseTransformPoint(world);
    // In perspective, w is the depth along the view axis, so a point level with the eye would
    // divide by zero; orthographic w stays 1.
    if (std::abs(clip.w) < 1e-9f) return {0, 0, local.z};
    Vec3 ndc = Vec3(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * m_PixelWidth, (ndc.y * 0.5f + 0.5f) * m_PixelHeight, local.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    float nx = screen.x / m_PixelWidth * 2.0f - 1.0f;
    float ny = screen.y / m_PixelHeight * 2.0f - 1.0f;
    Vec3 local;
    if (Orthographic) {
        local = {nx * OrthographicSize * Aspect(), ny * OrthographicSize, screen.z};
    } else {
        float tanHalf = std::tan(glm::radians(m_FieldOfView) * 0.5f);
        // The visible half-height grows with distance: at 60 degrees and z = 10, the top edge (ny
        // = 1) lies about 5.77 units up.
        local = {nx * tanHalf * Aspect() * screen.z, ny * tanHalf * screen.z, screen.z};
    }
    return GetTransform()->TransformPoint(local);
}

Camera* Camera::FindMain(World& world) {
    return MainOf(world.FindObjectsOfType<Camera>());
}

Camera* Camera::MainOf(const std::vector<Camera*>& cameras) {
    for (Camera* c : cameras)
        if (c->IsMain) return c;
    return cameras.empty() ? nullptr : cameras.front();
}

void Camera::Visit(FieldVisitor& v) {
    // The pixel size is not visited below, as it comes from the display.
    Component::Visit(v);
    Field(v, "fieldOfView", m_FieldOfView);
    Field(v, "orthographic", Orthographic);
    Field(v, "orthographicSize", OrthographicSize);
    Field(v, "nearClip", NearClip);
    Field(v, "farClip", FarClip);
    Field(v, "background", Background);
    Field(v, "depth", Depth);
    Field(v, "isMain", IsMain);
}

}  // namespace engine
