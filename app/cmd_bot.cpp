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
#include <optional>
#include <memory>
#include <sstream>
#include <thread>

namespace {

// The upper bounds of the numeric options; --seeds and --jobs check theirs while the command line
// is parsed, and ParseShard checks N against kMaxShards.
constexpr int kMaxSeeds = 100000;
constexpr int kMaxJobs = 256;
constexpr int kMaxShards = 100000;

// Options shared by `bot` and `bot merge`. Merge sets only json and chart from its own command
// line and takes seeds and skill from the shard files.
struct BotOptions {
    // Empty means every level of the catalogue (see ParseLevels).
    std::string levels;
    int seeds = 10;
    double skill = 0.5;
    // 0 means not given, since the option's own check starts at 1; the callback then takes the
    // number of hardware threads.
    int jobs = 0;
    bool json = false;
    std::string chart;
    double maxSeconds = 300.0;
    std::string shard;  // "K/N": the K-th of N equal shares of the runs
};

// One played run. It travels from a worker to the parent as text, and into shard files the same
// way, so a new field must be added to both RunLine and ParseRunLine or it arrives with its
// default value.
struct RunResult {
    int level = 0;
    std::uint32_t seed = 0;
    bool won = false;
    int soldiers = 0;
    double seconds = 0.0;
    int coins = 0;
    int peak = 0;
    int fightDeaths = 0;
    int enemiesKilled = 0;
    std::string lostAt;  // a lost run: where its last soldier fell
};

// While Summarise reads the runs, the double fields hold running sums; they become means only in
// its second pass, when they are divided by `runs`.
struct LevelSummary {
    int level = 0;
    int runs = 0;
    double winRate = 0.0, soldiers = 0.0, seconds = 0.0, coins = 0.0;
    double peak = 0.0;  // mean of the runs' largest crowds
    double fightLoss = 0.0;  // Blue soldiers fallen in fights per Red soldier fallen
    std::vector<std::pair<std::string, int>> lostAt;  // lost runs by where they ended, most first
};

// The number of levels in the catalogue the start-up scene plays from; a catalogue that does not read
// is reported with its faults (status 1).
int CatalogueLevels() {
    try {
        // The engine lives only inside this function, so the parent has none left when RunAll
        // forks and each worker starts without an inherited one.
        phx::Engine engine;
        return static_cast<int>(phx::Content::LoadAsset<LevelsLibrary>("assets/catalogue").levels.size());
    } catch (const phx::ContentError& e) {
        std::cerr << "phalanx bot: " << e.what() << "\n";
        throw CLI::RuntimeError(1);
    }
}

// "3" or "2-5"; false when it is neither, or out of 1..max.
bool ParseLevels(const std::string& text, int max, int& first, int& last) {
    // With no text the range is the whole catalogue; an empty catalogue (max 0) still fails, so
    // the caller never sees the range 1-0.
    if (text.empty()) {
        first = 1;
        last = max;
        return max >= 1;
    }
    // "2-5" splits at index 1 into 2 and 5. A leading dash, as in "-3", leaves an empty first
    // part, on which std::stoi throws, so it is refused like any other text without a number.
    const auto dash = text.find('-');
    try {
        std::size_t used = 0;
        first = std::stoi(text.substr(0, dash), &used);
        // std::stoi stops quietly at the first character that is not a digit; comparing `used`
        // with the part's length is what refuses "3x" or "2x-5".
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
    // Also refuses a reversed range such as "5-2", and "2--5", whose second part reads as -5.
    return first >= 1 && last >= first && last <= max;
}

// A text as a JSON string.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(c));
            out += esc;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// One run as a JSON line; the newline at its end is what RunAll splits the pipe's stream on.
// Seconds are rounded to milliseconds here, and since every result passes through this text on its
// way to the parent, a direct report and a merged one start from the same rounded figures.
std::string RunLine(const RunResult& r) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "{\"level\":%d,\"seed\":%u,\"won\":%s,\"soldiers\":%d,\"seconds\":%.3f,\"coins\":%d,\"peak\":%d,"
                  "\"fightDeaths\":%d,\"enemiesKilled\":%d,\"lostAt\":",
                  r.level, r.seed, r.won ? "true" : "false", r.soldiers, r.seconds, r.coins, r.peak, r.fightDeaths,
                  r.enemiesKilled);
    // The place's name is added outside the fixed buffer, so its length cannot cut the line short.
    return buf + Quote(r.lostAt) + "}\n";
}

