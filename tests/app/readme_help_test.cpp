// The README and the commands' --help say the same things: every option a --help lists appears in the
// README's lines for that command, every option those lines name is in the --help, every option that
// takes a value shows its default (or says there is none to show), and `phalanx --version` is the
// newest release of CHANGELOG.md.

#include "platform/content/storage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the built phalanx binary, parses its --help output into options and subcommands, and
// compares them with the command lines found in the README. The fixture walks the command tree
// first, because ReadmeLines needs the known command names to tell a subcommand from an argument.
// Commands are keyed by their path, such as "save show", with the empty string for phalanx itself.
// The version test uses only the process runner and the changelog.
std::string Phalanx(const std::string& args) {
    std::string out;
    // The quotes keep a binary path with spaces as one shell word, and 2>&1 puts error output into
    // the same text, so a failing command shows up in the comparisons.
    FILE* pipe = ::popen((std::string("'") + PHALANX_BINARY + "' " + args + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    ::pclose(pipe);
    return out;
}

// Blank lines inside the text are kept, while a final newline adds no empty line at the end.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

struct HelpOption {
    std::set<std::string> names;  // "--output" and "-o"
    std::string line;
};

struct Help {
    std::vector<HelpOption> options;
    std::vector<std::string> subcommands;
};

// The option and subcommand lines of a CLI11 --help.
Help ParseHelp(const std::string& text) {
    Help help;
    // The last unindented line seen. Usage or description text lands here too, but only the two
    // headings tested below let lines through.
    std::string section;
    // Exactly two spaces must precede the dash, so wrapped descriptions with a deeper indent don't
    // match. From "  -o,--output FILE" the first group takes "-o,--output", which is then split at
    // the comma.
    const std::regex optionLine(R"(^  (-[^ ]+)(.*)$)");
    const std::regex subcommandLine(R"(^  ([a-z][a-z-]*) +.*$)");
    for (const std::string& line : Lines(text)) {
        if (!line.empty() && line[0] != ' ') {
            section = line;
            continue;
        }
        std::smatch m;
        if (section == "Options:" && std::regex_match(line, m, optionLine)) {
            HelpOption o;
            std::stringstream names(m[1].str());
            for (std::string name; std::getline(names, name, ',');) o.names.insert(name);
            o.line = line;
            // Left out here, so the README needn't mention --help for every command; the reverse
            // check allows for it by name.
            if (!o.names.count("--help")) help.options.push_back(o);
        } else if (section == "Subcommands:" && std::regex_match(line, m, subcommandLine)) {
            help.subcommands.push_back(m[1].str());
        }
    }
    return help;
}

// The README's lines of each command, as "play" or "save show": code lines that run phalanx and inline
// code that starts with it. "save show|reset" counts for both.
std::map<std::string, std::vector<std::string>> ReadmeLines(const std::string& readme,
                                                            const std::map<std::string, Help>& commands) {
    std::vector<std::string> spans;
    bool code = false;
    for (const std::string& line : Lines(readme)) {
        if (line.rfind("```", 0) == 0) {
            code = !code;
            continue;
        }
        if (code) {
            // Cuts a trailing shell comment. Without one, find gives npos and substr keeps the
            // whole line.
            spans.push_back(line.substr(0, line.find("  #")));
            continue;
        }
        for (std::size_t at = line.find('`'); at != std::string::npos;) {
            const std::size_t end = line.find('`', at + 1);
            // A backtick without a partner on the same line ends the scan of that line.
            if (end == std::string::npos) break;
            spans.push_back(line.substr(at + 1, end - at - 1));
            at = line.find('`', end + 1);
        }
    }
    std::map<std::string, std::vector<std::string>> out;
    // The whole span must match, so text that merely mentions phalanx further in is skipped. The
    // first group takes lowercase words and may take too much: in "phalanx play levels/x" it also
    // holds "levels", which the command lookup below rejects.
    const std::regex run(R"(^(?:build/[a-z]+/)?phalanx((?: [a-z|]+)*)(.*)$)");
    for (const std::string& span : spans) {
        std::smatch m;
        if (!std::regex_match(span, m, run)) continue;
        std::vector<std::string> words;
        std::stringstream in(m[1].str());
        for (std::string w; in >> w;) words.push_back(w);
        // Starts at phalanx itself and grows word by word: "save show|reset" goes from "" to
        // "save", then to "save show" and "save reset".
        std::vector<std::string> names = {""};
        for (const std::string& w : words) {
            std::vector<std::string> longer;
            std::stringstream alternatives(w);
            for (std::string a; std::getline(alternatives, a, '|');)
                for (const std::string& n : names)
                    if (commands.count(n.empty() ? a : n + " " + a)) longer.push_back(n.empty() ? a : n + " " + a);
            // The first word that forms no known command is an argument, so the names found so far
            // stand.
            if (longer.empty()) break;
            names = longer;
        }
        // Only the deepest names get the span; a "save show" line doesn't count for "save".
        for (const std::string& n : names) out[n].push_back(span);
    }
    return out;
}

std::set<std::string> OptionsIn(const std::string& line) {
    std::set<std::string> out;
    // An option must start the line or follow a space, "[" or "|", so the hyphen in "level-02"
    // isn't taken for one. "[-o|--output FILE]" gives both -o and --output.
    const std::regex option(R"((?:^|[ \[|])(--?[a-z][a-z0-9-]*))");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), option); it != std::sregex_iterator(); ++it)
        out.insert((*it)[1].str());
    return out;
}

