// The window's run: each frame pushes the scripted events that are due, pumps the window's events into
// the input, runs one engine frame (which draws), shows it, paces to the target rate, and writes the
// frame to the recording. The level's clock starts, as in a headless run, with the frame in which the
// level's controller first exists; recorded times sit half a frame before their frame's game time, so a
// replay applies every line in the same frame however the sums round.

#include "app/WindowedPlay.h"

#include "app/LevelWatch.h"
#include "app/command_line.h"
#include "game/combat/CharactersContainer.h"
#include "game/combat/Team.h"
#include "game/flow/GameController.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "platform/render/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace {

// One line of the events file. x and y are used by Down, Move and Up, in window coordinates; name
// holds the button for Click and the key word for Key.
struct ScriptedEvent {
    double time = 0.0;
    enum class Kind { Down, Move, Up, Click, Key, Close } kind = Kind::Down;
    float x = 0.0f, y = 0.0f;
    std::string name;
};

// Reads lines such as "2.5 click Next" and throws at the first one it cannot accept. The result is
// in order of time, which lets PlayInWindow walk it with a single index.
std::vector<ScriptedEvent> LoadEvents(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::invalid_argument(path + ": cannot read the events file");
    std::vector<ScriptedEvent> events;
    std::string raw;
    int lineNo = 0;
    double last = 0.0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        // Blank lines and # comments are skipped after being counted, so the line number in a
        // message matches the file.
        if (w.empty() || w[0][0] == '#') continue;
        auto fail = [&](const std::string& what) {
            throw std::invalid_argument(path + ":" + std::to_string(lineNo) + ": " + what + " in " + cli::Quoted(raw));
        };
        ScriptedEvent e;
        char* end = nullptr;
        e.time = std::strtod(w[0].c_str(), &end);
        // strtod stops at the first character it cannot use, so a leftover one refuses "1.5s". The
        // negated comparison also refuses NaN, for which every ordering test is false.
        if (*end || !(e.time >= 0.0) || e.time > 1e6) fail("expected a time in game seconds first");
        // Equal times are allowed; such events are applied in the order of the file.
        if (e.time < last) fail("times must not go backwards");
        last = e.time;
        if (w.size() < 2) fail("expected down, move, up, click, key or close after the time");
        auto point = [&] {
            // The four words are the time, the kind, x and y.
            if (w.size() != 4) fail("expected two window coordinates");
            char* a = nullptr;
            char* b = nullptr;
            e.x = std::strtof(w[2].c_str(), &a);
            e.y = std::strtof(w[3].c_str(), &b);
            if (*a || *b || !(e.x >= 0.0f) || !(e.y >= 0.0f) || e.x > 1e5f || e.y > 1e5f)
                fail("expected two window coordinates of 0 or more");
        };
        if (w[1] == "down") {
            e.kind = ScriptedEvent::Kind::Down;
            point();
        } else if (w[1] == "move") {
            e.kind = ScriptedEvent::Kind::Move;
            point();
        } else if (w[1] == "up") {
            e.kind = ScriptedEvent::Kind::Up;
            point();
        } else if (w[1] == "click" && w.size() >= 3) {
            e.kind = ScriptedEvent::Kind::Click;
            // The name is cut from the raw line, not joined from words, so spaces inside it
            // survive exactly. The search starts after "click" so that the time and the kind
            // cannot match. Trailing white space goes, including the carriage return of a Windows
            // line ending.
            e.name = raw.substr(raw.find(w[2], raw.find("click") + 5));
            while (!e.name.empty() && std::isspace(static_cast<unsigned char>(e.name.back()))) e.name.pop_back();
        } else if (w[1] == "key" && w.size() == 3 && (w[2] == "back" || w[2] == "r" || w[2] == "space")) {
            e.kind = ScriptedEvent::Kind::Key;
            e.name = w[2];
        } else if (w[1] == "close" && w.size() == 2) {
            e.kind = ScriptedEvent::Kind::Close;
        } else {
            // Also reached by a click without a name and by a key other than the three known ones.
            fail("expected down, move, up, click <button>, key back|r|space or close");
        }
        events.push_back(e);
    }
    return events;
}

