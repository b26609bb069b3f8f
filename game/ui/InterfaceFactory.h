#pragma once
// Data asset holding the two result-panel templates, so that the game controller needs no
// reference to the panels' layout. Copies go to the scene's root of the live engine.

#include "game/ui/UI_CompletedPanel.h"
#include "platform/core/engine.h"

#include <cstdint>
#include <functional>

class InterfaceFactory {
public:
    phx::Template levelCompletedTemplate;
    phx::Template levelFailedTemplate;

    // nullptr (with an error line) when the template is missing or its root has no UI_CompletedPanel.
    UI_CompletedPanel* CreateLevelCompleted(std::function<void()> callback, std::int32_t coins) const;
    UI_CompletedPanel* CreateLevelFailed(std::function<void()> callback) const;

private:
    static UI_CompletedPanel* Copy(const phx::Template& t, const char* field);
};
