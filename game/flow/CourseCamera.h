#pragma once
// The camera as the level session sees it: each course is framed as soon as it is built. The
// follow camera (gameplay/CameraFollow.h) implements it; the session finds the active one by
// it, so that the flow needs nothing of the gameplay, which builds on it.

namespace engine {
class SceneObject;
}

class CourseCamera {
public:
    virtual void FrameCourse(const engine::SceneObject& level) = 0;
    /// Whether the welcome screen is up, waiting for the first tap of the run: its button covers
    /// the low part of the screen, so the pair is framed higher until then.
    virtual void FrameForWelcome(bool welcomeUp) = 0;

protected:
    ~CourseCamera() = default;
};
