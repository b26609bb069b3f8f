#pragma once
// Captures the screen into a PNG in the data folder, named after the moment it was taken:
// "screen_<short date>_<hour>_<minute>_<millisecond>.png", numbers without leading zeros.
//
// A caller may rely on:
// - The name is built from one reading of the clock, so its parts never straddle a minute.
// - The name holds no path separator: the date's own separators become '-', so the file lands in the
//   data folder itself and nowhere else.
// - Two shots that would get the same name (within one millisecond, or of an earlier run) do not
//   overwrite each other: the later one gets "_2", "_3", ... before ".png".
// - The renderer writes the file with the next frame it draws; without a screen (a headless run)
//   nothing is written and the renderer logs the path it would have used.

#include "platform/core/engine.h"

#include <string>

class ScreenshotTaker : public phx::Component {
public:
    // One reading of the local clock.
    struct Moment {
        int year = 1970, month = 1, day = 1;
        int hour = 0, minute = 0, millisecond = 0;
        static Moment Now();
    };

    // "1-2-2027_9_5_7" for 2 January 2027, 9:05 and 7 ms (the short date month first).
    static std::string Stamp(const Moment& m);
    // The file the shot goes to in `folder`, skipping names already taken.
    static std::string PathFor(const std::string& folder, const Moment& m);

    // The path the shot goes to (or would have gone to, without a screen).
    std::string TakeScreenshot();
    void TakeScreenshotNow() { TakeScreenshot(); }
};
