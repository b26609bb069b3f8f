/*
 * Changes scenes behind a fading cover. LoadSceneAsync hands the request to the one surviving
 * controller, whose routine fades in, loads, raises OnSceneChange and fades out, blocking touches
 * throughout. The object is kept across loads because the routine must outlive the scene it
 * replaces. Without a controller the scene is loaded directly, with no fade.
 */
#include "game/flow/LoadingCanvasController.h"

#include "game/util/Extensions.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"

PHX_REGISTER_COMPONENT(LoadingCanvasController, [](auto& t) {
    t.Field("raycaster", &LoadingCanvasController::raycaster);
    t.Field("fadingTime", &LoadingCanvasController::fadingTime);
    t.Field("easingFunctionIn", &LoadingCanvasController::easingFunctionIn);
    t.Field("easingFunctionOut", &LoadingCanvasController::easingFunctionOut);
    t.Field("fadingImage", &LoadingCanvasController::fadingImage);
});

LoadingCanvasController* LoadingCanvasController::instance() { return instance_.get(); }

void LoadingCanvasController::OnCreate() {
    // The first controller wins: a later one, such as from a scene loaded again, destroys its own
    // object and leaves instance_ alone.
    if (instance_) {
        phx::log::Warning("Trying to instantiate new Loading Canvas Controller, this shouldn't happend!");
        engine().Destroy(gameObject());
        return;
    }
    instance_ = this;
    engine().DontDestroyOnLoad(gameObject());
    SetAlpha(0.0f);
    SetTouchReceiver(false);
    fadeRoutine = {};
}

void LoadingCanvasController::OnDestroy() {
    // A rejected duplicate is destroyed too and must not clear the pointer to the controller in
    // use.
    if (instance_.get() == this) instance_ = nullptr;
}

void LoadingCanvasController::SetAlpha(float alpha) {
    if (phx::Image* image = fadingImage.get()) DrawableExtension::SetAlpha(*image, alpha);
}

void LoadingCanvasController::SetTouchReceiver(bool on) {
    if (phx::GroupOpacity* r = raycaster.get()) r->blocksRaycasts = on;
}

std::string LoadingCanvasController::Current() {
    phx::Engine* e = phx::Engine::Current();
    return e && e->activeScene() ? e->activeScene()->name() : std::string();
}

void LoadingCanvasController::LoadScene(const std::string& sceneName, phx::LoadSceneMode mode) {
    if (phx::Engine* e = phx::Engine::Current()) e->LoadScene(sceneName, mode);
}

void LoadingCanvasController::LoadSceneAsync(const std::string& sceneName, phx::LoadSceneMode mode) {
    if (LoadingCanvasController* c = instance())
        c->StartLoadingFade(sceneName, mode);
    else
        LoadScene(sceneName, mode);
}

// Returns null when there is no engine or no such scene is found, so callers must check before
// waiting on the result.
std::shared_ptr<phx::AsyncOperation> LoadingCanvasController::UnloadSceneAsync(const std::string& sceneName) {
    phx::Engine* e = phx::Engine::Current();
    if (!e || !e->FindScene(sceneName)) return nullptr;
    return e->UnloadSceneAsync(sceneName);
}

void LoadingCanvasController::StartLoadingFade(const std::string& sceneName, phx::LoadSceneMode mode) {
    if (fadeRoutine.Running()) return;  // one fade at a time; later requests are dropped
    fadeRoutine = StartRoutine(LoadingFade(sceneName, mode));
}

// The name is taken by value because the routine runs on over many frames, after the caller's
// string may be gone.
phx::Routine LoadingCanvasController::LoadingFade(std::string sceneName, phx::LoadSceneMode mode) {
    // Read once, so both fades of a run last equally long even if the field changes meanwhile. At
    // 0 both loops are skipped, which also avoids dividing by zero.
    const float T = fadingTime;
    SetTouchReceiver(true);
    float t = 0.0f;
    while (t < T) {
        SetAlpha(Easings::Interpolate(t / T, easingFunctionIn));
        co_await phx::NextFrame{};
        t += engine().clock().realDeltaTime;
    }
    // The loop ends once t reaches T without drawing that last step, so full cover is set here
    // before loading begins.
    SetAlpha(1.0f);
    std::shared_ptr<phx::AsyncOperation> op = engine().LoadSceneAsync(sceneName, mode);
    op->allowSceneActivation = true;
    while (!op->isDone) co_await phx::NextFrame{};
    // Raised while the screen is still covered; the frame waited after it lets listeners' changes
    // settle before the new scene is seen.
    OnSceneChange.Raise(sceneName);
    co_await phx::NextFrame{};
    t = 0.0f;
    while (t < T) {
        SetAlpha(1.0f - Easings::Interpolate(t / T, easingFunctionOut));
        co_await phx::NextFrame{};
        t += engine().clock().realDeltaTime;
    }
    SetAlpha(0.0f);
    // Touches are let through only when the cover is fully clear.
    SetTouchReceiver(false);
    fadeRoutine = {};
}
