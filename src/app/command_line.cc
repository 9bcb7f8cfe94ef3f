#include "app/command_line.h"

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/command_line_file.h"
#include "app/compile_command.h"
#include "app/error_output.h"
#include "platform/clock.h"
#include "platform/data_directories.h"
#include "platform/disk_files.h"
#include "platform/terminal.h"
#include "platform/working_directory.h"

namespace {

constexpr std::string_view kVersion = "tovak 6.10\n";
constexpr std::string_view kUsage =
    "usage: tovak [[DIR/]FILE]          edit FILE in the full-screen editor\n"
    "       tovak --compile [DIR/]FILE  compile FILE without the screen, as F9 does\n"
    "       tovak --help                show this text\n"
    "       tovak --version             show the version\n"
    "FILE is a DOS name: at most 8 characters, \".\" and at most 3 more. It is\n"
    "taken in capitals without accents (čas.tvx is CAS.TVX); no extension is\n"
    "added to a name without one. With DIR/ the program works in DIR as if it\n"
    "had been started there. The editor needs a UTF-8 terminal of at least 80x25\n"
    "and works on the files of its directory; tovak.ini there keeps the settings.\n"
    "F1 in the editor opens the help; the manual page tovak(1) tells the rest.\n";

// Usage errors and files or terminals the program cannot start on.
constexpr int kCannotStart = 2;

int usageError(std::string_view problem) {
  printError(std::cerr, "tovak: " + std::string(problem));
  std::cerr << kUsage;
  return kCannotStart;
}

// The named file, its directory entered; nothing when it cannot be used
// (the reason is on standard error).
std::optional<CommandLineFile> takeFile(std::string_view typed) {
  const CommandLineFileResult parsed = parseCommandLineFile(typed);
  if (!parsed) {
    printError(std::cerr, "tovak: " + parsed.error);
    return std::nullopt;
  }
  const CommandLineFile& file = parsed.file;
  if (!file.directory.empty()) {
    if (FileResult entered = changeDirectory(file.directory); !entered) {
      printError(std::cerr, "tovak: cannot enter " + file.directory + ": " + entered.error);
      return std::nullopt;
    }
  }
  DiskFiles files;
  if (const std::string problem = checkCommandLineFile(files, file); !problem.empty()) {
    printError(std::cerr, "tovak: " + problem);
    return std::nullopt;
  }
  return file;
}

int runEditor(const std::optional<CommandLineFile>& file) {
  Terminal terminal(0, 1);
  if (TerminalStart started = terminal.start(); !started) {
    printError(std::cerr, "tovak: " + started.error);
    return kCannotStart;
  }
  DiskFiles files;
  SystemClock clock;
  std::vector<DiskFiles> dataFiles;
  for (const std::string& directory : dataDirectories()) dataFiles.emplace_back(directory);
  std::vector<Files*> helpDirectories;
  for (DiskFiles& data : dataFiles) helpDirectories.push_back(&data);
  ExitStatus status;
  {
    Application application(terminal, files, clock, helpDirectories);
    terminal.setEndingHandler([&application] {
      const std::string said = application.saveUnsavedText();
      return said.empty() ? said : "tovak: " + said + "\n";
    });
    application.startUp(file ? std::optional<std::string>(file->name) : std::nullopt);
    status = application.run();
    terminal.setEndingHandler(nullptr);
  }
  terminal.stop();
  if (!status.message.empty()) printError(std::cerr, "tovak: " + status.message);
  return status.code;
}

}  // namespace

int runCommandLine(int argc, char** argv) {
  std::optional<std::string_view> typed;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      std::cout << kUsage;
      return 0;
    } else if (!optionsEnded && arg == "--version") {
      std::cout << kVersion;
      return 0;
    } else if (!optionsEnded && arg == "--compile") {
      if (i + 1 >= argc) return usageError("--compile needs a FILE");
      if (i + 2 < argc) return usageError("--compile takes one FILE");
      const std::optional<CommandLineFile> file = takeFile(argv[i + 1]);
      return file ? runCompileCommand(*file) : kCannotStart;
    } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
      return usageError("unknown option " + std::string(arg));
    } else if (!typed) {
      typed = arg;  // further arguments are ignored, as a DOS program did
    }
  }
  if (!typed) return runEditor(std::nullopt);
  const std::optional<CommandLineFile> file = takeFile(*typed);
  return file ? runEditor(file) : kCannotStart;
}
