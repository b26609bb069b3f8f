#pragma once
// Checks for the values of the command line and the way its errors and results leave the process.
//
// A caller may rely on:
// - Every bad value is refused while the command line is read, before any command runs, with one
//   line that names the option and quotes the value (at most 80 characters, unprintable bytes
//   escaped as \xNN), and the process exits with status 2 (ExitForParseError).
// - Numbers are read whole: "12abc", "1.5" for a whole number, "nan", "inf" and values beyond the
//   limits are refused; every numeric option has a finite upper limit.
// - A path value is never empty and never starts with '-', so an option name that follows an option
//   waiting for its value ("--data-dir --json") is refused instead of taken as a name. A path of the
//   wrong kind (a file for a folder, a folder for a file to write) is refused before anything runs.
// - WriteResult reports a result that cannot be written (stdout full or closed) with status 1.

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace cli {

// The value as a message quotes it: in single quotes, at most 80 characters, unprintable bytes escaped.
std::string Quoted(std::string_view value);

CLI::Validator WholeNumber(std::int64_t min, std::int64_t max);
// A finite decimal number above `above` and at most `max`.
CLI::Validator Number(double above, double max);
// A finite decimal number from `min` to `max`, both included.
CLI::Validator NumberFrom(double min, double max);
// A folder that exists or can be made: not a file, nor below one.
CLI::Validator FolderPath();
CLI::Validator InputFilePath();
// A file to write: not a folder, in a folder that exists.
CLI::Validator OutputFilePath();

// What main() returns for an error of the command line: help and version as CLI11 prints them, a
// command's own failure with its own status, everything else one line on stderr and status 2.
int ExitForParseError(const CLI::App& app, const CLI::ParseError& error);

// `--content DIR`, the same on every command: the content folder to read instead of the one found
// at start (platform/content/content.h, Content::FindRoot). Set while the command line is read, before
// the command runs.
CLI::Option* AddContentOption(CLI::App& command);
// Ends the command with status 1 and one line naming the folder when the content folder holds no
// start-up scene (an installed game whose files are gone, a --content folder of something else).
void RequireContent(std::string_view command);

// Refuses a --start value that names no scene of content/, with status 2 and a line naming the
// option. Installs the game's content (its layers and the scene files) first.
void RequireStartScene(const std::string& name);

// Writes `text` and a newline to stdout and flushes; a failed write throws CLI::RuntimeError(1)
// after a line on stderr that names the command.
void WriteResult(std::string_view command, std::string_view text);

}  // namespace cli
