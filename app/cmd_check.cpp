// `phalanx check [PATH...]`: validates content files (default: all of the content folder) as loading
// would, plus the checks that make a level playable, and prints every fault, one a line. Exit status
// 1 when there is any.

#include "app/command_line.h"
#include "app/commands.h"
#include "game/content/GameContent.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/content/registry.h"
#include "platform/content/storage.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace {

// Both lists end up as what the callback reads after parsing: an empty `paths` stands for the
// whole content root, and `types` wins over the other two.
struct CheckOptions {
    std::vector<std::string> paths;
    bool quiet = false;
    bool types = false;
};

// Every component type and data asset with its fields (and what each takes) and operations.
void ListTypes() {
    for (const phx::TypeInfo* t : phx::Registry::Get().All()) {
        std::cout << t->name << "\n";
        for (const phx::FieldInfo& f : t->fields) std::cout << "  " << f.name << ": " << f.expected << "\n";
        // An operation shows at most its first parameter's type; one without parameters prints
        // empty parentheses.
        for (const phx::OperationInfo& op : t->operations)
            std::cout << "  " << op.name << "(" << (op.parameters.empty() ? "" : phx::ValueTypeName(op.parameters[0]))
                      << ")\n";
    }
    for (const phx::RecordInfo* r : phx::Registry::Get().Records()) {
        std::cout << r->name << (r->isAsset ? " (data asset)" : " (record)") << "\n";
        for (const phx::FieldInfo& f : r->fields) std::cout << "  " << f.name << ": " << f.expected << "\n";
    }
}

// The report must reach its reader: a full disk or a closed output is a failure, not a clean check.
void WriteOut() {
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "phalanx check: cannot write the result to standard output\n";
        throw CLI::RuntimeError(1);
    }
}

}  // namespace

void AddCheckCommand(CLI::App& app) {
    auto options = std::make_shared<CheckOptions>();
    CLI::App* check = app.add_subcommand("check", "Check content files (default: every file of the content folder)");
    CLI::Option* content = cli::AddContentOption(*check);
    check->add_option("paths", options->paths, "Files or folders to check");
    check->add_flag("--quiet", options->quiet, "Print the faults only, not the summary line");
    check->add_flag("--types", options->types, "List every component type and data asset with its fields");
    check->callback([options, content] {
        GameContent::Install();
        phx::log::SetConsoleLevel(phx::log::Level::Error);
        if (options->types) {
            ListTypes();
            WriteOut();
            return;
        }
        for (const std::string& p : options->paths)
            if (p.empty() || !phx::Storage::Exists(p)) {
                std::cerr << "phalanx check: " << cli::Quoted(p) << " is not a file or folder\n";
                throw CLI::RuntimeError(2);
            }
        std::vector<std::string> paths = options->paths;
        if (paths.empty()) paths.push_back(phx::Content::Root());
        // A file is checked against the content folder it lies in (a designer's copy reads its own
        // templates and assets), unless --content names one; outside any, against the one found.
        const std::string found = phx::Content::Root();
        std::vector<std::pair<std::string, std::string>> files;  // root, file
        std::vector<phx::ContentIssue> unreadable;  // files and folders that cannot be read
        for (const std::string& p : paths) {
            std::string root = content->count() > 0 ? found : phx::Content::RootOf(p);
            if (root.empty()) root = found;
            for (std::string& f : phx::Content::FilesUnder(p, &unreadable)) files.emplace_back(root, std::move(f));
        }
        for (const phx::ContentIssue& i : unreadable) std::cout << i.ToString() << "\n";
        std::size_t faults = unreadable.size(), badFiles = unreadable.size();
        {
            phx::Engine engine;
            for (const auto& [root, f] : files) {
                if (phx::Content::Root() != root) phx::Content::SetRoot(root);
                const std::vector<phx::ContentIssue> issues = phx::Content::Check(f);
                if (!issues.empty()) ++badFiles;
                for (const phx::ContentIssue& i : issues) std::cout << i.ToString() << "\n";
                faults += issues.size();
            }
        }
        if (!options->quiet)
            std::cout << files.size() << " file" << (files.size() == 1 ? "" : "s") << " checked, " << faults << " fault"
                      << (faults == 1 ? "" : "s")
                      << (faults ? " in " + std::to_string(badFiles) + " file" + (badFiles == 1 ? "" : "s")
                                 : std::string())
                      << "\n";
        WriteOut();
        if (faults) throw CLI::RuntimeError(1);
    });
}
