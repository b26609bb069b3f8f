// Validators return an error text or "" (CLI11's contract) and see the value as typed, before any
// conversion, so "nan" or "1e400" never reaches a double and "--json" never reaches a folder name.

#include "app/command_line.h"

#include "app/HeadlessRun.h"
#include "game/content/GameContent.h"
#include "platform/content/content.h"
#include "platform/content/storage.h"
#include "platform/core/engine.h"

#include "platform/core/log.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>

namespace cli {
namespace {

// Shared first check of the three path validators below; an empty result lets them go on to ask
// the file system. It looks only at the text, so "--json" is refused even where a file of that
// name exists, while "./--json" passes because its first character is a dot.
std::string PathProblem(const std::string& value, const char* what) {
    if (value.empty()) return std::string("the ") + what + " name is empty";
    if (value[0] == '-')
        return Quoted(value) + " is an option, not a " + what + " name (for a " + what + " of that name write " +
            Quoted("./" + value) + ")";
    return {};
}

}  // namespace

std::string Quoted(std::string_view value) { return phx::log::Quote(value); }

CLI::Validator WholeNumber(std::int64_t min, std::int64_t max) {
    // Built once and captured by value, since the validator outlives this call.
    const std::string range = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    return CLI::Validator(
        [min, max, range](std::string& value) -> std::string {
            // The search skips a leading minus, so "-5" passes while "5-", "+5" and " 5" fail. A
            // lone "-" leaves nothing to search and would pass as digits, hence the last test.
            const bool digits = !value.empty() && value.size() <= 19 &&
                value.find_first_not_of("0123456789", value[0] == '-' ? 1 : 0) == std::string::npos && value != "-";
            if (!digits) return Quoted(value) + " is not " + range;
            // Only digits and a leading minus get here, so strtoll reads the whole text and needs
            // no end pointer.
            const long long n = std::strtoll(value.c_str(), nullptr, 10);
            if (n < min || n > max) return Quoted(value) + " is not " + range;
            return {};
        },
        "");
}

// A plain decimal as a person types it; strtod alone would take "nan", "inf" and hexadecimal.
bool PlainNumber(const std::string& value, double& x) {
    // This filter still lets through "1e", "--5" and "1.2.3"; the end pointer below catches those,
    // because strtod stops before the end of the text.
    if (value.empty() || value.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
    // strtod sets errno on a range error but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    x = std::strtod(value.c_str(), &end);
    return end == value.c_str() + value.size() && errno != ERANGE && std::isfinite(x);
}

// The lower limit is excluded and the upper one included: Number(0, 10) refuses "0" and takes
// "10".
CLI::Validator Number(double above, double max) {
    char limits[96];
    // %g keeps six significant digits, so a limit of 1234567 reads as 1.23457e+06 in the message,
    // while the comparison uses the exact value.
    std::snprintf(limits, sizeof limits, "a number above %g and at most %g", above, max);
    const std::string range = limits;
    return CLI::Validator(
        [above, max, range](std::string& value) -> std::string {
            double x = 0.0;
            // PlainNumber must come first: the comparisons mean something only once it has
            // accepted the text and set x.
            if (!PlainNumber(value, x) || !(x > above) || x > max) return Quoted(value) + " is not " + range;
            return {};
        },
        "");
}

CLI::Validator NumberFrom(double min, double max) {
    char limits[96];
    std::snprintf(limits, sizeof limits, "a number from %g to %g", min, max);
    const std::string range = limits;
    return CLI::Validator(
        [min, max, range](std::string& value) -> std::string {
            double x = 0.0;
            if (!PlainNumber(value, x) || x < min || x > max) return Quoted(value) + " is not " + range;
            return {};
        },
        "");
}

CLI::Validator FolderPath() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            if (std::string problem = PathProblem(value, "folder"); !problem.empty()) return problem;
            struct stat st {};
            // Something that exists must be a folder. If stat fails, only ENOTDIR is refused, as
            // for "notes.txt/out" where notes.txt is a file; a folder that is merely absent
            // passes, since it can still be made.
            if (::stat(value.c_str(), &st) == 0 ? !S_ISDIR(st.st_mode) : errno == ENOTDIR)
                return Quoted(value) + " is not a folder: it is a file, or inside one";
            return {};
        },
        "");
}

