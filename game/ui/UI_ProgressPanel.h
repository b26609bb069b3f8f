#pragma once
// The in-level overlay's progress bar: fills to the last OnProgressChanged it heard while active,
// clamped to 0..1.

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

class UI_ProgressPanel : public phx::Component {
public:
    phx::Ref<phx::Image> progressImage;

    void OnEnable() override;
    void OnDisable() override;
    void UpdateProgress(float progress);
};
