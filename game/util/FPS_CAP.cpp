/*
 * Passes CAP_AT on at creation only, so changing the field later has no effect by itself.
 */
#include "game/util/FPS_CAP.h"

#include "platform/render/display.h"
#include "platform/content/registry.h"

void FPS_CAP::OnCreate() { phx::Display::SetTargetFrameRate(CAP_AT); }

PHX_REGISTER_COMPONENT(FPS_CAP, [](auto& t) { t.Field("CAP_AT", &FPS_CAP::CAP_AT); });
