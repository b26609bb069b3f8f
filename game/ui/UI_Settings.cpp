/*
 * Shows a settings panel and edits the player's preferences in the shared UserPreferences
 * instance. A toggle changes one field in memory and then calls Changed, which saves, notifies
 * listeners and rewrites the labels, in that order. Opening the panel also rewrites the labels, so
 * they match the record even if it changed while the panel was hidden.
 */
#include "game/ui/UI_Settings.h"

#include "game/progress/UserPreferences.h"
#include "game/ui/Feedback.h"
#include "platform/content/registry.h"
#include "platform/content/storage.h"
#include "platform/core/log.h"

PHX_REGISTER_COMPONENT(UI_Settings, [](auto& t) {
    t.Field("panel", &UI_Settings::panel);
    t.Field("musicLabel", &UI_Settings::musicLabel);
    t.Field("soundLabel", &UI_Settings::soundLabel);
    t.Field("vibrationLabel", &UI_Settings::vibrationLabel);
    t.Field("tutorialLabel", &UI_Settings::tutorialLabel);
    t.Operation("Open", &UI_Settings::Open);
    t.Operation("Close", &UI_Settings::Close);
    t.Operation("ToggleMusic", &UI_Settings::ToggleMusic);
    t.Operation("ToggleSound", &UI_Settings::ToggleSound);
    t.Operation("ToggleVibration", &UI_Settings::ToggleVibration);
    t.Operation("ShowTutorialAgain", &UI_Settings::ShowTutorialAgain);
});

void UI_Settings::Open() {
    // Comes before the activation, so the panel does not appear with the texts of its last
    // opening.
    Refresh();
    if (phx::GameObject* p = panel.get()) p->SetActive(true);
}

void UI_Settings::Close() {
    if (phx::GameObject* p = panel.get()) p->SetActive(false);
}

// Asks the panel itself instead of keeping a flag, so it also holds when something else switches
// the panel; a missing panel counts as closed.
bool UI_Settings::IsOpen() const {
    const phx::GameObject* p = panel.get();
    return p && p->activeSelf();
}

void UI_Settings::Refresh() {
    const UserPreferences* prefs = UserPreferences::instance();
    // Without preferences the labels keep the text they have.
    if (!prefs) return;
    const PlayerData& d = prefs->playerData;
    if (phx::Text* t = musicLabel.get()) t->SetText(Label("MUSIC", d.music));
    if (phx::Text* t = soundLabel.get()) t->SetText(Label("SOUND", d.sound));
    if (phx::Text* t = vibrationLabel.get()) t->SetText(Label("VIBRATION", d.vibration));
    if (phx::Text* t = tutorialLabel.get())
        t->SetText(d.tutorialCompleted ? "SHOW TUTORIAL AGAIN" : "TUTORIAL: NEXT LEVEL");
}

void UI_Settings::Changed() {
    if (UserPreferences* prefs = UserPreferences::instance()) {
        // Only a StorageError is absorbed: the new value stays in memory, and the event and the
        // refresh below still run.
        try {
            prefs->Save();
        } catch (const phx::StorageError& e) {
            phx::log::Error(std::string("The settings are not saved, they hold until the game closes: ") + e.what());
        }
    }
    // Goes out after the field has changed, so a listener that reads the preferences sees the new
    // value.
    Feedback::SettingsChanged.Raise();
    Refresh();
}

void UI_Settings::ToggleMusic() {
    if (UserPreferences* prefs = UserPreferences::instance()) prefs->playerData.music = !prefs->playerData.music;
    Changed();
}

void UI_Settings::ToggleSound() {
    if (UserPreferences* prefs = UserPreferences::instance()) prefs->playerData.sound = !prefs->playerData.sound;
    Changed();
}

void UI_Settings::ToggleVibration() {
    if (UserPreferences* prefs = UserPreferences::instance())
        prefs->playerData.vibration = !prefs->playerData.vibration;
    Changed();
}

void UI_Settings::ShowTutorialAgain() {
    // Sets the flag rather than flipping it, so pressing again leaves the same state; the label
    // then reads "TUTORIAL: NEXT LEVEL".
    if (UserPreferences* prefs = UserPreferences::instance()) prefs->playerData.tutorialCompleted = false;
    Changed();
}
