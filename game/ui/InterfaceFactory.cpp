/*
 * Turns a stored template into a live result panel and hands it the caller's callback. Both public
 * methods go through Copy, which does the checks and logs the failures, so they need only test for
 * null before filling the panel in.
 */
#include "game/ui/InterfaceFactory.h"

#include "platform/core/log.h"
#include "platform/content/registry.h"

#include <string>

PHX_REGISTER_ASSET(InterfaceFactory, [](auto& t) {
    t.Field("levelCompletedTemplate", &InterfaceFactory::levelCompletedTemplate);
    t.Field("levelFailedTemplate", &InterfaceFactory::levelFailedTemplate);
});

UI_CompletedPanel* InterfaceFactory::Copy(const phx::Template& t, const char* field) {
    phx::Engine* engine = phx::Engine::Current();
    if (!t || !engine) {
        // The template decides the wording, so when the engine is absent too, the line still says
        // the field is not set.
        phx::log::Error(std::string("InterfaceFactory: ") + field +
                        (t ? " cannot be copied without a running engine" : " is not set"));
        return nullptr;
    }
    phx::GameObject& copy = engine->Instantiate(t);
    UI_CompletedPanel* panel = copy.GetComponent<UI_CompletedPanel>();
    if (!panel)
        phx::log::Error(std::string("InterfaceFactory: the root of ") + field + " '" + t.name +
                        "' has no UI_CompletedPanel");
    return panel;
}

UI_CompletedPanel* InterfaceFactory::CreateLevelCompleted(std::function<void()> callback, std::int32_t coins) const {
    UI_CompletedPanel* panel = Copy(levelCompletedTemplate, "levelCompletedTemplate");
    if (panel) panel->Initialize(std::move(callback), coins);
    return panel;
}

UI_CompletedPanel* InterfaceFactory::CreateLevelFailed(std::function<void()> callback) const {
    UI_CompletedPanel* panel = Copy(levelFailedTemplate, "levelFailedTemplate");
    // A lost level has no coins to show, so the callback is set directly and the authored coin
    // text is left alone.
    if (panel) panel->callback = std::move(callback);
    return panel;
}
