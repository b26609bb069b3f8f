#pragma once
// Data asset: the render configuration of each chosen quality.

#include "platform/render/render_pipeline.h"

struct GraphicsQualityRenderPipelines {
    phx::RenderPipelineAsset lowSettings;
    phx::RenderPipelineAsset mediumSettings;
};
