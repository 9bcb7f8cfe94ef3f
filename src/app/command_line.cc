/*
 * Turns the arguments into one run of the editor or of a headless command. A single pass collects
 * them in a Request as views into argv; the combinations are checked after it, then the values are
 * converted. Only when all that holds is the trace opened, the directory of FILE entered and the
 * command started. This order matters, since entering the directory changes what relative paths
 * mean for the whole process. Usage errors return 2 through usageError().
 */
#include "app/command_line.h"

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/argument_number.h"
#include "app/command_line_file.h"
#include "app/compile_command.h"
#include "app/download_command.h"
#include "app/error_output.h"
#include "app/receive_command.h"
#include "platform/append_file.h"
#include "platform/clock.h"
#include "platform/cp852.h"
#include "platform/data_directories.h"
#include "platform/disk_files.h"
#include "platform/is_terminal.h"
#include "platform/terminal.h"
#include "platform/text.h"
#include "platform/working_directory.h"

namespace {

constexpr std::string_view kVersion = "tovak 6.10\n";
constexpr std::string_view kUsage =
    "usage: tovak [--port DEVICE] [--trace LOG] [[DIR/]FILE]\n"
    "                                   edit FILE in the full-screen editor\n"
    "       tovak --compile [DIR/]FILE  compile FILE without the screen, as F9 does\n"
    "       tovak --download [DIR/]FILE [--port DEVICE] [--wait SECONDS] [--trace LOG]\n"
    "                                   compile FILE as --compile does and download\n"
    "                                   it to the module, checking its checksum\n"
    "       tovak --receive-data [--port DEVICE] [--layout BYTES,FIRST,OTHER]\n"
    "                            [--request N] [--wait SECONDS] [--trace LOG]\n"
    "                                   receive the module's logged data into the\n"
    "                                   next free DATAn.TXT and print its name\n"
    "       tovak --help                show this text\n"
    "       tovak --version             show the version\n"
    "FILE is a DOS name: at most 8 characters, \".\" and at most 3 more. It is\n"
    "taken in capitals without accents (čas.tvx is CAS.TVX); no extension is\n"
    "added to a name without one. With DIR/ the program works in DIR as if it\n"
    "had been started there. The editor needs a UTF-8 terminal of at least 80x25\n"
    "and works on the files of its directory; tovak.ini there keeps the settings.\n"
    "The module is on COM1 or COM2 (/dev/ttyS0, /dev/ttyS1, or the com1=PATH and\n"
    "com2=PATH lines of tovak.ini); --port DEVICE uses DEVICE for this run.\n"
    "--wait: how long the module may stay silent (default 30). --layout: bytes\n"
    "per item (1-4), items in the first row and in the other rows (0-127);\n"
    "--request: the request number (0-65535) or N for none; both default to\n"
    "tovak.ini's. --trace LOG appends every byte sent and received, with its\n"
    "time in milliseconds and its direction, to LOG.\n"
    "Exit codes: 0 done, 1 compile error, 2 usage or file error, 3 module link\n"
    "failure (\"tovak: DEVICE: MESSAGE\").\n"
    "F1 in the editor opens the help; the manual page tovak(1) tells the rest.\n";

// Usage errors and files or terminals the program cannot start on.
constexpr int kCannotStart = 2;
constexpr int kMostWaitSeconds = 86400;

// Returns the exit code so that a caller can report and return in one statement. The code is not
// 0, which the argument loop relies on to notice a problem.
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
  // The directory is entered before the check below, which looks the file up by its bare name. It
  // stays entered for the rest of the run, so the command that follows works there too.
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

int runEditor(const std::optional<CommandLineFile>& file, const LinkOptions& link) {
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
  // The pointers are taken in a second loop, once dataFiles is complete: a growing vector moves
  // its elements and would leave earlier pointers dangling.
  for (DiskFiles& data : dataFiles) helpDirectories.push_back(&data);
  // Declared outside the block because it is still needed after the application is gone. The block
  // destroys the application while the terminal it refers to still exists.
  ExitStatus status;
  {
    Application application(terminal, files, clock, link, helpDirectories);
    // The handler refers to the application, so it is taken back below before the block ends. It
    // adds the program's name and a line end only when there is something to say.
    terminal.setEndingHandler([&application] {
      const std::string said = application.saveUnsavedText();
      return said.empty() ? said : "tovak: " + said + "\n";
    });
    application.startUp(file ? std::optional<std::string>(file->name) : std::nullopt);
    status = application.run();
    terminal.setEndingHandler(nullptr);
  }
  // The terminal is given back before the message is printed, so that the text does not land on
  // the editor's screen.
  terminal.stop();
  if (!status.message.empty()) printError(std::cerr, "tovak: " + status.message);
  return status.code;
}

std::optional<DataLayout> layoutFrom(std::string_view text) {
  const std::size_t first = text.find(',');
  // A missing first comma is carried on as npos, since npos + 1 would wrap to 0 and search from
  // the start. For "2,10,12" the commas are at 1 and 4, which gives 2, 10 and 12. A third comma
  // falls into the last piece and is refused there as not a digit.
  const std::size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::optional<long> bytes = argumentNumber(text.substr(0, first), 1, 4);
  const std::optional<long> firstRow = argumentNumber(text.substr(first + 1, second - first - 1), 0, 127);
  const std::optional<long> otherRows = argumentNumber(text.substr(second + 1), 0, 127);
  if (!bytes || !firstRow || !otherRows) return std::nullopt;
  // The ranges checked above fit 16 bits, so the casts lose nothing.
  return DataLayout{static_cast<std::uint16_t>(*bytes), static_cast<std::uint16_t>(*firstRow),
                    static_cast<std::uint16_t>(*otherRows)};
}

// What the command line asks for.
struct Request {
  enum class Mode { kEditor, kCompile, kDownload, kReceive };
  Mode mode = Mode::kEditor;
  // Kept as typed for the message about two modes that do not go together.
  std::string_view modeOption;  // "--compile", "--download", "--receive-data"
  std::optional<std::string_view> file;
  bool extraFile = false;    // a second FILE
  bool otherOption = false;  // an option besides the mode's, for --compile
  // Unset means the option was not given, which differs from given with an empty text: --port ""
  // is set and is refused later.
  std::optional<std::string_view> port, trace, wait, layout, request;
};

}  // namespace