// Queues one left-button mouse event, as SDL would report it for the first mouse. Coordinates are
// cut to whole numbers: 10.9 becomes 10.
void PushMouse(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = 0;
        e.motion.x = static_cast<int>(x);
        e.motion.y = static_cast<int>(y);
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
    }
    phx::Window::PushEvent(&e);
}

// Turns a scripted event into SDL events on the window's queue. PlayInWindow pumps that queue
// right afterwards, so scripted and real input take the same path and arrive in the same frame.
void PushEvent(const ScriptedEvent& s, const phx::Engine& engine, const phx::Window& window) {
    switch (s.kind) {
    case ScriptedEvent::Kind::Down:
        // The motion goes first, so the pointer is already at the spot when the press arrives.
        PushMouse(SDL_MOUSEMOTION, s.x, s.y);
        PushMouse(SDL_MOUSEBUTTONDOWN, s.x, s.y);
        break;
    case ScriptedEvent::Kind::Move:
        PushMouse(SDL_MOUSEMOTION, s.x, s.y);
        break;
    case ScriptedEvent::Kind::Up:
        PushMouse(SDL_MOUSEBUTTONUP, s.x, s.y);
        break;
    case ScriptedEvent::Kind::Click: {
        // The button is looked up when the click is due, not when the file is read, because its
        // place depends on what is on screen then. A missing button costs a warning, not the run.
        const phx::Button* b = phx::UiLayout::FindShownButton(engine, s.name);
        if (!b) {
            phx::log::Warning("events: no button named " + phx::log::Quote(s.name) +
                              " is on screen; the click is skipped");
            break;
        }
        const float k = window.inputScale();
        const phx::InputSystem* input = engine.system<phx::InputSystem>();
        // The button's centre is in screen pixels, while PushMouse takes window coordinates. With
        // an input scale of 2, a centre of (400, 300) is clicked at (200, 150).
        const phx::Vec2 at = phx::UiLayout::ScreenRect(b->gameObject(), input->screenSize()).center() / k;
        PushMouse(SDL_MOUSEMOTION, at.x, at.y);
        PushMouse(SDL_MOUSEBUTTONDOWN, at.x, at.y);
        PushMouse(SDL_MOUSEBUTTONUP, at.x, at.y);
        break;
    }
    case ScriptedEvent::Kind::Key: {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        // LoadEvents lets through only back, r and space, so the last case can only be space.
        e.key.keysym.sym = s.name == "back" ? SDLK_ESCAPE : s.name == "r" ? SDLK_r : SDLK_SPACE;
        phx::Window::PushEvent(&e);
        break;
    }
    case ScriptedEvent::Kind::Close: {
        // SDL sends the same event when the last window is closed, so a scripted close ends the
        // run the way a player does.
        SDL_Event e{};
        e.type = SDL_QUIT;
        phx::Window::PushEvent(&e);
        break;
    }
    }
}

