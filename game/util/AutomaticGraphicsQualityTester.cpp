/*
 * Chooses a render pipeline configuration from a stored quality, or from a measured frame rate
 * when none is stored. Start either applies the stored choice and removes the component, or
 * launches Measure. While that routine waits, Update feeds one sample per frame into the running
 * average, which Measure then turns into Low or Medium, saves and applies.
 */
#include "game/util/AutomaticGraphicsQualityTester.h"

#include "game/progress/UserPreferences.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"

void AutomaticGraphicsQualityTester::Start() {
    UserPreferences* prefs = UserPreferences::instance();
    // Missing preferences count as no stored choice, so the measurement runs.
    const QualitySettingsType stored = prefs ? prefs->playerData.renderSettings : QualitySettingsType::Non;
    if (stored != QualitySettingsType::Non) {
        SetQualitySettings(stored);
        // Removes this component only, not its object.
        engine().Destroy(*this);
        return;
    }
    StartRoutine(Measure());
}

void AutomaticGraphicsQualityTester::Update() {
    if (destroyRequested()) return;  // removed in Start: no sample counts any more
    // A frame of 0.02 s counts as 50. Samples are weighted per frame, not by how long each frame
    // lasted.
    UpdateCumulativeAverageFPS(1.0f / engine().clock().deltaTime);
}

float AutomaticGraphicsQualityTester::UpdateCumulativeAverageFPS(float newFPS) {
    ++numberOfDataPoints;
    // Moves the mean by the sample's share, so no sum or list is kept: 60 and then 30 give 60,
    // then 60 + (30 - 60) / 2 = 45. The count is raised first, so the first division is by 1.
    currentAverageFps += (newFPS - currentAverageFps) / static_cast<float>(numberOfDataPoints);
    return currentAverageFps;
}

QualitySettingsType AutomaticGraphicsQualityTester::Choose(float averageFps) const {
    // The threshold itself is still Low: with the default 30, an average of 30 gives Low and 31
    // gives Medium.
    return averageFps <= LowSettingsFPSThreshold ? QualitySettingsType::Low : QualitySettingsType::Medium;
}

phx::Routine AutomaticGraphicsQualityTester::Measure() {
    // Real seconds keep the length of the measurement independent of the game's time scale.
    co_await phx::WaitRealSeconds{kMeasureSeconds};
    phx::log::Info("Average FPS: " + phx::log::FormatFloat(currentAverageFps));
    const QualitySettingsType choice = Choose(currentAverageFps);
    // Without preferences the choice is still applied below but not stored.
    if (UserPreferences* prefs = UserPreferences::instance()) {
        prefs->playerData.renderSettings = choice;
        prefs->Save();  // a failed write ends the routine here, with an error line
    }
    SetQualitySettings(choice);
}

void AutomaticGraphicsQualityTester::SetQualitySettings(QualitySettingsType renderSettings) {
    if (!renderPipelinesAsset) return;
    // Stays empty for Non, and the test at the end then leaves the active pipeline alone.
    phx::RenderPipelineAsset settings;
    if (renderSettings == QualitySettingsType::Medium)
        settings = renderPipelinesAsset->mediumSettings;
    else if (renderSettings == QualitySettingsType::Low)
        settings = renderPipelinesAsset->lowSettings;
    if (settings && settings != phx::RenderPipeline::Active()) phx::RenderPipeline::SetActive(settings);
}

PHX_REGISTER_ASSET(GraphicsQualityRenderPipelines, [](auto& t) {
    t.Field("lowSettings", &GraphicsQualityRenderPipelines::lowSettings);
    t.Field("mediumSettings", &GraphicsQualityRenderPipelines::mediumSettings);
});
PHX_REGISTER_COMPONENT(AutomaticGraphicsQualityTester, [](auto& t) {
    t.Field("LowSettingsFPSThreshold", &AutomaticGraphicsQualityTester::LowSettingsFPSThreshold);
    t.Field("renderPipelinesAsset", &AutomaticGraphicsQualityTester::renderPipelinesAsset);
});
