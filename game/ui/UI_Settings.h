#pragma once
// The settings of the game menu: a button opens a panel of three switches (music, sound, vibration)
// and a way to see the tutorial again; its close button and the back key close it.
//
// A caller may rely on:
// - Each switch flips its field of the save (`music`, `sound`, `vibration`), writes the save at once
//   and raises Feedback::SettingsChanged, so what plays follows before the next frame. A save that
//   cannot be written is logged and the switch still holds for this run.
// - "Show tutorial" clears `tutorialCompleted` and saves: the next level started shows the tutorial.
// - The labels say each switch's state ("MUSIC: ON"); they are refreshed whenever the panel opens.
// - The game goes on while the panel is open (scripted input counts game time, and so do its taps).
// Assumes: `panel` is a child that starts inactive and carries a BackActionListener wired to Close.

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

#include <string>

class UI_Settings : public phx::Component {
public:
    phx::ObjectRef panel;
    phx::Ref<phx::Text> musicLabel;
    phx::Ref<phx::Text> soundLabel;
    phx::Ref<phx::Text> vibrationLabel;
    phx::Ref<phx::Text> tutorialLabel;

    void Open();
    void Close();
    bool IsOpen() const;
    void ToggleMusic();
    void ToggleSound();
    void ToggleVibration();
    void ShowTutorialAgain();

    static std::string Label(const char* what, bool on) { return std::string(what) + (on ? ": ON" : ": OFF"); }

private:
    void Refresh();
    void Changed();
};
