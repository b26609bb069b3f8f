#pragma once
// On a device's first run, measures the frame rate for 7 real seconds and stores Low or Medium in the
// save record; on later runs applies the stored choice and removes itself.

#include "game/progress/QualitySettingsType.h"
#include "game/util/GraphicsQualityRenderPipelines.h"
#include "platform/core/engine.h"

#include <cstdint>
#include <memory>

class AutomaticGraphicsQualityTester : public phx::Component {
public:
    static constexpr float kMeasureSeconds = 7.0f;

    std::shared_ptr<const GraphicsQualityRenderPipelines> renderPipelinesAsset;
    float LowSettingsFPSThreshold = 30.0f;
    std::int32_t numberOfDataPoints = 0;  // run time only
    float currentAverageFps = 0.0f;  // run time only

    void Start() override;
    void Update() override;

    // Makes the quality's configuration the active one, unless it is missing or already active.
    void SetQualitySettings(QualitySettingsType renderSettings);
    // Adds one sample to the running average and returns the new average.
    float UpdateCumulativeAverageFPS(float newFPS);
    // The choice for a measured average (NaN gives Medium).
    QualitySettingsType Choose(float averageFps) const;

private:
    phx::Routine Measure();
};
