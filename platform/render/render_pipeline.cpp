/*
 * Registers the settings record's fields by name with the content registry and keeps the active
 * configuration in one static pointer, which SetActive replaces and Active hands out by reference.
 */
#include "platform/render/render_pipeline.h"

#include "platform/content/registry.h"

namespace phx {
PHX_REGISTER_RECORD(RenderPipelineSettings, [](auto& t) {
    t.Field("name", &RenderPipelineSettings::name);
    t.Field("renderScale", &RenderPipelineSettings::renderScale);
    t.Field("msaaSamples", &RenderPipelineSettings::msaaSamples);
    t.Field("shadows", &RenderPipelineSettings::shadows);
    t.Field("shadowDistance", &RenderPipelineSettings::shadowDistance);
    t.Field("maxAdditionalLights", &RenderPipelineSettings::maxAdditionalLights);
    t.Field("hdr", &RenderPipelineSettings::hdr);
    t.Field("particleBudget", &RenderPipelineSettings::particleBudget, {0, 20000});
});
}  // namespace phx

namespace phx::RenderPipeline {
namespace {
// Made on the first call, so a caller that runs during static initialisation still gets a
// constructed pointer, null until SetActive.
RenderPipelineAsset& Slot() {
    static RenderPipelineAsset active;
    return active;
}
}  // namespace

void SetActive(RenderPipelineAsset settings) { Slot() = std::move(settings); }
const RenderPipelineAsset& Active() { return Slot(); }

}  // namespace phx::RenderPipeline
