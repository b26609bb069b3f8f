#pragma once
// The fading screen that lives across scene loads: it covers the screen, loads the next scene in the
// background while covered, and uncovers it. Fades count real time, so game speed does not touch them.

#include "game/util/Easings.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

#include <string>

class LoadingCanvasController : public phx::Component {
public:
    static inline phx::Event<std::string> OnSceneChange{"LoadingCanvasController::OnSceneChange"};
    static LoadingCanvasController* instance();

    phx::Ref<phx::GroupOpacity> raycaster;  // while it blocks touches, nothing beneath can be pressed
    float fadingTime = 0.5f;
    Easings::Functions easingFunctionIn = Easings::Functions::QuadraticEaseOut;
    Easings::Functions easingFunctionOut = Easings::Functions::QuadraticEaseIn;
    phx::Ref<phx::Image> fadingImage;

    static std::string Current();
    static void LoadScene(const std::string& sceneName, phx::LoadSceneMode mode = phx::LoadSceneMode::Single);
    static void LoadSceneAsync(const std::string& sceneName, phx::LoadSceneMode mode = phx::LoadSceneMode::Single);
    static std::shared_ptr<phx::AsyncOperation> UnloadSceneAsync(const std::string& sceneName);

    void StartLoadingFade(const std::string& sceneName, phx::LoadSceneMode mode);
    bool fading() const { return fadeRoutine.Running(); }

    void OnCreate() override;
    void OnDestroy() override;

private:
    phx::Routine LoadingFade(std::string sceneName, phx::LoadSceneMode mode);
    void SetAlpha(float alpha);
    void SetTouchReceiver(bool on);

    static inline phx::Ref<LoadingCanvasController> instance_;
    phx::RoutineHandle fadeRoutine;
};
