// The command line run as the real program runs it: each case in a fresh
// directory, in a child process (it changes its directory), with standard
// input not a terminal, so that the editor refuses to start once the file
// named has been accepted.
#include "app/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A code of -1 means that the child did not exit by itself, for example because a signal ended it.
struct ProgramRun {
  int code = -1;
  std::string out;
  std::string err;
};

// Read in binary so that line ends are compared as written. A file that cannot be opened gives an
// empty string.
std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A fresh directory: `work` is where the program starts, the captured
// output lies beside it.
class Scratch {
 public:
  Scratch() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tovak-cli-XXXXXX";
    root_ = ::mkdtemp(pattern);
    fs::create_directory(work());
  }
  ~Scratch() { fs::remove_all(root_); }
  fs::path work() const { return root_ / "work"; }

  // A name ending in "/" is a directory.
  void put(const std::string& name, const std::string& bytes) const {
    const fs::path path = work() / name;
    if (name.ends_with('/')) {
      fs::create_directories(path);
      return;
    }
    // Makes "sub" for a name such as "sub/PROG.TVX". For a plain name the parent is the work
    // directory, which exists already.
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the child starts.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // An argument starting with "@/" names a file by its absolute path: "@"
  // stands for the directory the program starts in.
  ProgramRun run(const std::vector<std::string>& args) const {
    // argv points into these strings, so words must be complete before the pointers are taken and
    // must not change afterwards. The closing null pointer is not counted in the argument count.
    std::vector<std::string> words{"tovak"};
    // For example "@/prog.tvx" loses its "@" and becomes the work directory followed by
    // "/prog.tvx".
    for (const std::string& arg : args) words.push_back(arg.starts_with("@/") ? work().string() + arg.substr(1) : arg);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const fs::path out = root_ / "out", err = root_ / "err";
    // fork copies output that is still buffered, and the child would write it a second time, into
    // the captured files. Both the C++ and the C streams are therefore emptied first.
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
      const int in = ::open("/dev/null", O_RDONLY);
      const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // The captured files are opened and put in place before the command runs, so its first
      // message is caught too. A setup step that fails ends the child with 99, a code that no case
      // here expects.
      if (in < 0 || outFd < 0 || errFd < 0 || ::dup2(in, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(errFd, 2) < 0 ||
          ::chdir(work().c_str()) != 0) {
        ::_exit(99);
      }
      const int code = runCommandLine(static_cast<int>(words.size()), argv.data());
      // _exit flushes no streams, so the output has to be pushed out by hand. It is used because a
      // normal exit would run the exit handlers and static destructors the child inherited from
      // the test program.
      std::cout.flush();
      std::cerr.flush();
      std::fflush(nullptr);
      ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // waitpid has returned, so the child has ended and both captured files are complete.
    ProgramRun result;
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readWhole(out);
    result.err = readWhole(err);
    return result;
  }

 private:
  fs::path root_;
};

constexpr const char* kNoTerminal = "tovak: standard input and output must be a terminal\n";

// Members left out at the end of a case are empty. An empty errStart demands that standard error
// be empty, while an empty outStart checks nothing.
struct Case {
  const char* what;
  std::map<std::string, std::string> files;
  std::vector<std::string> args;
  int code;
  std::string errStart;  // the beginning of standard error
  std::string outStart;  // the beginning of standard output
  std::vector<std::string> madeFiles;
  std::vector<std::string> absentFiles;
};

const std::string kGood = "X=1\r\n";
// Plain UTF-8 without the CP852 suffix, because that is what the command prints.
const std::string kCompiled = "     ZKOMPILOVÁNO\n";

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Names the case in a failure message, since all cases share the checks below.
    SCOPED_TRACE(c.what);
    Scratch scratch;
    for (const auto& [name, bytes] : c.files) scratch.put(name, bytes);
    const ProgramRun run = scratch.run(c.args);
    EXPECT_EQ(run.code, c.code);
    EXPECT_TRUE(run.err.starts_with(c.errStart)) << run.err;
    // Every string starts with the empty one, so the check above would let unexpected errors pass.
    if (c.errStart.empty()) {
      EXPECT_EQ(run.err, "");
    }
    EXPECT_TRUE(run.out.starts_with(c.outStart)) << run.out;
    for (const std::string& name : c.madeFiles) EXPECT_TRUE(fs::exists(scratch.work() / name)) << name;
    for (const std::string& name : c.absentFiles) EXPECT_FALSE(fs::exists(scratch.work() / name)) << name;
  }
}