// A word as a shell reads it back: plain when it is plain, else in single quotes.
std::string ShellWord(const std::string& word) {
    // An empty word must be quoted too, or the shell would see no argument at all.
    if (!word.empty() &&
        word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./-+,:=@") ==
            std::string::npos)
        return word;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so each quote in the word closes the string,
    // adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Writes what the player did, frame by frame, as an input file.
class Recorder {
public:
    // With an empty path out_ stays null, and Frame and the destructor then do nothing, so the
    // caller needs no check of its own.
    explicit Recorder(const std::string& path, const HeadlessRunOptions& run) : path_(path) {
        if (path.empty()) return;
        out_ = std::fopen(path.c_str(), "w");
        if (!out_) throw std::invalid_argument(path + ": cannot write the recording");
        // The file's first line is a comment holding the command that replays it. The level and
        // start scene appear only when the run was given them.
        std::string how = "phalanx play --headless --input " + ShellWord(path);
        if (run.level) how += " --level " + std::to_string(*run.level);
        if (!run.startScene.empty()) how += " --start " + ShellWord(run.startScene);
        std::fprintf(out_, "# Recorded play: %s --seed %u\n", how.c_str(), run.seed);
    }
    ~Recorder() {
        // The window closed here: a replay stops at the same frame instead of playing on.
        if (out_) std::fputs("end\n", out_);
        if (out_) std::fclose(out_);
    }
    // A copy would write the end line and close the same file twice.
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Call it once after each RunFrame, since it reads the clock and input of the frame just run.
    // The length is written for every frame, also before a level exists; input lines follow only
    // once the level has started.
    void Frame(const phx::Engine& engine, float length, bool levelStarted, double levelStart) {
        if (!out_) return;
        // Nine significant digits are enough to read the same float back.
        std::fprintf(out_, "frame %.9g\n", static_cast<double>(length));
        const phx::InputSystem* in = engine.system<phx::InputSystem>();
        if (!levelStarted || !in) return;
        // With the level started at 2.0, a clock at 2.5 and a frame of 0.02, the lines carry 0.49.
        // In the frame that starts the level the clock equals levelStart, so t falls below zero
        // and that frame's input is left out.
        const double t = engine.clock().time - levelStart - 0.5 * engine.clock().deltaTime;
        if (t < 0.0) return;
        const phx::Vec2 p = in->pointerPosition();
        if (in->pointerDownThisFrame()) {
            // The pointer may have moved on since the press within the same frame. The press is
            // written where it happened, and last_ is set to that spot so that the test below adds
            // a move to the final position.
            const phx::Vec2 at = in->pointerPressPosition();
            std::fprintf(out_, "%.9f press %.9g %.9g\n", t, static_cast<double>(at.x), static_cast<double>(at.y));
            last_ = at;
        }
        // Moves are written only while the pointer is held and has changed place. They come before
        // the release, so a replay drags to the last point first.
        if (in->pointerHeld() && p != last_)
            std::fprintf(out_, "%.9f move %.9g %.9g\n", t, static_cast<double>(p.x), static_cast<double>(p.y));
        if (in->pointerUpThisFrame())
            std::fprintf(out_, "%.9f release %.9g %.9g\n", t, static_cast<double>(p.x), static_cast<double>(p.y));
        last_ = p;
        struct Named {
            phx::Key key;
            const char* name;
        };
        static const Named keys[] = {{phx::Key::Back, "back"},   {phx::Key::Space, "space"}, {phx::Key::Left, "left"},
                                     {phx::Key::Right, "right"}, {phx::Key::Up, "up"},       {phx::Key::Down, "down"}};
        for (const Named& k : keys)
            if (in->KeyDownThisFrame({k.key, 0})) std::fprintf(out_, "%.9f key %s\n", t, k.name);
        // R is asked for with its character as well as its key, so it does not fit the table
        // above, which passes 0.
        if (in->KeyDownThisFrame({phx::Key::R, 'r'})) std::fprintf(out_, "%.9f key r\n", t);
        // A stream's error flag stays set, so one test here covers the writes above, and also
        // those of earlier frames that returned early.
        if (std::ferror(out_)) throw std::runtime_error(path_ + ": writing the recording failed");
    }

private:
    std::string path_;
    std::FILE* out_ = nullptr;
    phx::Vec2 last_{-1.0f};
};

}  // namespace

