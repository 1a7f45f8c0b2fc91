#pragma once
// SplashScreenManager: the publisher's splash at start. A full-screen background with a logo over
// it; the logo fades out, then the background, then the splash canvas is switched off.
//
// Timeline (one sequence of the tween library, on scaled time), from its start:
//   0.1 s                            OnSplashScreenShownStart
//   LogoFadeDelay                    the logo starts fading (LogoFadeDuration)
//   + LogoFadeDuration + BackgroundFadeDelay
//                                    the background starts fading (BackgroundFadeDuration)
//   half-way through that fade       IsFinished set again
//   end, or a kill at any point      canvas off, then OnSplashScreenShownFinished, once
// A missing logo or background leaves its fade out; every other time stays where it is.
//
// It plays at creation when the flags allow it (ShowSplashOnEditor in the editor, ShowSplash
// elsewhere); otherwise nothing is built and the scene's canvas is left as it is. Destroying the
// manager mid-way kills the timeline, which still ends the splash as above.

#include "_ZantrelSDK_Slim/core/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {
class Canvas;
class Image;
}  // namespace engine

namespace ZantrelSDKSlim {

class SplashScreenManager : public Singleton<SplashScreenManager> {
    DW_COMPONENT(SplashScreenManager, "ZantrelSDKSlim.SplashScreenManager")

public:
    SplashScreenManager();

    /// 0.1 s into the splash. Starts with a handler that does nothing.
    engine::Event<> OnSplashScreenShownStart;
    /// When the splash has ended and its canvas is off. Starts with a handler that does nothing.
    engine::Event<> OnSplashScreenShownFinished;
    bool ShowSplash = false;
    bool ShowSplashOnEditor = false;
    /// False while the splash plays, true again half-way through the background's fade.
    bool IsFinished = true;
    float LogoFadeDuration = 1.75f;
    float LogoFadeDelay = 1.0f;
    float BackgroundFadeDuration = 1.25f;
    float BackgroundFadeDelay = 0;

    void OnAwakeEvent() override;
    void OnDestroyed() override;

    /// Builds and starts the timeline.
    engine::tween::Sequence showSplash();
    void onSequenceCompleted();
    void setIsFinished();
    /// Fills the first missing reference, in the order canvas, background, logo: the first canvas
    /// on this object or below it, then the descendants named "SplashBackground" and
    /// "SplashLogo" (depth-first). One reference per call.
    void initRefs();

    void Visit(engine::FieldVisitor& v) override;

private:
    engine::Ref<engine::Canvas> m_SplashCanvas;
    engine::Ref<engine::Image> m_SplashBackground;
    engine::Ref<engine::Image> m_SplashLogo;
    engine::tween::Sequence m_Sequence;
};

}  // namespace ZantrelSDKSlim