// The reverse of RunLine; the key names must match it. On false, `r` may be partly filled, so
// callers must not use it: RunAll leaves the line out and Merge stops.
bool ParseRunLine(const std::string& line, RunResult& r) {
    try {
        const phx::JsonValue v = phx::JsonValue::Parse(line);
        r.level = static_cast<int>(v.Find("level")->AsInteger());
        r.seed = static_cast<std::uint32_t>(v.Find("seed")->AsInteger());
        r.won = v.Find("won")->AsBool();
        r.soldiers = static_cast<int>(v.Find("soldiers")->AsInteger());
        r.seconds = v.Find("seconds")->AsNumber();
        r.coins = static_cast<int>(v.Find("coins")->AsInteger());
        r.peak = static_cast<int>(v.Find("peak")->AsInteger());
        r.fightDeaths = static_cast<int>(v.Find("fightDeaths")->AsInteger());
        r.enemiesKilled = static_cast<int>(v.Find("enemiesKilled")->AsInteger());
        r.lostAt = v.Find("lostAt")->AsString();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A worker: plays its share and writes each result to `fd`.
[[noreturn]] void Work(const std::vector<std::pair<int, std::uint32_t>>& runs, const BotOptions& o, int fd) {
    phx::log::SetConsoleLevel(phx::log::Level::Error);
    // Remembers that some run failed while the worker goes on with the rest of its share.
    int status = 0;
    for (const auto& [level, seed] : runs) {
        BotRun run;
        run.level = level;
        run.seed = seed;
        run.skill = static_cast<float>(o.skill);
        run.maxSeconds = o.maxSeconds;
        RunResult r;
        // Level and seed are set before the try block, so that a run that throws still yields a
        // line that says which run it was.
        r.level = level;
        r.seed = seed;
        try {
            BotStats stats;
            const HeadlessRunResult h = PlayWithBot(run, &stats);
            r.won = h.outcome == "won";
            // A run that was not won counts as 0 soldiers whatever the game reports, so the
            // level's mean covers wins and losses alike.
            r.soldiers = r.won ? h.soldiers : 0;
            r.seconds = h.seconds;
            r.coins = h.coins;
            r.peak = stats.peak;
            r.fightDeaths = stats.fightDeaths;
            r.enemiesKilled = stats.enemiesKilled;
            // A lost run is filed under the place the bot recorded, or "?" when it recorded none.
            // Any other outcome that is not a win is filed under the outcome's own name, so such
            // runs are counted apart from real defeats.
            if (!r.won) r.lostAt = h.outcome == "lost" ? (stats.lostAt.empty() ? "?" : stats.lostAt) : h.outcome;
        } catch (const std::exception& e) {
            std::cerr << "phalanx bot: level " << level << ", seed " << seed << ": " << e.what() << "\n";
            // The line is still written below, so the number of results stays right; it is the
            // exit status that makes RunAll reject the whole batch.
            status = 1;
        }
        const std::string line = RunLine(r);
        // write may take only part of the line when the pipe is nearly full, so the loop goes on
        // from the first byte not yet taken.
        for (std::size_t done = 0; done < line.size();) {
            const ssize_t n = write(fd, line.data() + done, line.size() - done);
            if (n <= 0) _exit(1);
            done += static_cast<std::size_t>(n);
        }
    }
    close(fd);
    // _exit, not exit: the child must not run the exit handlers or flush the stdio buffers it
    // inherited from the parent.
    _exit(status);
}

// Forks the workers, collects their lines until every pipe has ended, reaps them and returns the
// runs sorted by level and seed. Throws std::runtime_error when a worker cannot be started, ends
// with a non-zero status, or when any result is absent; partial results are never returned.
std::vector<RunResult> RunAll(const std::vector<std::pair<int, std::uint32_t>>& runs, const BotOptions& o, int jobs) {
    struct Worker {
        pid_t pid;
        // The read end of the worker's pipe, or -1 once it has ended.
        int fd;
        // Bytes received after the last newline: the start of a line whose rest has not arrived
        // yet.
        std::string pending;
    };
    std::vector<Worker> workers;
    // Flushed before forking, because a child inherits a copy of whatever is still buffered;
    // std::cerr is tied to std::cout, so a worker's error message would print that copy again.
    std::cout.flush();
    std::cerr.flush();
    for (int j = 0; j < jobs; ++j) {
        std::vector<std::pair<int, std::uint32_t>> share;
        // With 5 runs and 2 jobs, worker 0 gets runs 0, 2 and 4 and worker 1 gets 1 and 3. Runs of
        // one level stand next to each other in the list, so the stride spreads each level over
        // the workers.
        for (std::size_t i = static_cast<std::size_t>(j); i < runs.size(); i += static_cast<std::size_t>(jobs))
            share.push_back(runs[i]);
        // Shares only get empty once j reaches the number of runs, so all later ones would be
        // empty too.
        if (share.empty()) break;
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe for a worker");
        const pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("cannot start a worker process");
        if (pid == 0) {
            close(fds[0]);
            // The child also inherited the read ends of the pipes opened for earlier workers; it
            // has no use for them, and a pipe counts as having a reader as long as any process
            // holds its read end.
            for (const Worker& w : workers) close(w.fd);
            Work(share, o, fds[1]);
        }
        // The parent must drop its write end at once. A read reports the end of the pipe only when
        // no process holds the write end, so keeping it, or letting later workers inherit it,
        // would leave the loop below waiting forever.
        close(fds[1]);
        workers.push_back({pid, fds[0], {}});
    }
    std::vector<RunResult> results;
    const bool terminal = isatty(STDERR_FILENO);
    const auto start = std::chrono::steady_clock::now();
    std::size_t open = workers.size();
    std::vector<pollfd> polls;
    while (open > 0) {
        // Rebuilt every round, since ended pipes drop out of the list.
        polls.clear();
        for (const Worker& w : workers)
            if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
        // No timeout: poll sleeps until some worker writes or ends. A negative result, as when a
        // signal interrupts the wait, just starts another round.
        if (poll(polls.data(), polls.size(), -1) < 0) continue;
        for (Worker& w : workers) {
            if (w.fd < 0) continue;
            // Looked up by descriptor, because ended workers are left out of `polls` and the two
            // lists do not share indices.
            const auto p = std::find_if(polls.begin(), polls.end(), [&](const pollfd& q) { return q.fd == w.fd; });
            // A pipe whose writer has gone may report POLLHUP without POLLIN; it must still be
            // read, because the read that returns 0 is what closes it here and lowers `open`.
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
            // One read may bring several lines, or end in the middle of one. Every complete line
            // is taken off the front and the remainder waits in `pending` for the next read.
            for (std::size_t nl; (nl = w.pending.find('\n')) != std::string::npos;) {
                RunResult r;
                if (ParseRunLine(w.pending.substr(0, nl), r)) results.push_back(r);
                w.pending.erase(0, nl + 1);
            }
        }
        if (terminal) {
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The carriage return redraws the same terminal line; it goes to stderr, so the
            // results on stdout stay free of it.
            std::fprintf(stderr, "\r%zu/%zu runs, %d workers, %.0f s", results.size(), runs.size(),
                         static_cast<int>(workers.size()), s);
            std::fflush(stderr);
        }
    }
    if (terminal) std::fprintf(stderr, "\n");
    bool failed = false;
    // Reaping comes after all pipes have ended: a worker blocked on a full pipe could not exit, so
    // waiting for it before reading everything would hang.
    for (const Worker& w : workers) {
        int status = 0;
        waitpid(w.pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
    }
    // The count is checked as well as the statuses, so a line that did not parse also fails the
    // batch instead of quietly shifting the means.
    if (failed || results.size() != runs.size()) throw std::runtime_error("a worker failed; see its lines above");
    // Lines arrive in whatever order the workers finish; sorting makes the output the same for
    // every number of jobs.
    std::sort(results.begin(), results.end(), [](const RunResult& a, const RunResult& b) {
        return std::tie(a.level, a.seed) < std::tie(b.level, b.seed);
    });
    return results;
}

// Adds up the runs per level, then turns the sums into means. The maps are keyed by level, so the
// summaries come out in ascending order, and a level without runs has no entry and so never causes
// a division by zero.
std::vector<LevelSummary> Summarise(const std::vector<RunResult>& results) {
    std::map<int, LevelSummary> by;
    std::map<int, std::pair<long long, long long>> fights;  // fallen Blue, fallen Red
    std::map<int, std::map<std::string, int>> lost;
    for (const RunResult& r : results) {
        LevelSummary& s = by[r.level];
        s.level = r.level;
        ++s.runs;
        s.winRate += r.won ? 1.0 : 0.0;
        s.soldiers += r.soldiers;
        s.seconds += r.seconds;
        s.coins += r.coins;
        s.peak += r.peak;
        fights[r.level].first += r.fightDeaths;
        fights[r.level].second += r.enemiesKilled;
        if (!r.won) ++lost[r.level][r.lostAt];
    }
    std::vector<LevelSummary> out;
    for (auto& [level, s] : by) {
        s.winRate /= s.runs;
        s.soldiers /= s.runs;
        s.seconds /= s.runs;
        s.coins /= s.runs;
        s.peak /= s.runs;
        const auto [fallen, killed] = fights[level];
        // The ratio of the level's totals, not the mean of each run's ratio: runs with 10 Blue to
        // 10 Red and 10 Blue to 30 Red fallen give 20/40 = 0.5, not 0.67. It is 0 when no Red
        // soldier fell.
        s.fightLoss = killed > 0 ? static_cast<double>(fallen) / static_cast<double>(killed) : 0.0;
        for (const auto& [where, n] : lost[level]) s.lostAt.emplace_back(where, n);
        // The places come out of the map in alphabetical order; the stable sort keeps that order
        // among equal counts, so ties print the same way each time.
        std::stable_sort(s.lostAt.begin(), s.lostAt.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        out.push_back(s);
    }
    return out;
}

// The commonest place of a level's lost runs, with its count: "Castle Army (31)"; "-" when none was lost.
std::string LostAtText(const LevelSummary& s) {
    if (s.lostAt.empty()) return "-";
    return s.lostAt.front().first + " (" + std::to_string(s.lostAt.front().second) + ")";
}

// The plain-text report. The column widths in the row format below follow the heading line, so the
// two must be changed together; the place comes last because its length varies.
std::string Table(const std::vector<LevelSummary>& levels, const BotOptions& o) {
    std::ostringstream t;
    char buf[160];
    std::snprintf(buf, sizeof buf, "skill %.2f, %d seed%s a level\n", o.skill, o.seeds, o.seeds == 1 ? "" : "s");
    t << buf << "level  runs  win rate  soldiers left  seconds   coins    peak  fight loss  lost at\n";
    for (const LevelSummary& s : levels) {
        std::snprintf(buf, sizeof buf, "%5d  %4d  %7.0f%%  %13.1f  %7.1f  %6.0f  %6.1f  %10.2f  ", s.level, s.runs,
                      s.winRate * 100.0, s.soldiers, s.seconds, s.coins, s.peak, s.fightLoss);
        t << buf << LostAtText(s) << "\n";
    }
    return t.str();
}

// One object per level. lostAt maps each place to its number of lost runs, written in the
// summary's order, most first.
std::string JsonLines(const std::vector<LevelSummary>& levels) {
    std::ostringstream t;
    char buf[300];
    for (const LevelSummary& s : levels) {
        std::snprintf(buf, sizeof buf,
                      "{\"level\": %d, \"runs\": %d, \"winRate\": %.4f, \"soldiers\": %.2f, \"seconds\": %.2f, "
                      "\"coins\": %.2f, \"peak\": %.2f, \"fightLoss\": %.3f, \"lostAt\": {",
                      s.level, s.runs, s.winRate, s.soldiers, s.seconds, s.coins, s.peak, s.fightLoss);
        t << buf;
        for (std::size_t i = 0; i < s.lostAt.size(); ++i)
            t << (i ? ", " : "") << Quote(s.lostAt[i].first) << ": " << s.lostAt[i].second;
        t << "}}\n";
    }
    return t.str();
}

// Bars of the win rate per level (left scale, 0..100 %), soldiers left and the peak crowd as lines
// (right scale), and below them a table of every level's row: peak, fight loss, where lost runs ended.
std::string Chart(const std::vector<LevelSummary>& levels, const BotOptions& o) {
    // Sizes in SVG units. The plot is 760 - 60 - 60 = 640 wide, and the table starts at 40 + 270 +
    // 50 + 10 = 370. With 10 levels the picture is 370 + 16 * 11 + 16 = 562 high: one table row
    // per level and one for the headings.
    const double w = 760, plotH = 270, left = 60, right = 60, top = 40, axis = 50, row = 16;
    const double tableTop = top + plotH + axis + 10;
    const double h = tableTop + row * (static_cast<double>(levels.size()) + 1) + 16;
    const double plotW = w - left - right;
    // Starting at 1 and rounding up to a multiple of 10 makes the right scale at least 10, so
    // dividing by it below is always defined. A largest value of 43 gives a scale that ends at 50.
    double most = 1.0;
    for (const LevelSummary& s : levels) most = std::max({most, s.soldiers, s.peak});
    most = std::ceil(most / 10.0) * 10.0;
    // The width each level gets, 64 for 10 levels; the lower bound of 1 avoids dividing by zero
    // when there are no levels.
    const double slot = plotW / std::max<std::size_t>(levels.size(), 1);
    std::ostringstream svg;
    char buf[600];
    std::snprintf(buf, sizeof buf,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" font-family=\"sans-serif\" "
                  "font-size=\"12\">\n<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n",
                  w, h);
    svg << buf;
    std::snprintf(buf, sizeof buf,
                  "<text x=\"%.0f\" y=\"22\" font-size=\"15\">Win rate, soldiers left and peak crowd per level (skill "
                  "%.2f, %d seeds)</text>\n",
                  left, o.skill, o.seeds);
    svg << buf;
    for (int i = 0; i <= 4; ++i) {
        // SVG's y grows downwards, so a share of the height is subtracted from the bottom: i = 1
        // (25 %) lies at 40 + 270 * 0.75 = 242.5. The same line carries a quarter of `most` on the
        // right.
        const double y = top + plotH * (1.0 - i / 4.0);
        std::snprintf(buf, sizeof buf,
                      "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#ddd\"/>\n"
                      "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\" fill=\"#2a6fdb\">%d%%</text>\n"
                      "<text x=\"%.1f\" y=\"%.1f\" fill=\"#d9472b\">%.0f</text>\n",
                      left, y, left + plotW, y, left - 6, y + 4, i * 25, left + plotW + 6, y + 4, most * i / 4.0);
        svg << buf;
    }
    std::string line, peaks;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelSummary& s = levels[i];
        const double x = left + slot * i;
        const double bh = plotH * s.winRate;
        // The bar fills the middle 70 % of its slot, with 15 % free on either side, and the points
        // of both lines sit at the slot's middle.
        std::snprintf(buf, sizeof buf,
                      "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#2a6fdb\" opacity=\"0.8\"/>\n"
                      "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%d</text>\n",
                      x + slot * 0.15, top + plotH - bh, slot * 0.7, bh, x + slot * 0.5, top + plotH + 16, s.level);
        svg << buf;
        std::snprintf(buf, sizeof buf, "%s%.1f,%.1f", line.empty() ? "" : " ", x + slot * 0.5,
                      top + plotH * (1.0 - s.soldiers / most));
        line += buf;
        std::snprintf(buf, sizeof buf, "%s%.1f,%.1f", peaks.empty() ? "" : " ", x + slot * 0.5,
                      top + plotH * (1.0 - s.peak / most));
        peaks += buf;
    }
    // SVG paints in document order, so the dashed peak line lies under the solid soldiers line,
    // and the dots go on top of both.
    svg << "<polyline points=\"" << peaks
        << "\" fill=\"none\" stroke=\"#8a5a00\" stroke-width=\"1.5\" stroke-dasharray=\"5,3\"/>\n";
    svg << "<polyline points=\"" << line << "\" fill=\"none\" stroke=\"#d9472b\" stroke-width=\"2.5\"/>\n";
    // The dots also keep the soldiers' value visible when only one level was played, as a polyline
    // with a single point draws nothing.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        std::snprintf(buf, sizeof buf, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3.5\" fill=\"#d9472b\"/>\n",
                      left + slot * i + slot * 0.5, top + plotH * (1.0 - levels[i].soldiers / most));
        svg << buf;
    }
    std::snprintf(buf, sizeof buf,
                  "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">level</text>\n"
                  "<text x=\"%.1f\" y=\"%.1f\" fill=\"#2a6fdb\">■ win rate</text>\n"
                  "<text x=\"%.1f\" y=\"%.1f\" fill=\"#d9472b\">● soldiers left (mean)</text>\n"
                  "<text x=\"%.1f\" y=\"%.1f\" fill=\"#8a5a00\">- - peak crowd (mean)</text>\n",
                  left + plotW * 0.5, top + plotH + 32, left, top + plotH + 32, left + 90, top + plotH + 32, left + 250,
                  top + plotH + 32);
    svg << buf;
    // Positions and headings are matched by index; the heading loop and the row format below both
    // count on exactly these six columns.
    const double cols[] = {left, left + 50, left + 120, left + 200, left + 270, left + 360};
    const char* heads[] = {"level", "win rate", "soldiers left", "peak", "fight loss", "lost at (most lost runs)"};
    for (int c = 0; c < 6; ++c) {
        std::snprintf(buf, sizeof buf, "<text x=\"%.1f\" y=\"%.1f\" font-weight=\"bold\">%s</text>\n", cols[c],
                      tableTop + row, heads[c]);
        svg << buf;
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelSummary& s = levels[i];
        // y is the text's baseline: the headings stand one row below tableTop, so the first level
        // (i = 0) is at 370 + 16 * 2 = 402.
        const double y = tableTop + row * (static_cast<double>(i) + 2);
        std::string where = LostAtText(s);
        std::string escaped;
        // Place names are free text, and a bare < or & would make the SVG malformed XML.
        for (const char c : where) escaped += c == '<' ? "&lt;" : c == '&' ? "&amp;" : std::string(1, c);
        std::snprintf(buf, sizeof buf,
                      "<text x=\"%.1f\" y=\"%.1f\">%d</text><text x=\"%.1f\" y=\"%.1f\">%.0f%%</text>"
                      "<text x=\"%.1f\" y=\"%.1f\">%.1f</text><text x=\"%.1f\" y=\"%.1f\">%.1f</text>"
                      "<text x=\"%.1f\" y=\"%.1f\">%.2f</text><text x=\"%.1f\" y=\"%.1f\">",
                      cols[0], y, s.level, cols[1], y, s.winRate * 100.0, cols[2], y, s.soldiers, cols[3], y, s.peak,
                      cols[4], y, s.fightLoss, cols[5], y);
        svg << buf << escaped << "</text>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

// "K/N" with 1 <= K <= N <= kMaxShards.
bool ParseShard(const std::string& text, int& k, int& n) {
    // Reads both numbers as ParseLevels does: each must use up its whole part, so "2x/4", "/4" and
    // "2/" are all refused.
    const auto slash = text.find('/');
    if (slash == std::string::npos) return false;
    try {
        std::size_t used = 0;
        k = std::stoi(text.substr(0, slash), &used);
        if (used != slash) return false;
        const std::string rest = text.substr(slash + 1);
        n = std::stoi(rest, &used);
        if (used != rest.size()) return false;
    } catch (const std::exception&) {
        return false;
    }
    return n >= 1 && n <= kMaxShards && k >= 1 && k <= n;
}

// The K-th of N equal shares of the runs, in (level, seed) order: runs [T(K-1)/N, TK/N).
std::vector<std::pair<int, std::uint32_t>> Share(const std::vector<std::pair<int, std::uint32_t>>& runs, int k, int n) {
    // 10 runs in 3 shares give [0,3), [3,6) and [6,10). Each share starts where the one before it
    // ends, so together they cover every run exactly once, with sizes at most one apart.
    // Multiplying before dividing is what spreads the remainder. With more shares than runs, some
    // are empty.
    const std::size_t t = runs.size();
    const std::size_t from = t * static_cast<std::size_t>(k - 1) / static_cast<std::size_t>(n);
    const std::size_t to = t * static_cast<std::size_t>(k) / static_cast<std::size_t>(n);
    return {runs.begin() + static_cast<std::ptrdiff_t>(from), runs.begin() + static_cast<std::ptrdiff_t>(to)};
}

// The first line of a shard's --json output: what was played, so that a merge can check it has every
// share of one and the same balancing run.
std::string ShardLine(const BotOptions& o, int first, int last, int k, int n) {
    // The levels are written as the resolved range, so shards started with no --levels and with
    // the full range spelled out still match. %.17g prints a double so that it reads back exactly,
    // which lets Merge compare skill and maxSeconds with plain !=.
    char buf[300];
    std::snprintf(buf, sizeof buf,
                  "{\"shard\": %d, \"shards\": %d, \"levels\": \"%d-%d\", \"seeds\": %d, \"skill\": %.17g, "
                  "\"maxSeconds\": %.17g}\n",
                  k, n, first, last, o.seeds, o.skill, o.maxSeconds);
    return buf;
}

// The last step of both `bot` and `bot merge`: prints the report and, if asked, writes the chart.
void WriteReport(const std::vector<LevelSummary>& levels, const BotOptions& o) {
    // The results first: a chart that cannot be written must not throw away every game played.
    std::string text = o.json ? JsonLines(levels) : Table(levels, o);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    cli::WriteResult("bot", text);
    if (!o.chart.empty()) {
        std::ofstream out(o.chart, std::ios::binary | std::ios::trunc);
        out << Chart(levels, o);
        // Flushed before the test, so that a failure to write the buffered data shows in the
        // stream's state, as does a file that could not be opened.
        out.flush();
        if (!out) {
            std::cerr << "phalanx bot: cannot write the chart " << cli::Quoted(o.chart)
                      << " (the results above are complete)\n";
            throw CLI::RuntimeError(1);
        }
    }
}

// `phalanx bot merge`: the shards' --json outputs, read back into the report of one whole run.
void Merge(const std::vector<std::string>& files, BotOptions o) {
    struct Header {
        int shards = 0, seeds = 0;
        std::string levels;
        double skill = 0.0, maxSeconds = 0.0;
    };
    // The header of the first shard read; every later one must agree with it.
    std::optional<Header> run;
    std::map<int, std::string> seen;  // shard number: its file
    std::vector<RunResult> results;
    // Prints the file, the line when it is above 0, and the reason, then always throws. The code
    // after each call relies on it not coming back.
    const auto fail = [](const std::string& file, int line, const std::string& what) {
        std::cerr << "phalanx bot merge: " << file << (line > 0 ? ":" + std::to_string(line) : "") << ": " << what
                  << "\n";
        throw CLI::RuntimeError(1);
    };
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in) fail(file, 0, "cannot read the file");
        std::string text;
        int number = 0;
        bool headed = false;
        int shard = 0;
        std::size_t before = results.size();
        while (std::getline(in, text)) {
            ++number;
            if (text.empty()) continue;
            // The first non-empty line of each file must be the ShardLine header; only the lines
            // after it are runs.
            if (!headed) {
                Header h;
                try {
                    const phx::JsonValue v = phx::JsonValue::Parse(text);
                    shard = static_cast<int>(v.Find("shard")->AsInteger());
                    h.shards = static_cast<int>(v.Find("shards")->AsInteger());
                    h.levels = v.Find("levels")->AsString();
                    h.seeds = static_cast<int>(v.Find("seeds")->AsInteger());
                    h.skill = v.Find("skill")->AsNumber();
                    h.maxSeconds = v.Find("maxSeconds")->AsNumber();
                } catch (const std::exception&) {
                    fail(file, number, "not the first line of a `phalanx bot --shard K/N --json` output");
                }
                if (h.shards < 1 || shard < 1 || shard > h.shards) fail(file, number, "a shard number out of range");
                if (!run) run = h;
                if (run->shards != h.shards || run->levels != h.levels || run->seeds != h.seeds ||
                    run->skill != h.skill || run->maxSeconds != h.maxSeconds)
                    fail(file, number, "a shard of another run (levels, seeds, skill, --max-seconds or N differ)");
                if (seen.count(shard))
                    fail(file, number, "shard " + std::to_string(shard) + " again (also in " + seen[shard] + ")");
                // The file name is kept so that a second copy of the same shard can be reported
                // with both files.
                seen[shard] = file;
                headed = true;
                continue;
            }
            RunResult r;
            if (!ParseRunLine(text, r)) fail(file, number, "not a run's line");
            results.push_back(r);
        }
        if (!headed) fail(file, 0, "empty: no shard's output");
        (void)before;
    }
    if (!run) fail("(no files)", 0, "nothing to merge");
    // Together with the check for repeats above, this establishes that each of the shards 1 to N
    // was read exactly once.
    for (int k = 1; k <= run->shards; ++k)
        if (!seen.count(k))
            fail(files.front(), 0, "shard " + std::to_string(k) + "/" + std::to_string(run->shards) + " is missing");
    std::sort(results.begin(), results.end(), [](const RunResult& a, const RunResult& b) {
        return std::tie(a.level, a.seed) < std::tie(b.level, b.seed);
    });
    // Reads back the "A-B" that ShardLine wrote: "2-5" with 10 seeds must give (5 - 2 + 1) * 10 =
    // 40 runs.
    int first = 0, last = 0;
    std::sscanf(run->levels.c_str(), "%d-%d", &first, &last);
    const std::size_t expected = static_cast<std::size_t>(last - first + 1) * static_cast<std::size_t>(run->seeds);
    // Sorting has put equal (level, seed) pairs side by side, so comparing neighbours finds every
    // repeat. The count below cannot replace this: one run played twice and another left out would
    // still add up.
    for (std::size_t i = 1; i < results.size(); ++i)
        if (results[i].level == results[i - 1].level && results[i].seed == results[i - 1].seed)
            fail(files.front(), 0,
                 "level " + std::to_string(results[i].level) + ", seed " + std::to_string(results[i].seed) +
                     " played twice");
    if (results.size() != expected)
        fail(files.front(), 0, std::to_string(results.size()) + " runs where the run has " + std::to_string(expected));
    // The report's headings show seeds and skill, which `merge` has no options for, so they come
    // from the shards.
    o.seeds = run->seeds;
    o.skill = run->skill;
    WriteReport(Summarise(results), o);
}

}  // namespace