TEST(CommandLineTest, AFileInAnotherDirectoryIsWorkedOnThere) {
  // The argument is in small letters while the file on disk is in capitals. The command works
  // inside "sub": the include is found there, the listing and the work file appear there, and none
  // of them may turn up in the starting directory.
  runCases({
      {"compiled with its include and work files there",
       {{"sub/PROG.TVX", "X=1\r\nINCLUDE INC\r\n"}, {"sub/INC.TVX", "Y=2\r\n"}},
       {"--compile", "sub/prog.tvx"},
       0,
       "",
       kCompiled,
       {"sub/tovak.lst", "sub/tvx_2.tmp"},
       {"tovak.lst", "tvx_2.tmp"}},
      {"its messages name it as typed",
       {{"sub/BAD.TVX", "Z=1:GOTO\r\n"}},
       {"--compile", "sub/bad.tvx"},
       1,
       "sub/bad.tvx:1:8: schází adresa\n"},
      {"an absolute path", {{"PROG.TVX", kGood}}, {"--compile", "@/prog.tvx"}, 0, "", kCompiled},
      {"a directory that cannot be entered",
       {},
       {"--compile", "none/prog.tvx"},
       2,
       "tovak: cannot enter none: No such file or directory\n"},
      {"the editor enters it too", {}, {"none/prog.tvx"}, 2, "tovak: cannot enter none: No such file or directory\n"},
      {"the editor accepts a file there", {{"sub/PROG.TVX", kGood}}, {"sub/prog.tvx"}, 2, kNoTerminal},
  });
}

TEST(CommandLineTest, ANameThatIsNotADosNameIsRefused) {
  // The first two names have a matching file in capitals, so the refusal is about the form of the
  // name and not about a missing file. A DOS name has up to eight characters and an extension of
  // up to three: "longprogram" has eleven, "text" four.
  const std::map<std::string, std::string> files{{"LONGPROGRAM.TVX", kGood}, {"PROG.TEXT", kGood}};
  std::vector<Case> cases;
  for (const std::string name :
       {"longprogram.tvx", "prog.text", "a.b.tvx", "1prog.tvx", "*.tvx", "pro g.tvx", "sub/", "€.tvx"}) {
    // The message has the name as typed, and it is the same for the editor and for the compiler.
    const std::string start = "tovak: " + name + ": not a DOS file name";
    cases.push_back({"editor", files, {name}, 2, start});
    cases.push_back({"compile", files, {"--compile", name}, 2, start});
  }
  // Octal 350 is the byte E8, which in UTF-8 must be followed by continuation bytes. An "a"
  // follows, so the name is not valid text and the byte is shown as \xe8.
  cases.push_back({"not UTF-8", {}, {"\350as.tvx"}, 2, "tovak: \\xe8as.tvx: not a DOS file name"});
  // Trailing blanks are never part of a name.
  cases.push_back({"trailing blanks", {{"PROG.TVX", kGood}}, {"--compile", "prog.tvx  "}, 0, "", kCompiled});
  runCases(cases);
}

TEST(CommandLineTest, ANameTypedInUtf8IsFoldedToPlainCapitals) {
  const std::string onlyAccented = "tovak: čas.tvx: file names are taken in plain capitals, and no file CAS.TVX exists";
  // The accents are dropped and the letters made capitals, so "čas.tvx" means CAS.TVX. A file
  // whose name on disk has the accent is not opened in its place but reported. With no file at all
  // the editor takes the name as that of a new one.
  runCases({
      {"compiled", {{"CAS.TVX", kGood}}, {"--compile", "čas.tvx"}, 0, "", kCompiled},
      {"capitals", {{"PRILIS.TVX", kGood}}, {"--compile", "PŘÍLIŠ.tvx"}, 0, "", kCompiled},
      {"only an accented name on disk", {{"čas.tvx", kGood}}, {"--compile", "čas.tvx"}, 2, onlyAccented},
      {"only an accented name on disk, editor", {{"čas.tvx", kGood}}, {"čas.tvx"}, 2, onlyAccented},
      {"a new file in the editor", {}, {"čas.tvx"}, 2, kNoTerminal},
  });
}

