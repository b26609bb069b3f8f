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
// - Without a screen (a headless run) nothing is written; the call logs the path it would have used.
// Must assume: the capture itself is the renderer's; it is given with SetCapture.

#include "platform/engine.h"

#include <functional>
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

    // Writes the screen to a PNG at the path; false when there is no screen. Set by the renderer.
    using Capture = std::function<bool(const std::string& path)>;
    static void SetCapture(Capture capture);

    // The path the shot went to (or would have gone to, without a screen).
    std::string TakeScreenshot();
    void TakeScreenshotNow() { TakeScreenshot(); }
};
