// `phalanx soak`: plays many levels in one process, as a player would, and checks that nothing piles
// up: resident memory after the last level within 10 % of after level 20, and no more live objects,
// components, routines, delayed calls, tweens or event subscribers after the last level than were
// seen in the same level from level 20 on. Prints one line per sample; exits with status 1 when a
// check fails.

#include "app/Soak.h"
#include "app/command_line.h"
#include "app/commands.h"
#include "platform/input/input.h"
#include "platform/script/input_script.h"
#include "platform/core/log.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <memory>

namespace {

constexpr int kBaseLevel = 20;
// Samples after every level from 20 on for this many levels, so that the last level's scene has an
// earlier sample of its own when the catalogue cycles through several.
constexpr int kBaseSamples = 21;

struct SoakCommandOptions {
    int levels = 500;
    std::uint32_t seed = 1;
    std::string inputFile;
    std::string dataDir;
    double maxSeconds = 300.0;
    std::vector<int> sampleAt;
    double skill = 0.9;
    bool json = false;
    std::string start = kFileStartScene;
};

// The checks; an empty text when they pass. Memory: the last sample against the one after 20 levels.
// Live counts: the last sample against the most seen in the same scene from 20 levels on, since
// each level holds its own number of things and a level retried after a loss may hold a fade more.
std::string Verdict(const SoakResult& r) {
    if (!r.error.empty()) return r.error;
    if (r.samples.size() < 2) return "too few samples to compare";
    const SoakSample& last = r.samples.back();
    const SoakSample* base = &r.samples.front();
    SoakSample most;
    int seen = 0;
    for (const SoakSample& s : r.samples) {
        if (s.level == kBaseLevel) base = &s;
        if (s.level < kBaseLevel || &s == &last || s.scene != last.scene) continue;
        ++seen;
        most.objects = std::max(most.objects, s.objects);
        most.components = std::max(most.components, s.components);
        most.routines = std::max(most.routines, s.routines);
        most.delayedCalls = std::max(most.delayedCalls, s.delayedCalls);
        most.tweens = std::max(most.tweens, s.tweens);
        most.subscribers = std::max(most.subscribers, s.subscribers);
    }
    std::string out;
    if (last.residentBytes > base->residentBytes + base->residentBytes / 10)
        out += "resident memory grew from " + std::to_string(base->residentBytes / 1024) + " KiB to " +
            std::to_string(last.residentBytes / 1024) + " KiB; ";
    if (seen == 0) return out + "no earlier sample in " + last.scene + " to compare the live counts with";
    auto grew = [&](const char* what, std::size_t a, std::size_t b) {
        if (b > a) out += std::string(what) + " grew from " + std::to_string(a) + " to " + std::to_string(b) + "; ";
    };
    grew("objects", most.objects, last.objects);
    grew("components", most.components, last.components);
    grew("routines", most.routines, last.routines);
    grew("delayed calls", most.delayedCalls, last.delayedCalls);
    grew("tweens", most.tweens, last.tweens);
    grew("subscribers", most.subscribers, last.subscribers);
    if (out.empty())
        std::cout << "live counts after " << last.level << " levels are within those of the " << seen
                  << " earlier samples in " << last.scene << "\n";
    return out;
}

}  // namespace

void AddSoakCommand(CLI::App& app) {
    auto options = std::make_shared<SoakCommandOptions>();
    CLI::App* soak = app.add_subcommand("soak", "Play many levels in one process and check that nothing piles up");
    cli::AddContentOption(*soak);
    soak->add_option("--levels", options->levels, "Levels to play, at least 21")->check(cli::WholeNumber(21, 100000));
    soak->add_option("--seed", options->seed, "Seed of the shared random generator")
        ->check(cli::WholeNumber(0, 4294967295LL));
    soak->add_option("--input", options->inputFile, "Scripted input of every level (default: the README's bot run)")
        ->check(cli::InputFilePath());
    soak->add_option("--data-dir", options->dataDir, "Folder of the save file (default: a temporary folder)")
        ->check(cli::FolderPath());
    soak->add_option("--max-seconds", options->maxSeconds, "Game seconds a level may last (at most 3600)")
        ->check(cli::Number(0.0, 3600.0));
    soak->add_option("--sample-at", options->sampleAt,
                     "More numbers of levels after which to sample (default: none; 1 and 20 always)")
        ->default_str("")
        ->check(cli::WholeNumber(1, 100000));
    soak->add_option("--skill", options->skill,
                     "Skill of the scripted player that steers every level, 0 to 1; below 0: "
                     "the input file (or the README's bot run) instead")
        ->check(cli::NumberFrom(-1.0, 1.0));
    soak->add_option("--start", options->start, "The scene to start in, as for play");
    soak->callback([options, soak] {
        cli::RequireContent("soak");
        if (soak->count("--start") > 0) cli::RequireStartScene(options->start);
        phx::log::SetConsoleEnabled(false);
        SoakOptions run;
        run.levels = options->levels;
        run.sampleAt.insert(run.sampleAt.end(), options->sampleAt.begin(), options->sampleAt.end());
        for (int k = kBaseLevel; k < kBaseLevel + kBaseSamples && k < run.levels; ++k) run.sampleAt.push_back(k);
        run.play.startScene = options->start;
        run.botSkill = static_cast<float>(options->skill);
        run.play.seed = options->seed;
        run.play.maxSeconds = options->maxSeconds;
        run.play.dataDir = options->dataDir;
        try {
            run.play.input = options->inputFile.empty()
                ? phx::ParseInputScript("0.5 stick -1 0\n5 stick 1 0\n10 stick 0 0\n", "the bot run")
                : phx::LoadInputScript(options->inputFile);
        } catch (const std::exception& e) {
            std::cerr << "phalanx soak: " << e.what() << "\n";
            throw CLI::RuntimeError(2);
        }
        const SoakResult result = RunSoak(run);
        for (const SoakSample& s : result.samples)
            std::cout << "after " << s.level << " levels (" << s.scene << "): resident " << s.residentBytes / 1024
                      << " KiB, objects " << s.objects << ", components " << s.components << ", routines " << s.routines
                      << ", delayed calls " << s.delayedCalls << ", tweens " << s.tweens << ", subscribers "
                      << s.subscribers << "\n";
        std::cout << result.levelsPlayed << " levels played: " << result.won << " won, " << result.lost << " lost\n";
        if (result.checkedFrames > 0)
            std::cout << "engine checks (Engine::Validate) at the end of " << result.checkedFrames << " of "
                      << result.frames << " frames\n";
        const std::string verdict = Verdict(result);
        if (options->json) std::cout << result.ToJson() << "\n";
        if (!verdict.empty()) {
            std::cerr << "phalanx soak: " << verdict << "\n";
            throw CLI::RuntimeError(1);
        }
    });
}