TEST(CommandLineTest, NoExtensionIsAdded) {
  SCOPED_TRACE("help");
  // The temporary directory lasts until the end of this statement, and the result holds its own
  // copies of the output.
  const ProgramRun help = Scratch().run({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("no extension is\nadded"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("default extension"), std::string::npos) << help.out;
  // PROG.TVX holds a GOTO without an address, which would not compile. Success therefore shows
  // that PROG itself was read.
  runCases({
      {"the file without one is compiled",
       {{"PROG", kGood}, {"PROG.TVX", "GOTO\r\n"}},
       {"--compile", "prog"},
       0,
       "",
       kCompiled},
      {"a missing one is not looked for with one",
       {{"PROG.TVX", kGood}},
       {"--compile", "prog"},
       2,
       "tovak: cannot read prog: No such file or directory\n"},
  });
}

TEST(CommandLineTest, AFileThatCannotBeReadNamesTheReason) {
  // The name ending in "/" makes PROG.TVX a directory. The editor reports it before it asks for a
  // terminal, whereas a file that is merely missing is fine for the editor and an error for the
  // compiler.
  runCases({
      {"missing", {}, {"--compile", "none.tvx"}, 2, "tovak: cannot read none.tvx: No such file or directory\n"},
      {"a directory",
       {{"PROG.TVX/", ""}},
       {"--compile", "prog.tvx"},
       2,
       "tovak: cannot read prog.tvx: not a regular file\n"},
      {"a directory, editor",
       {{"PROG.TVX/", ""}},
       {"prog.tvx"},
       2,
       "tovak: cannot read prog.tvx: not a regular file\n"},
  });
}

TEST(CommandLineTest, ControlCharactersInMessagesAreEscaped) {
  // A control byte is shown as \x and two hex digits, so it cannot act on the terminal. The pair
  // C2 9B is valid UTF-8 but stands for the control U+009B, so both of its bytes are escaped,
  // while accented letters are printed as they are.
  runCases({
      {"a file name", {}, {"--compile", "a\x1b]0;x\x07.tvx"}, 2, "tovak: a\\x1b]0;x\\x07.tvx: not a DOS file name"},
      {"a directory", {}, {"\x1b[2J/a.tvx"}, 2, "tovak: cannot enter \\x1b[2J: No such file or directory\n"},
      {"an option", {}, {"--bogus\x9b"}, 2, "tovak: unknown option --bogus\\x9b\n"},
      {"a C1 control", {}, {"--bogus\xc2\x9b"}, 2, "tovak: unknown option --bogus\\xc2\\x9b\n"},
  });
}

TEST(CommandLineTest, TheModuleOptionsGoWithTheirCommands) {
  // The cases of misplaced or malformed options put no files on disk, yet the message is about the
  // option, so options are checked before the file is looked for. In "5,1,1" only the first number
  // is out of its range. The last case differs: the source is compiled before it is sent, so an
  // unknown label gives the compiler's message and code 1 instead of the 2 for a wrong command
  // line.
  runCases({
      {"--wait without a transfer",
       {},
       {"--wait", "5", "a.tvx"},
       2,
       "tovak: --wait goes with --download or --receive-data\n"},
      {"--layout without a reception",
       {},
       {"--download", "a.tvx", "--layout", "1,2,3"},
       2,
       "tovak: --layout goes with --receive-data\n"},
      {"a layout out of range",
       {},
       {"--receive-data", "--layout", "5,1,1"},
       2,
       "tovak: --layout needs BYTES,FIRST,OTHER: 1-4,0-127,0-127\n"},
      {"a request that is no number",
       {},
       {"--receive-data", "--request", "12x"},
       2,
       "tovak: --request needs N or a number up to 65535\n"},
      {"a wait that is no number",
       {},
       {"--receive-data", "--wait", "-1"},
       2,
       "tovak: --wait needs a number of seconds up to 86400\n"},
      {"a FILE for the reception", {}, {"--receive-data", "a.tvx"}, 2, "tovak: --receive-data takes no FILE\n"},
      {"two commands",
       {},
       {"--download", "a.tvx", "--receive-data"},
       2,
       "tovak: --download and --receive-data do not go together\n"},
      {"a port for the compile",
       {},
       {"--compile", "a.tvx", "--port", "/dev/null"},
       2,
       "tovak: --compile takes one FILE\n"},
      {"a port without a device", {}, {"--port"}, 2, "tovak: --port needs a DEVICE\n"},
      {"a trace that cannot be opened",
       {},
       {"--trace", "no/such/dir/trace.log", "a.tvx"},
       2,
       "tovak: cannot open the trace: no/such/dir/trace.log: No such file or directory\n"},
      // The trace is taken before the terminal is asked for, and kept.
      {"the editor with a port and a trace",
       {},
       {"--port", "/dev/null", "--trace", "t.log", "a.tvx"},
       2,
       kNoTerminal,
       "",
       {"t.log"}},
      {"a download of a source that does not compile",
       {{"A.TVX", "GOTO NIKAM\r\n"}},
       {"--download", "a.tvx"},
       1,
       "a.tvx:1:"},
  });
}

}  // namespace
