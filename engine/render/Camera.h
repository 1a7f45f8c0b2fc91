#pragma once
// Camera: a perspective (or orthographic) view of the scene. The screen size comes from the
// world's display (SetPixelSize by the window or the headless runner); the field of view is the
// vertical angle in degrees.

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class Camera final : public Component {
    DW_COMPONENT(Camera, "Camera")

public:
    float FieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees) { m_FieldOfView = degrees; }
    bool Orthographic = false;
    float OrthographicSize = 5.0f;
    float NearClip = 0.3f;
    float FarClip = 1000.0f;
    Color Background{0.2f, 0.3f, 0.45f, 1.0f};
    /// Draw order when several cameras render; lower first.
    float Depth = 0;
    /// Marks the main camera (the one FindMain returns first).
    bool IsMain = true;

    int PixelWidth() const { return m_PixelWidth; }
    int PixelHeight() const { return m_PixelHeight; }
    void SetPixelSize(int width, int height) {
        m_PixelWidth = width;
        m_PixelHeight = height;
    }
    float Aspect() const {
        return m_PixelHeight > 0 ? float(m_PixelWidth) / float(m_PixelHeight) : 1.0f;
    }

    /// World point to screen pixels (origin bottom-left, z = distance in front of the camera).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// Screen pixels (z = distance) to a world point.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;

    /// The first active camera marked main in the loaded scenes, else any active camera.
    static Camera* FindMain(World& world);
    /// The first of `cameras` marked main, else the first; null when there is none.
    static Camera* MainOf(const std::vector<Camera*>& cameras);

    void Visit(FieldVisitor& v) override;

private:
    float m_FieldOfView = 60.0f;
    int m_PixelWidth = 1080;
    int m_PixelHeight = 1920;
};

}  // namespace engine