class ReadmeAndHelp : public ::testing::Test {
protected:
    // Runs anew for each test of the fixture, starting one process per command.
    void SetUp() override {
        readme_ = phx::Storage::ReadFile(std::string(PHALANX_SOURCE_DIR) + "/README.md");
        // Every command and subcommand, from the top --help down.
        std::vector<std::string> todo = {""};
        // Each subcommand is queued under its full path, so nested ones are asked for their own
        // --help; the walk ends when no help lists further subcommands.
        while (!todo.empty()) {
            const std::string name = todo.back();
            todo.pop_back();
            const Help help = ParseHelp(Phalanx(name + " --help"));
            for (const std::string& sub : help.subcommands) todo.push_back(name.empty() ? sub : name + " " + sub);
            commands_[name] = help;
        }
    }
    std::string readme_;
    std::map<std::string, Help> commands_;
};

TEST_F(ReadmeAndHelp, EveryOptionOfEveryHelpIsInTheReadmeAndTheOtherWayRound) {
    // If the binary failed to run, only the empty top entry would be left and the loop below would
    // pass without checking anything.
    ASSERT_GE(commands_.size(), 8u) << "the --help of phalanx lists its commands";
    const auto lines = ReadmeLines(readme_, commands_);
    for (const auto& [command, help] : commands_) {
        if (help.options.empty()) continue;  // "save": only its subcommands
        const auto found = lines.find(command);
        ASSERT_NE(found, lines.end()) << "the README shows no line of `phalanx " << command << "`";
        std::set<std::string> inReadme;
        for (const std::string& line : found->second)
            for (const std::string& o : OptionsIn(line)) inReadme.insert(o);
        std::set<std::string> inHelp;
        for (const HelpOption& o : help.options) {
            bool shown = false;
            for (const std::string& name : o.names) {
                inHelp.insert(name);
                // One spelling in the README is enough, but all of them go into inHelp, so the
                // README may use either.
                shown = shown || inReadme.count(name);
            }
            EXPECT_TRUE(shown) << "`phalanx " << command << "` has " << o.line
                               << "\nbut the README's lines for it do not name it";
        }
        for (const std::string& o : inReadme)
            EXPECT_TRUE(inHelp.count(o) || o == "--help")
                << "the README gives `phalanx " << command << "` the option " << o << ", which its --help lacks";
    }
}

TEST_F(ReadmeAndHelp, EveryOptionThatTakesAValueShowsItsDefault) {
    // Options whose absence means "none": nothing to show.
    const std::set<std::string> noDefault = {"--input", "--record", "--events", "--chart", "--output"};
    // A single space and then capitals after the names marks a value, as in "--output FILE"; a
    // flag has wider padding before its description.
    const std::regex takesValue(R"(^  [-a-z,]+ [A-Z]+)");
    for (const auto& [command, help] : commands_)
        for (const HelpOption& o : help.options) {
            if (!std::regex_search(o.line, takesValue)) continue;  // a flag
            bool exempt = false;
            for (const std::string& name : o.names) exempt = exempt || noDefault.count(name);
            // Keeps "=" in a description from counting as a default. With no double space the
            // length is still huge, so the rest of the line is taken.
            const std::string names = o.line.substr(2, o.line.find("  ", 2) - 2);  // before the description
            const bool shown = names.find('=') != std::string::npos || o.line.find("default") != std::string::npos ||
                o.line.find("REQUIRED") != std::string::npos;
            EXPECT_TRUE(shown || exempt) << "`phalanx " << command << " --help` shows no default:\n" << o.line;
        }
}

TEST(VersionAndChangelog, TheVersionIsTheNewestRelease) {
    const std::string changelog = phx::Storage::ReadFile(std::string(PHALANX_SOURCE_DIR) + "/CHANGELOG.md");
    std::smatch m;
    // The first match is the topmost numbered heading, so releases must be listed newest first; a
    // heading without a number is passed over. The match points into changelog, which must
    // therefore stay a named variable.
    ASSERT_TRUE(std::regex_search(changelog, m, std::regex(R"(\n## ([0-9]+\.[0-9]+\.[0-9]+))")));
    EXPECT_EQ(Phalanx("--version"), "phalanx " + m[1].str() + "\n");
}

}  // namespace
