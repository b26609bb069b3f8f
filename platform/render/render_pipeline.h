#pragma once
// Render configurations: what the renderer draws with (resolution scale, anti-aliasing, shadows,
// lights), as data assets, and the one active configuration.
//
// Guarantees: a configuration is a plain, read-only record shared through a shared_ptr; the active
// configuration is compared by identity (the same asset), never by value. SetActive stores the
// pointer; the renderer reads Active() when it starts a frame. No active configuration (nullptr)
// means the renderer's built-in defaults.
// Data: one process-wide pointer; main thread only.

#include <memory>
#include <string>

namespace phx {

struct RenderPipelineSettings {
    std::string name;
    float renderScale = 1.0f;  // fraction of the window's resolution that is rendered
    int msaaSamples = 1;  // 1, 2, 4 or 8
    bool shadows = true;
    float shadowDistance = 50.0f;  // world units
    int maxAdditionalLights = 4;
    bool hdr = false;
    int particleBudget = 2000;  // particles drawn a frame at most, over all effects
};

using RenderPipelineAsset = std::shared_ptr<const RenderPipelineSettings>;

namespace RenderPipeline {
void SetActive(RenderPipelineAsset settings);
const RenderPipelineAsset& Active();
}  // namespace RenderPipeline

}  // namespace phx