int runCommandLine(int argc, char** argv) {
  Request asked;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument as the value whatever it looks like, so "--port --trace" names a
    // device "--trace". It moves i past the value, and a repeated option replaces the earlier
    // value. The result is 0 or the exit code.
    const auto value = [&](std::optional<std::string_view>& into, std::string_view what) {
      if (i + 1 >= argc) return usageError(std::string(arg) + " needs " + std::string(what));
      into = argv[++i];
      asked.otherOption = true;
      return 0;
    };
    // A second mode is refused even when it is the same one again, so "--compile A --compile B" is
    // an error.
    const auto mode = [&](Request::Mode chosen) {
      if (asked.mode != Request::Mode::kEditor) {
        return usageError(std::string(asked.modeOption) + " and " + std::string(arg) + " do not go together");
      }
      asked.mode = chosen;
      asked.modeOption = arg;
      return 0;
    };
    int problem = 0;
    // An empty argument and a single "-" are too short to be options and count as FILE, as does
    // everything after "--".
    if (optionsEnded || arg.size() < 2 || arg.front() != '-') {
      if (asked.file) {
        // Only noted here, because the mode that decides whether a second FILE is an error may
        // still follow on the line.
        asked.extraFile = true;
      } else {
        asked.file = arg;
      }
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      // Ends the run at once: later arguments are not looked at, while a mistake before this one
      // has already been reported.
      std::cout << kUsage;
      return 0;
    } else if (arg == "--version") {
      std::cout << kVersion;
      return 0;
    } else if (arg == "--compile" || arg == "--download") {
      if (i + 1 >= argc) return usageError(std::string(arg) + " needs a FILE");
      problem = mode(arg == "--compile" ? Request::Mode::kCompile : Request::Mode::kDownload);
      // These modes take their FILE from the argument after them, even one starting with "-". A
      // FILE that stood earlier on the line becomes the extra one, so "A.TVX --compile B.TVX" is
      // refused below.
      if (asked.file) asked.extraFile = true;
      asked.file = argv[++i];
    } else if (arg == "--receive-data") {
      problem = mode(Request::Mode::kReceive);
    } else if (arg == "--port") {
      problem = value(asked.port, "a DEVICE");
    } else if (arg == "--trace") {
      problem = value(asked.trace, "a LOG file");
    } else if (arg == "--wait") {
      problem = value(asked.wait, "SECONDS");
    } else if (arg == "--layout") {
      problem = value(asked.layout, "BYTES,FIRST,OTHER");
    } else if (arg == "--request") {
      problem = value(asked.request, "N or a number");
    } else {
      return usageError("unknown option " + std::string(arg));
    }
    if (problem != 0) return problem;
  }

  using Mode = Request::Mode;
  // The combinations are checked after the loop, so the order of the options does not matter:
  // --port before --compile is refused just like --port after it.
  if (asked.mode == Mode::kCompile && (asked.extraFile || asked.otherOption)) {
    return usageError("--compile takes one FILE");
  }
  if (asked.mode == Mode::kDownload && asked.extraFile) return usageError("--download takes one FILE");
  if (asked.mode == Mode::kReceive && asked.file) return usageError("--receive-data takes no FILE");
  if (asked.wait && asked.mode != Mode::kDownload && asked.mode != Mode::kReceive) {
    return usageError("--wait goes with --download or --receive-data");
  }
  if ((asked.layout || asked.request) && asked.mode != Mode::kReceive) {
    // When both options are given, the message names --layout.
    return usageError(std::string(asked.layout ? "--layout" : "--request") + " goes with --receive-data");
  }
  int waitSeconds = 30;
  if (asked.wait) {
    const std::optional<long> seconds = argumentNumber(*asked.wait, 0, kMostWaitSeconds);
    if (!seconds) return usageError("--wait needs a number of seconds up to 86400");
    waitSeconds = static_cast<int>(*seconds);
  }
  std::optional<DataLayout> layout;
  // The assignment is meant: layout is filled and tested in one step. It stays unset only when the
  // option was not given.
  if (asked.layout && !(layout = layoutFrom(*asked.layout))) {
    return usageError("--layout needs BYTES,FIRST,OTHER: 1-4,0-127,0-127");
  }
  std::optional<ShortStr> request;
  if (asked.request) {
    const std::string_view typed = *asked.request;
    // The number is only checked, not converted. The text goes on as typed, so "007" keeps its
    // zeros and "n" stays small.
    if (typed != "N" && typed != "n" && !argumentNumber(typed, 0, 65535)) {
      return usageError("--request needs N or a number up to 65535");
    }
    request = ShortStr(typed);
  }
  if (asked.port && asked.port->empty()) return usageError("--port needs a DEVICE");

  // The log is opened before a DIR/ of FILE is entered: its path is the
  // user's, from where the program was started.
  AppendFile trace;
  LinkOptions link;
  if (asked.port) link.port = std::string(*asked.port);
  if (asked.trace) {
    if (FileResult opened = trace.open(std::string(*asked.trace)); !opened) {
      printError(std::cerr, "tovak: cannot open the trace: " + opened.error);
      return kCannotStart;
    }
    // The link keeps a pointer to the local trace, which lives until this function returns and so
    // outlasts each command started below.
    link.trace = &trace;
  }

  switch (asked.mode) {
    case Mode::kCompile: {
      // The file is set in this mode and in the download, because the loop refuses either option
      // without an argument after it.
      const std::optional<CommandLineFile> file = takeFile(*asked.file);
      return file ? runCompileCommand(*file) : kCannotStart;
    }
    case Mode::kDownload: {
      const std::optional<CommandLineFile> file = takeFile(*asked.file);
      if (!file) return kCannotStart;
      DiskFiles files;
      SystemClock clock;
      return runDownloadCommand(*file, {link, waitSeconds, standardErrorIsTerminal()}, files, clock, std::cout,
                                std::cerr);
    }
    case Mode::kReceive: {
      DiskFiles files;
      SystemClock clock;
      // An unset layout or request is handed on unset, leaving the choice of the default to the
      // command.
      return runReceiveCommand({link, layout, request, waitSeconds, standardErrorIsTerminal()}, files, clock, std::cout,
                               std::cerr);
    }
    case Mode::kEditor:
      break;
  }
  // Without a FILE nothing is selected at start-up, and the current entry of the recent list stays
  // as loaded.
  if (!asked.file) return runEditor(std::nullopt, link);
  const std::optional<CommandLineFile> file = takeFile(*asked.file);
  return file ? runEditor(file, link) : kCannotStart;
}