// Runs the game in a window by giving RunLevelHeadless hooks to call. Returns false, with error
// filled, when the window or its graphics cannot be set up; a bad events file or an unwritable
// recording throws instead.
bool PlayInWindow(const WindowedPlayOptions& options, std::string& error) {
    std::vector<ScriptedEvent> events;
    // Read before the window opens, so a faulty script fails without one appearing.
    if (!options.eventsFile.empty()) events = LoadEvents(options.eventsFile);
    phx::WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    std::unique_ptr<phx::Window> window = phx::Window::Open(wo, error);
    if (!window) return false;

    Recorder recorder(options.recordFile, options.run);
    HeadlessRunOptions run = options.run;
    run.windowed = true;
    run.autoStart = false;
    run.keepDataDir = true;
    // More than 31 years of seconds: in practice the time limit never ends a windowed run.
    run.maxSeconds = 1e9;
    // onEngine returns nothing, so a failed graphics setup is passed on through this flag:
    // stepFrame stops at its first call, and PlayInWindow returns false after the run.
    bool graphics = true;
    run.onEngine = [&](phx::Engine& engine) {
        phx::Renderer* r = phx::Renderer::Of(engine);
        if (!r || !r->InitGraphics(error)) {
            graphics = false;
            return;
        }
        r->SetDrawEachFrame(true);
        // A machine without a sound device or vibration plays on silently (it says so once).
        if (phx::AudioSystem* audio = phx::AudioSystem::Of(engine)) {
            phx::OpenDeviceOutput(*audio);
            phx::OpenDeviceVibration(*audio);
        }
    };
    bool levelStarted = false;
    double levelStart = 0.0;
    std::size_t nextEvent = 0;
    double fps = 0.0;
    bool concluded = false;
    LevelWatch watch;
    const auto opened = std::chrono::steady_clock::now();
    std::vector<std::string> panel;  // the watch's errors, on screen until the next good load
    // Zero differs from every computed width, which is at least 16, so the first watched frame
    // builds the panel.
    std::size_t panelColumns = 0;
    // Every level's result as it concludes; the window then plays on.
    auto onConcluded = [&](const HeadlessRunResult& result) {
        concluded = true;
        std::cout << (options.json ? result.ToJson() : result.ToSentence()) << std::endl;
    };
    // The window runs on after a level's end (the next one, the menus) until it is closed.
    run.onFrame = [](phx::Engine&, double) { return false; };
    // Runs one whole frame; returning false ends the run. The order matters: events are queued
    // before they are pumped, the output size and any reload are settled before the engine draws,
    // and the recording comes last.
    run.stepFrame = [&](phx::Engine& engine) {
        if (!graphics) return false;
        const double paced = options.frameTime > 0.0f ? 0.0 : window->Pace();
        // A fixed frame time wins and skips pacing altogether. Otherwise the measured time is
        // used, or a 60th of a second when Pace has none to give.
        const float length = options.frameTime > 0.0f ? options.frameTime
            : paced > 0.0                             ? static_cast<float>(paced)
                                                      : 1.0f / 60.0f;
        const double levelSeconds = levelStarted ? engine.clock().time - levelStart : -1.0;
        // The clock still stands at the end of the previous frame here. With frames of 0.5 s, an
        // event at 0.8 is pushed when the level clock reads 1.0. All events due by then go in one
        // frame, and none before a level has started.
        for (; nextEvent < events.size() && levelStarted && events[nextEvent].time <= levelSeconds; ++nextEvent)
            PushEvent(events[nextEvent], engine, *window);
        phx::InputSystem* input = engine.system<phx::InputSystem>();
        if (!window->PumpEvents(input)) return false;
        phx::Renderer* renderer = phx::Renderer::Of(engine);
        // Given anew for each frame, ahead of RunFrame, so the drawing follows the window's
        // present size.
        renderer->SetWindowOutput(window->drawableWidth(), window->drawableHeight());
        if (options.watch) {
            // Real seconds from a steady clock, not game time, so the watch's interval holds
            // whatever the frame length is.
            const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
            const LevelWatch::Outcome outcome = watch.Poll(engine, now);
            switch (outcome) {
            case LevelWatch::Outcome::Watching:
                if (!watch.sceneIsFile())
                    std::cerr << "phalanx play: --watch: the scene " << cli::Quoted(watch.scene())
                              << " is built in code, not read from content/; it is not watched\n";
                break;
            case LevelWatch::Outcome::Reloaded:
                std::cerr << "phalanx play: reloaded " << watch.scene() << "\n";
                break;
            case LevelWatch::Outcome::Failed:
                std::cerr << "phalanx play: " << watch.scene() << " not reloaded; the last good one runs on:\n";
                for (const phx::ContentIssue& issue : watch.issues()) std::cerr << issue.ToString() << "\n";
                break;
            case LevelWatch::Outcome::None:
                break;
            }
            // The overlay's letters are a 48th of the height tall and under half as wide.
            const int letterPx = std::max(14, window->drawableHeight() / 48);
            // A letter is taken as 9/20 of its height wide, and two columns are kept free. At 1280
            // by 720 the height is 15 pixels, so 25600 / 135 gives 189, less 2 is 187. The lower
            // limit of 16 is the one PanelLines uses too.
            const auto columns =
                static_cast<std::size_t>(std::max(16, window->drawableWidth() * 20 / (9 * letterPx) - 2));
            // Any outcome but None may have changed the issues: taking up another scene clears
            // them, so the old errors leave the screen as well. A changed width only needs the
            // lines broken anew.
            if (outcome != LevelWatch::Outcome::None || columns != panelColumns) {
                panelColumns = columns;
                panel = watch.PanelLines(columns);
                // With dev on, the panel is added below the statistics further down in every
                // frame, so it is not set here.
                if (!options.dev) renderer->SetOverlayLines(panel);
            }
        }
        // Timing starts after pacing, input and the watch and stops before Present, so none of
        // these counts towards the step.
        const auto start = std::chrono::steady_clock::now();
        engine.RunFrame(length);
        const double frameMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        window->Present();
        // Looked for after the frame, so levelStart is the time of the first frame that has a
        // controller. It is set once: later levels and reloads do not restart the times of events
        // or of the recording.
        if (!levelStarted && engine.FindFirst<GameController>()) {
            levelStarted = true;
            levelStart = engine.clock().time;
        }
        recorder.Frame(engine, length, levelStarted, levelStart);
        if (options.dev) {
            // A running average that takes its first value as it is: at 60, a frame of 0.02 s
            // gives 54 + 5 = 59. With a fixed frame time paced is 0 and the figure stays at 0.
            if (paced > 0.0) fps = fps <= 0.0 ? 1.0 / paced : fps * 0.9 + 0.1 / paced;
            const phx::RenderStats& s = renderer->stats();
            int blue = 0, red = 0;
            if (const auto* registry = engine.FindFirst<CharactersContainer>()) {
                blue = registry->TeamCharacterLeft(Team::Blue);
                red = registry->TeamCharacterLeft(Team::Red);
            }
            char a[64], b[96], c[64], d[64];
            std::snprintf(a, sizeof a, "%.0f fps", fps);
            // RunFrame draws as well, so the drawing time is taken off to leave the step: 9 ms in
            // all with 3 ms of drawing shows 6.
            std::snprintf(b, sizeof b, "step %.2f ms  render %.2f ms", frameMs - s.frameMs, s.frameMs);
            std::snprintf(c, sizeof c, "blue %d  red %d", blue, red);
            std::snprintf(d, sizeof d, "draw calls %d", s.drawCalls);
            std::vector<std::string> lines{a, b, c, d};
            lines.insert(lines.end(), panel.begin(), panel.end());
            renderer->SetOverlayLines(std::move(lines));
        }
        return true;
    };
    phx::log::SetConsoleLevel(phx::log::Level::Warning);
    // Returns once stepFrame has returned false. Results of finished levels are printed by
    // onConcluded on the way; the returned one is used only when no level ended.
    const HeadlessRunResult result = RunLevelHeadless(run, onConcluded);
    if (!graphics) return false;
    if (!concluded)
        std::cout << (options.json ? result.ToJson() : "The window was closed before a level ended.") << std::endl;
    return true;
}
