#include "app/command_line.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/application.h"
#include "app/compile_command.h"
#include "platform/clock.h"
#include "platform/disk_files.h"
#include "platform/terminal.h"

namespace {

constexpr std::string_view kVersion = "tovak 6.10\n";
constexpr std::string_view kUsage =
    "usage: tovak [FILE]          edit FILE (default extension TVX) in the full-screen editor\n"
    "       tovak --compile FILE  compile FILE without the screen, as F9 does\n"
    "       tovak --help          show this text\n"
    "       tovak --version       show the version\n"
    "The editor needs a UTF-8 terminal of at least 80x25 and works on the files\n"
    "of the current directory; tovak.ini there keeps the settings.\n";

void print(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

int usageError(std::string_view problem) {
  print(stderr, "tovak: ");
  print(stderr, problem);
  print(stderr, "\n");
  print(stderr, kUsage);
  return 2;
}

int runEditor(const std::optional<std::string>& file) {
  Terminal terminal(0, 1);
  if (TerminalStart started = terminal.start(); !started) {
    print(stderr, "tovak: " + started.error + "\n");
    return 2;
  }
  DiskFiles files;
  SystemClock clock;
  ExitStatus status;
  {
    Application application(terminal, files, clock);
    terminal.setEndingHandler([&application] {
      const std::string said = application.saveUnsavedText();
      return said.empty() ? said : "tovak: " + said + "\n";
    });
    application.startUp(file);
    status = application.run();
    terminal.setEndingHandler(nullptr);
  }
  terminal.stop();
  if (!status.message.empty()) print(stderr, "tovak: " + status.message + "\n");
  return status.code;
}

}  // namespace

int runCommandLine(int argc, char** argv) {
  std::optional<std::string> file;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
      print(stdout, kUsage);
      return 0;
    } else if (!optionsEnded && arg == "--version") {
      print(stdout, kVersion);
      return 0;
    } else if (!optionsEnded && arg == "--compile") {
      if (i + 1 >= argc) return usageError("--compile needs a FILE");
      if (i + 2 < argc) return usageError("--compile takes one FILE");
      return runCompileCommand(argv[i + 1]);
    } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
      return usageError("unknown option " + std::string(arg));
    } else if (!file) {
      file = std::string(arg);  // further arguments are ignored, as a DOS program did
    }
  }
  return runEditor(file);
}
