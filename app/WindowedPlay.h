#pragma once
// Plays the game in a window: the start-up scene, its menus and levels one after another, drawn every
// frame, with the left mouse button (or a finger) as the player's finger, until the window closes.
//
// A caller may rely on:
// - Frames run through the same run as a headless one (app/HeadlessRun.h) with the menus tapped by the
//   player, so a recording (`record`) replayed headless steps the very same frames with the very same
//   input and reaches the same outcome: the file holds every frame's length and the pointer's and
//   keys' events, timed from the level's load (see platform/input/input.h).
// - Closing the window ends the run with status 0; nothing saved is lost (the game saves only at its
//   own moments, atomically).
// - `events` feeds SDL events from a file as if a person made them (tests, demos), timed in game
//   seconds since the level loaded:
//     <seconds> down <x> <y> | move <x> <y> | up <x> <y>   the left mouse button, window pixels
//     <seconds> click <button name>                        down and up on a shown button's middle
//     <seconds> key <name>                                 back, r, space (as the input file names them)
//     <seconds> close                                      the window's close button
// - With `watch`, the running level reloads when one of its content files changes on disk; an edit
//   with errors is shown on screen (and printed) while the last good level runs on.
// - Prints the first level's result as a headless run would, when it concludes.
// - Sound goes to the machine's sound device (SDL's audio: SDL_AUDIODRIVER picks the driver, "disk"
//   writes the mix to SDL_DISKAUDIOFILE) and pulses to a haptic device or a pad's rumble; without
//   them the game plays silently and says so once.

#include "app/HeadlessRun.h"

#include <string>

struct WindowedPlayOptions {
    HeadlessRunOptions run;
    int width = 540;
    int height = 960;
    bool dev = false;  // the overlay of frame rate, step and render times, soldiers and draw calls
    std::string recordFile;
    std::string eventsFile;
    float frameTime = 0.0f;  // > 0: every frame is this long in game time, unpaced (tests)
    bool json = false;
    bool watch = false;  // reload the level when its files change (app/LevelWatch.h), errors on screen
};

// False with `error` when no window can be opened (the caller may play headless instead). Throws
// std::invalid_argument naming the file for a bad events file or a record file that cannot be
// written (before anything runs), and lets the game's own errors through.
bool PlayInWindow(const WindowedPlayOptions& options, std::string& error);