// Registers `bot` and its subcommand `merge`. The callbacks run during parsing, after this
// function has returned, so the options live in shared pointers that the callbacks hold; CLI11
// writes the parsed values straight into them.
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
    bot->add_option(
        "--shard", o->shard,
        "Play only the K-th of N equal shares of the runs (K/N; default: all of them); with --json its lines "
        "are for `bot merge`");
    auto files = std::make_shared<std::vector<std::string>>();
    // Separate from `o`, so that the --json and --chart of `merge` do not mix with those of `bot`
    // itself.
    auto mo = std::make_shared<BotOptions>();
    CLI::App* merge = bot->add_subcommand(
        "merge", "Merge the --json outputs of `bot --shard K/N` runs into the report of the whole run");
    merge->add_option("FILES", *files, "The shards' --json outputs, one file each")
        ->required()
        ->check(CLI::ExistingFile);
    merge->add_flag("--json", mo->json, "One JSON line per level instead of the table");
    merge->add_option("--chart", mo->chart, "Also write an SVG chart of win rate and soldiers left per level")
        ->check(cli::OutputFilePath());
    merge->callback([files, mo] { Merge(*files, *mo); });
    bot->callback([o, bot] {
        // CLI11 also runs the parent command's callback when a subcommand was given; without this
        // return, `bot merge` would go on to play a full set of runs.
        if (bot->got_subcommand("merge")) return;
        cli::RequireContent("bot");
        GameContent::Install();
        phx::log::SetConsoleLevel(phx::log::Level::Error);
        int first = 0, last = 0;
        const int max = CatalogueLevels();
        if (!ParseLevels(o->levels, max, first, last)) {
            std::cerr << "phalanx bot: --levels " << cli::Quoted(o->levels) << " is not N or A-B within 1-" << max
                      << "\n";
            // Status 2 marks a wrong argument; failures while playing, reading or writing end with
            // 1.
            throw CLI::RuntimeError(2);
        }
        // Listed level by level with seeds ascending from 1. Share cuts this list by position, so
        // every shard must build it in the same order for the shares to fit together.
        std::vector<std::pair<int, std::uint32_t>> runs;
        for (int level = first; level <= last; ++level)
            for (int seed = 1; seed <= o->seeds; ++seed) runs.emplace_back(level, static_cast<std::uint32_t>(seed));
#ifdef __EMSCRIPTEN__
        // WebAssembly has no processes to fork: the bot's workers cannot run here.
        std::cerr << "phalanx bot: not in the web build: its runs need worker processes, which WebAssembly "
                     "has not; run the native phalanx bot\n";
        throw CLI::RuntimeError(2);
#endif
        // shards stays 0 without --shard, which is how the end of this callback tells a share from
        // a whole run.
        int shard = 0, shards = 0;
        if (!o->shard.empty()) {
            if (!ParseShard(o->shard, shard, shards)) {
                std::cerr << "phalanx bot: --shard " << cli::Quoted(o->shard)
                          << " is not K/N with 1 <= K <= N <= " << kMaxShards << "\n";
                throw CLI::RuntimeError(2);
            }
            runs = Share(runs, shard, shards);
        }
        // hardware_concurrency may return 0 when the number is unknown, hence the lower bound of
        // 1.
        int jobs = o->jobs > 0 ? o->jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        // No more workers than runs: 8 cores and 3 runs give 3 workers. The outer bound keeps it
        // at 1 when the share is empty.
        jobs = std::max(1, std::min<int>(jobs, static_cast<int>(runs.size())));
        std::vector<RunResult> results;
        try {
            // A share can be empty when N exceeds the number of runs. With --json its header line
            // is still printed, and `merge` needs it to count that shard as present.
            if (!runs.empty()) results = RunAll(runs, *o, jobs);
        } catch (const std::exception& e) {
            std::cerr << "phalanx bot: " << e.what() << "\n";
            throw CLI::RuntimeError(1);
        }
        if (shards > 0 && o->json) {
            // A share's lines are its runs, whole, so that merging the shares gives the report of one run.
            std::string text = ShardLine(*o, first, last, shard, shards);
            for (const RunResult& r : results) text += RunLine(r);
            text.pop_back();
            cli::WriteResult("bot", text);
            return;
        }
        // Without --json, a share is reported like a whole run, with means over that share's runs
        // only.
        WriteReport(Summarise(results), *o);
    });
}