CLI::Validator OutputFilePath() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            if (std::string problem = PathProblem(value, "file"); !problem.empty()) return problem;
            struct stat st {};
            if (::stat(value.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                return Quoted(value) + " is a folder, not a file";
            // The file is opened as it stands, so its folder must be there already.
            std::string folder = std::filesystem::path(value).parent_path().string();
            // A bare "out.json" has no parent path and means the current folder; stat on an empty
            // string would fail and refuse it.
            if (folder.empty()) folder = ".";
            if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return Quoted(value) + " cannot be written: there is no folder " + Quoted(folder);
            return {};
        },
        "");
}

CLI::Validator InputFilePath() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            if (std::string problem = PathProblem(value, "file"); !problem.empty()) return problem;
            struct stat st {};
            if (::stat(value.c_str(), &st) != 0) return "no file at " + Quoted(value) + ": " + std::strerror(errno);
            // stat follows links, so a link to a regular file passes, while folders, pipes and
            // devices do not.
            if (!S_ISREG(st.st_mode)) return Quoted(value) + " is not a plain file";
            return {};
        },
        "");
}

int ExitForParseError(const CLI::App& app, const CLI::ParseError& error) {
    const int code = error.get_exit_code();
    // CLI11 throws for --help and --version too, with the success code. A RuntimeError comes from
    // a command that has already printed its own line, as RequireContent does, so app.exit passes
    // its status on without a second message.
    if (code == static_cast<int>(CLI::ExitCodes::Success) || dynamic_cast<const CLI::RuntimeError*>(&error))
        return app.exit(error);
    std::string text = error.what();
    // CLI11 says "--level: 1 required INT missing" for an option given without its value.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && text.find(" required ") != std::string::npos &&
        text.ends_with(" missing") && text.find(':') != std::string::npos)
        text = text.substr(0, text.find(':')) + ": the value is missing";
    // CLI11's own texts carry the values as typed; quoted whole, then without the quotes.
    const std::string message = phx::log::Quote(text, 240);
    // Quote puts one quote mark at each end, which the substr takes off; the escaping and the 240
    // character limit stay.
    std::cerr << "phalanx: " << message.substr(1, message.size() - 2) << " (phalanx --help lists the options)\n";
    return 2;
}

CLI::Option* AddContentOption(CLI::App& command) {
    return command
        .add_option_function<std::string>(
            "--content", [](const std::string& folder) { phx::Content::SetRoot(folder); },
            "Content folder to read (default: $PHALANX_CONTENT, else share/phalanx of the installed prefix, "
            "else the source tree's content/)")
        ->type_name("DIR")
        ->check(FolderPath())
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                // FolderPath accepts a folder that does not exist yet, but content is read, not
                // written, so here a missing folder is an error.
                struct stat st {};
                if (::stat(value.c_str(), &st) != 0) return "no folder at " + Quoted(value);
                return {};
            },
            ""));
}

// One file stands for the whole folder: if the start scene's JSON is there, the content counts as
// present.
void RequireContent(std::string_view command) {
    const std::string start = phx::Content::PathOf(std::string(kFileStartScene) + ".json");
    if (phx::Storage::FileExists(start)) return;
    std::cerr << "phalanx " << command << ": no content in " << Quoted(phx::Content::Root()) << ": " << Quoted(start)
              << " is missing (--content DIR or PHALANX_CONTENT names the content folder)\n";
    // RuntimeError derives from ParseError, so main's catch around app.parse receives it and
    // ExitForParseError returns this status.
    throw CLI::RuntimeError(1);
}

void RequireStartScene(const std::string& name) {
    GameContent::Install();
    // The lookup comes after Install, which sets up the scenes it searches; an empty name is
    // refused without a lookup.
    if (!name.empty() && phx::HasSceneBuilder(name)) return;
    std::cerr << "phalanx: --start: " << Quoted(name) << " is not a scene of content/ (\"" << kFileStartScene
              << "\" plays the level files)\n";
    throw CLI::RuntimeError(2);
}

void WriteResult(std::string_view command, std::string_view text) {
    std::cout << text << '\n';
    std::cout.flush();
    // Output to a full disk may fail only when the buffers are emptied. Flushing both the stream
    // and stdio here brings that failure out while the status can still change, not at process
    // exit.
    if (!std::cout || std::fflush(stdout) != 0) {
        std::cerr << "phalanx " << command << ": cannot write the result to standard output\n";
        throw CLI::RuntimeError(1);
    }
}

}  // namespace cli
