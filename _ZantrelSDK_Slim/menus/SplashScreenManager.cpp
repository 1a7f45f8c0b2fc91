#include "_ZantrelSDK_Slim/menus/SplashScreenManager.h"

#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiTweens.h"

namespace ZantrelSDKSlim {

namespace {

void DoNothing() {}

engine::Transform* FindDescendant(engine::Transform& root, std::string_view name) {
    for (engine::Transform* child : root.Children()) {
        if (child->GetSceneObject()->Name() == name) return child;
        if (engine::Transform* found = FindDescendant(*child, name)) return found;
    }
    return nullptr;
}

engine::Image* FindImage(engine::Transform& root, std::string_view name) {
    engine::Transform* t = FindDescendant(root, name);
    return t ? t->GetSceneObject()->GetComponent<engine::Image>() : nullptr;
}

}  // namespace

SplashScreenManager::SplashScreenManager() {
    OnSplashScreenShownStart.Add(&DoNothing);
    OnSplashScreenShownFinished.Add(&DoNothing);
}

void SplashScreenManager::OnAwakeEvent() {
    Singleton<SplashScreenManager>::OnAwakeEvent();
    // Without an editor to fill them one at a time, every missing reference is filled here.
    for (int i = 0; i < 3; ++i)
        initRefs();
    const bool editor = GetWorld().App().IsEditor();
    if ((editor && ShowSplashOnEditor) || (!editor && ShowSplash)) showSplash();
}

void SplashScreenManager::OnDestroyed() {
    Singleton<SplashScreenManager>::OnDestroyed();
    // Ends the splash while this manager can still run the ending; once it is gone the library
    // would drop the timeline silently.
    m_Sequence.Kill();
}

engine::tween::Sequence SplashScreenManager::showSplash() {
    engine::tween::TweenManager& tweens = engine::tween::Tweens(GetWorld());
    engine::tween::Sequence sequence = tweens.NewSequence();
    m_Sequence = sequence;

    IsFinished = false;
    if (m_SplashBackground) m_SplashBackground->GetSceneObject()->SetActive(true);

    sequence.InsertCallback(0.1f, [this] { OnSplashScreenShownStart.Raise(); });
    sequence.AppendInterval(LogoFadeDelay);
    // Nothing to collect once the logo is gone: memory here is not garbage-collected.
    if (m_SplashLogo) {
        sequence.Append(engine::tween::AlphaTo(tweens, *m_SplashLogo, 0, LogoFadeDuration));
        // What the logo holds (its name under the mark) fades with it, rather than staying at
        // full strength until the canvas goes off.
        for (engine::UiGraphic* part :
             m_SplashLogo->GetSceneObject()->GetComponentsInChildren<engine::UiGraphic>(true))
            if (part != m_SplashLogo.Get())
                sequence.Join(engine::tween::AlphaTo(tweens, *part, 0, LogoFadeDuration));
    }
    sequence.AppendInterval(BackgroundFadeDelay);
    sequence.InsertCallback(
        LogoFadeDelay + LogoFadeDuration + BackgroundFadeDelay + BackgroundFadeDuration * 0.5f,
        [this] { setIsFinished(); });
    if (m_SplashBackground)
        sequence.Append(
            engine::tween::AlphaTo(tweens, *m_SplashBackground, 0, BackgroundFadeDuration));
    // The library kills a timeline after completing it, so the kill covers both endings and the
    // splash ends exactly once.
    sequence.OnKill([this] { onSequenceCompleted(); });
    sequence.SetTarget(engine::Ref<engine::Object>(this));
    return sequence;
}

void SplashScreenManager::onSequenceCompleted() {
    if (m_SplashCanvas) m_SplashCanvas->GetSceneObject()->SetActive(false);
    OnSplashScreenShownFinished.Raise();
}

void SplashScreenManager::setIsFinished() {
    IsFinished = true;
}

void SplashScreenManager::initRefs() {
    engine::SceneObject* self = GetSceneObject();
    if (!m_SplashCanvas) {
        m_SplashCanvas = self->GetComponentInChildren<engine::Canvas>(true);
        return;
    }
    if (!m_SplashBackground) {
        m_SplashBackground = FindImage(*self->GetTransform(), "SplashBackground");
        return;
    }
    if (!m_SplashLogo) m_SplashLogo = FindImage(*self->GetTransform(), "SplashLogo");
}

void SplashScreenManager::Visit(engine::FieldVisitor& v) {
    Singleton<SplashScreenManager>::Visit(v);
    engine::Field(v, "ShowSplash", ShowSplash);
    engine::Field(v, "ShowSplashOnEditor", ShowSplashOnEditor);
    engine::Field(v, "IsFinished", IsFinished);
    engine::Field(v, "LogoFadeDuration", LogoFadeDuration);
    engine::Field(v, "LogoFadeDelay", LogoFadeDelay);
    engine::Field(v, "BackgroundFadeDuration", BackgroundFadeDuration);
    engine::Field(v, "BackgroundFadeDelay", BackgroundFadeDelay);
    engine::Field(v, "m_SplashCanvas", m_SplashCanvas);
    engine::Field(v, "m_SplashBackground", m_SplashBackground);
    engine::Field(v, "m_SplashLogo", m_SplashLogo);
}

}  // namespace ZantrelSDKSlim
