// `phalanx bot`: plays levels headless with the scripted player over many seeds and reports, per
// level, the win rate, soldiers left, seconds and coins, for balancing.
//
// One engine per process: the runs are shared among J worker processes (forked; run i goes to worker
// i mod J), each writing one JSON line per run to its pipe. The parent reads the pipes, shows a
// progress line on a terminal, and sums the runs in (level, seed) order, so the results do not depend
// on J. Means are over every run of the level (a lost run leaves 0 soldiers and pays 0 coins).

#include "app/BotPlayer.h"
#include "app/command_line.h"
#include "app/commands.h"
#include "game/content/GameContent.h"
#include "game/flow/LevelsLibrary.h"
#include "platform/content/content.h"
#include "platform/content/json.h"
#include "platform/core/log.h"

#include <CLI/CLI.hpp>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

namespace {

constexpr int kMaxSeeds = 100000;
constexpr int kMaxJobs = 256;

struct BotOptions {
    std::string levels;
    int seeds = 10;
    double skill = 0.5;
    int jobs = 0;
    bool json = false;
    std::string chart;
    double maxSeconds = 300.0;
};

struct RunResult {
    int level = 0;
    std::uint32_t seed = 0;
    bool won = false;
    int soldiers = 0;
    double seconds = 0.0;
    int coins = 0;
};

struct LevelSummary {
    int level = 0;
    int runs = 0;
    double winRate = 0.0, soldiers = 0.0, seconds = 0.0, coins = 0.0;
};

// The number of levels in the catalogue the start-up scene plays from; a catalogue that does not read
// is reported with its faults (status 1).
int CatalogueLevels() {
    try {
        phx::Engine engine;
        return static_cast<int>(phx::Content::LoadAsset<LevelsLibrary>("assets/catalogue").levels.size());
    } catch (const phx::ContentError& e) {
        std::cerr << "phalanx bot: " << e.what() << "\n";
        throw CLI::RuntimeError(1);
    }
}

// "3" or "2-5"; false when it is neither, or out of 1..max.
bool ParseLevels(const std::string& text, int max, int& first, int& last) {
    if (text.empty()) {
        first = 1;
        last = max;
        return max >= 1;
    }
    const auto dash = text.find('-');
    try {
        std::size_t used = 0;
        first = std::stoi(text.substr(0, dash), &used);
        if (used != (dash == std::string::npos ? text.size() : dash)) return false;
        last = first;
        if (dash != std::string::npos) {
            const std::string rest = text.substr(dash + 1);
            last = std::stoi(rest, &used);
            if (used != rest.size()) return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    return first >= 1 && last >= first && last <= max;
}

std::string RunLine(const RunResult& r) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "{\"level\":%d,\"seed\":%u,\"won\":%s,\"soldiers\":%d,\"seconds\":%.3f,\"coins\":%d}\n", r.level,
                  r.seed, r.won ? "true" : "false", r.soldiers, r.seconds, r.coins);
    return buf;
}

bool ParseRunLine(const std::string& line, RunResult& r) {
    try {
        const phx::JsonValue v = phx::JsonValue::Parse(line);
        r.level = static_cast<int>(v.Find("level")->AsInteger());
        r.seed = static_cast<std::uint32_t>(v.Find("seed")->AsInteger());
        r.won = v.Find("won")->AsBool();
        r.soldiers = static_cast<int>(v.Find("soldiers")->AsInteger());
        r.seconds = v.Find("seconds")->AsNumber();
        r.coins = static_cast<int>(v.Find("coins")->AsInteger());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A worker: plays its share and writes each result to `fd`.
[[noreturn]] void Work(const std::vector<std::pair<int, std::uint32_t>>& runs, const BotOptions& o, int fd) {
    phx::log::SetConsoleLevel(phx::log::Level::Error);
    int status = 0;
    for (const auto& [level, seed] : runs) {
        BotRun run;
        run.level = level;
        run.seed = seed;
        run.skill = static_cast<float>(o.skill);
        run.maxSeconds = o.maxSeconds;
        RunResult r;
        r.level = level;
        r.seed = seed;
        try {
            const HeadlessRunResult h = PlayWithBot(run);
            r.won = h.outcome == "won";
            r.soldiers = r.won ? h.soldiers : 0;
            r.seconds = h.seconds;
            r.coins = h.coins;
        } catch (const std::exception& e) {
            std::cerr << "phalanx bot: level " << level << ", seed " << seed << ": " << e.what() << "\n";
            status = 1;
        }
        const std::string line = RunLine(r);
        for (std::size_t done = 0; done < line.size();) {
            const ssize_t n = write(fd, line.data() + done, line.size() - done);
            if (n <= 0) _exit(1);
            done += static_cast<std::size_t>(n);
        }
    }
    close(fd);
    _exit(status);
}

std::vector<RunResult> RunAll(const std::vector<std::pair<int, std::uint32_t>>& runs, const BotOptions& o, int jobs) {
    struct Worker {
        pid_t pid;
        int fd;
        std::string pending;
    };
    std::vector<Worker> workers;
    std::cout.flush();
    std::cerr.flush();
    for (int j = 0; j < jobs; ++j) {
        std::vector<std::pair<int, std::uint32_t>> share;
        for (std::size_t i = static_cast<std::size_t>(j); i < runs.size(); i += static_cast<std::size_t>(jobs))
            share.push_back(runs[i]);
        if (share.empty()) break;
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe for a worker");
        const pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("cannot start a worker process");
        if (pid == 0) {
            close(fds[0]);
            for (const Worker& w : workers) close(w.fd);
            Work(share, o, fds[1]);
        }
        close(fds[1]);
        workers.push_back({pid, fds[0], {}});
    }
    std::vector<RunResult> results;
    const bool terminal = isatty(STDERR_FILENO);
    const auto start = std::chrono::steady_clock::now();
    std::size_t open = workers.size();
    std::vector<pollfd> polls;
    while (open > 0) {
        polls.clear();
        for (const Worker& w : workers)
            if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
        if (poll(polls.data(), polls.size(), -1) < 0) continue;
        for (Worker& w : workers) {
            if (w.fd < 0) continue;
            const auto p = std::find_if(polls.begin(), polls.end(), [&](const pollfd& q) { return q.fd == w.fd; });
            if (p == polls.end() || !(p->revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t n = read(w.fd, buf, sizeof buf);
            if (n <= 0) {
                close(w.fd);
                w.fd = -1;
                --open;
                continue;
            }
            w.pending.append(buf, static_cast<std::size_t>(n));
            for (std::size_t nl; (nl = w.pending.find('\n')) != std::string::npos;) {
                RunResult r;
                if (ParseRunLine(w.pending.substr(0, nl), r)) results.push_back(r);
                w.pending.erase(0, nl + 1);
            }
        }
        if (terminal) {
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::fprintf(stderr, "\r%zu/%zu runs, %d workers, %.0f s", results.size(), runs.size(),
                         static_cast<int>(workers.size()), s);
            std::fflush(stderr);
        }
    }
    if (terminal) std::fprintf(stderr, "\n");
    bool failed = false;
    for (const Worker& w : workers) {
        int status = 0;
        waitpid(w.pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
    }
    if (failed || results.size() != runs.size()) throw std::runtime_error("a worker failed; see its lines above");
    std::sort(results.begin(), results.end(), [](const RunResult& a, const RunResult& b) {
        return std::tie(a.level, a.seed) < std::tie(b.level, b.seed);
    });
    return results;
}

std::vector<LevelSummary> Summarise(const std::vector<RunResult>& results) {
    std::map<int, LevelSummary> by;
    for (const RunResult& r : results) {
        LevelSummary& s = by[r.level];
        s.level = r.level;
        ++s.runs;
        s.winRate += r.won ? 1.0 : 0.0;
        s.soldiers += r.soldiers;
        s.seconds += r.seconds;
        s.coins += r.coins;
    }
    std::vector<LevelSummary> out;
    for (auto& [level, s] : by) {
        s.winRate /= s.runs;
        s.soldiers /= s.runs;
        s.seconds /= s.runs;
        s.coins /= s.runs;
        out.push_back(s);
    }
    return out;
}

std::string Table(const std::vector<LevelSummary>& levels, const BotOptions& o) {
    std::ostringstream t;
    char buf[160];
    std::snprintf(buf, sizeof buf, "skill %.2f, %d seed%s a level\n", o.skill, o.seeds, o.seeds == 1 ? "" : "s");
    t << buf << "level  runs  win rate  soldiers left  seconds   coins\n";
    for (const LevelSummary& s : levels) {
        std::snprintf(buf, sizeof buf, "%5d  %4d  %7.0f%%  %13.1f  %7.1f  %6.0f\n", s.level, s.runs, s.winRate * 100.0,
                      s.soldiers, s.seconds, s.coins);
        t << buf;
    }
    return t.str();
}

std::string JsonLines(const std::vector<LevelSummary>& levels) {
    std::ostringstream t;
    char buf[200];
    for (const LevelSummary& s : levels) {
        std::snprintf(buf, sizeof buf,
                      "{\"level\": %d, \"runs\": %d, \"winRate\": %.4f, \"soldiers\": %.2f, \"seconds\": %.2f, "
                      "\"coins\": %.2f}\n",
                      s.level, s.runs, s.winRate, s.soldiers, s.seconds, s.coins);
        t << buf;
    }
    return t.str();
}

// Bars of the win rate per level (left scale, 0..100 %), and soldiers left as a line (right scale).
std::string Chart(const std::vector<LevelSummary>& levels, const BotOptions& o) {
    const double w = 720, h = 360, left = 60, right = 60, top = 40, bottom = 50;
    const double plotW = w - left - right, plotH = h - top - bottom;
    double most = 1.0;
    for (const LevelSummary& s : levels) most = std::max(most, s.soldiers);
    most = std::ceil(most / 10.0) * 10.0;
    const double slot = plotW / std::max<std::size_t>(levels.size(), 1);
    std::ostringstream svg;
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" font-family=\"sans-serif\" "
                  "font-size=\"12\">\n<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n",
                  w, h);
    svg << buf;
    std::snprintf(buf, sizeof buf,
                  "<text x=\"%.0f\" y=\"22\" font-size=\"15\">Win rate and soldiers left per level (skill %.2f, %d "
                  "seeds)</text>\n",
                  left, o.skill, o.seeds);
    svg << buf;
    for (int i = 0; i <= 4; ++i) {
        const double y = top + plotH * (1.0 - i / 4.0);
        std::snprintf(buf, sizeof buf,
                      "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>\n"
                      "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\" fill=\"#2a6fdb\">%d%%</text>\n"
                      "<text x=\"%.1f\" y=\"%.1f\" fill=\"#d9472b\">%.0f</text>\n",
                      left, y, left + plotW, y, left - 6, y + 4, i * 25, left + plotW + 6, y + 4, most * i / 4.0);
        svg << buf;
    }
    std::string line;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelSummary& s = levels[i];
        const double x = left + slot * i;
        const double bh = plotH * s.winRate;
        std::snprintf(buf, sizeof buf,
                      "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#2a6fdb\" opacity=\"0.8\"/>\n"
                      "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%d</text>\n",
                      x + slot * 0.15, top + plotH - bh, slot * 0.7, bh, x + slot * 0.5, top + plotH + 16, s.level);
        svg << buf;
        std::snprintf(buf, sizeof buf, "%s%.1f,%.1f", line.empty() ? "" : " ", x + slot * 0.5,
                      top + plotH * (1.0 - s.soldiers / most));
        line += buf;
    }
    svg << "<polyline points=\"" << line << "\" fill=\"none\" stroke=\"#d9472b\" stroke-width=\"2.5\"/>\n";
    for (std::size_t i = 0; i < levels.size(); ++i) {
        std::snprintf(buf, sizeof buf, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3.5\" fill=\"#d9472b\"/>\n",
                      left + slot * i + slot * 0.5, top + plotH * (1.0 - levels[i].soldiers / most));
        svg << buf;
    }
    std::snprintf(buf, sizeof buf,
                  "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">level</text>\n"
                  "<text x=\"%.1f\" y=\"%.1f\" fill=\"#2a6fdb\">■ win rate</text>\n"
                  "<text x=\"%.1f\" y=\"%.1f\" fill=\"#d9472b\">● soldiers left (mean)</text>\n</svg>\n",
                  left + plotW * 0.5, h - 12, left, h - 12, left + 110, h - 12);
    svg << buf;
    return svg.str();
}

}  // namespace

void AddBotCommand(CLI::App& app) {
    auto o = std::make_shared<BotOptions>();
    CLI::App* bot = app.add_subcommand("bot", "Play levels headless with a scripted player, for balancing");
    cli::AddContentOption(*bot);
    bot->add_option("--levels", o->levels, "Levels to play: N or A-B (default: every level of the catalogue)");
    bot->add_option("--seeds", o->seeds, "Seeds per level, 1 to N")->check(cli::WholeNumber(1, kMaxSeeds));
    bot->add_option("--skill", o->skill, "The player's skill, 0 (never steers) to 1")->check(cli::NumberFrom(0.0, 1.0));
    bot->add_option("--jobs", o->jobs, "Worker processes (default: every core)")
        ->default_str("")
        ->check(cli::WholeNumber(1, kMaxJobs));
    bot->add_flag("--json", o->json, "One JSON line per level instead of the table");
    bot->add_option("--chart", o->chart, "Also write an SVG chart of win rate and soldiers left per level")
        ->check(cli::OutputFilePath());
    bot->add_option("--max-seconds", o->maxSeconds, "Game seconds before a run gives up (at most 3600)")
        ->check(cli::Number(0.0, 3600.0));
    bot->callback([o] {
        cli::RequireContent("bot");
        GameContent::Install();
        phx::log::SetConsoleLevel(phx::log::Level::Error);
        int first = 0, last = 0;
        const int max = CatalogueLevels();
        if (!ParseLevels(o->levels, max, first, last)) {
            std::cerr << "phalanx bot: --levels " << cli::Quoted(o->levels) << " is not N or A-B within 1-" << max
                      << "\n";
            throw CLI::RuntimeError(2);
        }
        std::vector<std::pair<int, std::uint32_t>> runs;
        for (int level = first; level <= last; ++level)
            for (int seed = 1; seed <= o->seeds; ++seed) runs.emplace_back(level, static_cast<std::uint32_t>(seed));
#ifdef __EMSCRIPTEN__
        // WebAssembly has no processes to fork: the bot's workers cannot run here.
        std::cerr << "phalanx bot: not in the web build: its runs need worker processes, which WebAssembly "
                     "has not; run the native phalanx bot\n";
        throw CLI::RuntimeError(2);
#endif
        int jobs = o->jobs > 0 ? o->jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        jobs = std::min<int>(jobs, static_cast<int>(runs.size()));
        std::vector<LevelSummary> levels;
        try {
            levels = Summarise(RunAll(runs, *o, jobs));
        } catch (const std::exception& e) {
            std::cerr << "phalanx bot: " << e.what() << "\n";
            throw CLI::RuntimeError(1);
        }
        // The results first: a chart that cannot be written must not throw away every game played.
        std::string text = o->json ? JsonLines(levels) : Table(levels, *o);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        cli::WriteResult("bot", text);
        if (!o->chart.empty()) {
            std::ofstream out(o->chart, std::ios::binary | std::ios::trunc);
            out << Chart(levels, *o);
            out.flush();
            if (!out) {
                std::cerr << "phalanx bot: cannot write the chart " << cli::Quoted(o->chart)
                          << " (the results above are complete)\n";
                throw CLI::RuntimeError(1);
            }
        }
    });
}
