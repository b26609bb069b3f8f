/*
 * Keeps the active configuration in one function-local static pointer, null until SetActive first
 * stores one.
 */
#include "platform/render_pipeline.h"

namespace phx::RenderPipeline {
namespace {
RenderPipelineAsset& Slot() {
    static RenderPipelineAsset active;
    return active;
}
}  // namespace

void SetActive(RenderPipelineAsset settings) { Slot() = std::move(settings); }
const RenderPipelineAsset& Active() { return Slot(); }

}  // namespace phx::RenderPipeline
