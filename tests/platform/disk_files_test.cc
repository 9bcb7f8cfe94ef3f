/*
 * Exercises the file layer on real temporary directories and checks the outcome mainly with plain
 * system calls, apart from the class under test. One table of name rules runs against both the
 * disk and the in-memory fake; the other tests use the disk alone, for links, owners, permissions,
 * full disks and unusual kinds of entry. The typical path is to build a directory, carry out one
 * operation, then compare the contents and the whole list of entries. Limits, descriptors and
 * modes changed for a test belong to the process or the directory, so they are put back
 * afterwards.
 */
#include "platform/disk_files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "platform/testing/memory_files.h"

namespace {

// Follows links. A file that cannot be opened gives an empty string, the same as an empty file, so
// presence has to be checked through the list of entries.
std::string contentsOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Every entry, hidden ones included, so stray temporary files show up.
std::vector<std::string> entriesOf(const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(path.c_str());
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  // readdir promises no order. Sorting by bytes puts upper case before lower, so NEW.TVX comes
  // before demo.tvx in the expected lists.
  std::sort(names.begin(), names.end());
  return names;
}

// What a directory holds, entry by entry, with the contents of its files and
// where its links point, to see that nothing in it changed.
std::string treeOf(const std::string& path) {
  // A directory with a file and a subdirectory gives, for example, "file=theirs sub/{inner=theirs
  // too } ".
  std::string out;
  for (const std::string& name : entriesOf(path)) {
    std::string at = path + "/" + name;
    // lstat describes the entry itself, so a link to a directory is shown as a link and never
    // descended into.
    struct stat info {};
    ::lstat(at.c_str(), &info);
    if (S_ISDIR(info.st_mode)) {
      out += name + "/{" + treeOf(at) + "} ";
    } else if (S_ISLNK(info.st_mode)) {
      char target[PATH_MAX];
      ssize_t size = ::readlink(at.c_str(), target, sizeof target);
      // readlink adds no terminating zero, so the string takes its length from the result; a
      // failure, -1, becomes an empty target.
      out += name + "->" + std::string(target, static_cast<std::size_t>(std::max<ssize_t>(size, 0))) + " ";
    } else {
      out += name + "=" + contentsOf(at) + " ";
    }
  }
  return out;
}

// A fresh directory under /tmp, removed with everything in it afterwards.
class TempDirectory {
 public:
  TempDirectory() {
    // mkdtemp writes the unique name over the X's, which is why this is a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tovak-files-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  // The permission comes back first, because a test may have made the directory read-only, and rm
  // could not take entries out of it then.
  ~TempDirectory() {
    ::chmod(path.c_str(), 0755);
    std::string command = "rm -rf '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string at(std::string_view name) const { return path + "/" + std::string(name); }
  // The temporary stream closes at the end of the statement, so the bytes are in the file when
  // this returns.
  void put(std::string_view name, std::string_view bytes) const { std::ofstream(at(name), std::ios::binary) << bytes; }
  std::string get(std::string_view name) const { return contentsOf(at(name)); }
  std::vector<std::string> entries() const { return entriesOf(path); }

  std::string path;
};

// Runs `write` as if the disk were full after `bytes` bytes of any file.
FileResult withFileSizeLimit(rlim_t bytes, const std::function<FileResult()>& write) {
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // A write past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored the write fails with EFBIG, an error the code under test can report.
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved;
  // Only the soft limit goes down. A process without privileges may raise that one again up to the
  // hard limit, but could not undo a lowered hard limit.
  tiny.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &tiny);
  // The result is kept until the limit and the handler are back, since both hold for the whole
  // process and would affect whatever is written next.
  FileResult result = write();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);
  return result;
}

using Names = std::vector<std::string>;

// The same name rules hold for the real directory and for the fake.
struct Subject {
  std::string label;
  std::unique_ptr<Files> files;
  // Both functions go round the Files interface, straight to the disk or to the fake's containers,
  // so preparing a case does not depend on the methods it checks.
  std::function<void(std::string_view, std::string_view)> seed;
  std::function<void(std::string_view)> protect;  // takes away the write permission
};

// The functions in the result refer to `dir` without owning it, so the directory must outlive the
// subjects.
std::vector<Subject> subjects(const TempDirectory& dir) {
  std::vector<Subject> out;
  out.push_back({"disk", std::make_unique<DiskFiles>(dir.path),
                 [&dir](std::string_view name, std::string_view bytes) { dir.put(name, bytes); },
                 [&dir](std::string_view name) { ::chmod(dir.at(name).c_str(), 0444); }});
  auto memory = std::make_unique<MemoryFiles>();
  // Taken before the unique_ptr is moved away. The move hands over ownership but leaves the object
  // where it is, so the pointer stays good as long as the subject lives.
  MemoryFiles* fake = memory.get();
  out.push_back(
      {"memory", std::move(memory),
       [fake](std::string_view name, std::string_view bytes) { fake->files[std::string(name)] = std::string(bytes); },
       [fake](std::string_view name) { fake->readOnly.insert(std::string(name)); }});
  return out;
}

}  // namespace

// The steps build on each other: each works on the files the earlier ones left, so a step added or
// moved changes what the later lists must show.
TEST(FilesNameRules, RealAndFakeAgree) {
  struct Case {
    std::string_view name;
    // nullopt stands for a name that finds nothing: the read gives no bytes and exists says false,
    // which sets it apart from an empty file.
    std::optional<std::string> read;
  } cases[] = {
      {"demo.tvx", "lower"},           {"DEMO.TVX", "lower"},  {"DEMO.TVX    ", "lower"}, {"Demo.Tvx", "lower"},
      {"Mixed.Txt", "mixed"},          {"MIXED.TXT", "mixed"}, {"DEMO.TV", std::nullopt}, {"", std::nullopt},
      {"    ", std::nullopt},          {".", std::nullopt},    {"..", std::nullopt},      {"../demo.tvx", std::nullopt},
      {"sub\\demo.tvx", std::nullopt},
  };
  TempDirectory dir;
  for (Subject& s : subjects(dir)) {
    SCOPED_TRACE(s.label);
    s.seed("demo.tvx", "lower");
    s.seed("Mixed.Txt", "mixed");
    for (const auto& c : cases) {
      EXPECT_EQ(s.files->read(c.name).bytes, c.read.value_or("")) << c.name;
      EXPECT_EQ(s.files->exists(c.name), c.read.has_value()) << c.name;
    }

    // Writing through another case replaces the file under its own name;
    // a new file takes the name as given, without the padding.
    ASSERT_TRUE(s.files->write("DEMO.TVX    ", "new"));
    ASSERT_TRUE(s.files->write("NEW.TVX     ", "made"));
    EXPECT_EQ(s.files->read("demo.tvx").bytes, "new");
    EXPECT_EQ(s.files->list("*.TVX"), (Names{"NEW.TVX", "demo.tvx"}));

    FileResult refused = s.files->write("../escape.tvx", "x");
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error.find("current directory"), std::string::npos);
    EXPECT_FALSE(s.files->remove("."));

    // A new file never takes a name in use, whatever its case.
    EXPECT_FALSE(s.files->create("DEMO.TVX", "x"));
    EXPECT_EQ(s.files->read("demo.tvx").bytes, "new");

    // A file without write permission keeps its text, even for root; the
    // program's own files are its to replace.
    s.protect("Mixed.Txt");
    FileResult protectedFile = s.files->write("MIXED.TXT", "x");
    EXPECT_FALSE(protectedFile);
    EXPECT_NE(protectedFile.error.find(": Permission denied"), std::string::npos) << protectedFile.error;
    EXPECT_EQ(s.files->read("Mixed.Txt").bytes, "mixed");
    EXPECT_TRUE(s.files->writeOwnFile("MIXED.TXT", "own"));
    // This plain write was refused a moment ago. It succeeds now, so the file that writeOwnFile
    // left has its write permission again.
    EXPECT_TRUE(s.files->write("MIXED.TXT", "mixed"));

    // Renaming never replaces another file, but may change the case.
    EXPECT_FALSE(s.files->rename("NEW.TVX", "MIXED.TXT"));
    EXPECT_TRUE(s.files->rename("new.tvx", "Made.TVX"));
    // The old name was found in spite of its case, while the new one appears exactly as given.
    EXPECT_EQ(s.files->list("*.tvx"), (Names{"Made.TVX", "demo.tvx"}));
    EXPECT_TRUE(s.files->remove("MADE.TVX"));
    // Removing or renaming a name that is no longer there is reported as a failure, not passed
    // over.
    EXPECT_FALSE(s.files->remove("MADE.TVX"));
    EXPECT_FALSE(s.files->rename("MADE.TVX", "OTHER.TVX"));

    EXPECT_TRUE(s.files->remove("demo.tvx"));
    EXPECT_TRUE(s.files->remove("Mixed.Txt"));
  }
}

TEST(DiskFiles, ListsRegularFilesSorted) {
  TempDirectory dir;
  // Only the names matter here, so the files are empty. The directory sub.tvx fits the first mask
  // and must still stay out of the list.
  for (const char* name : {"b.tvx", "A.TVX", "C.TXT", "README", "x.tvx.bak"}) dir.put(name, "");
  ::mkdir(dir.at("sub.tvx").c_str(), 0755);
  DiskFiles files(dir.path);
  EXPECT_EQ(files.list("*.TVX"), (Names{"A.TVX", "b.tvx"}));
  EXPECT_EQ(files.list("*.*"), (Names{"A.TVX", "C.TXT", "README", "b.tvx", "x.tvx.bak"}));
  // Each question mark takes one character: C.TXT fits, while A.TVX fails on its last letter. In
  // the mask above, "*.*" takes README too, though it has no dot.
  EXPECT_EQ(files.list("?.T?T"), (Names{"C.TXT"}));
  EXPECT_FALSE(files.read("SUB.TVX"));  // a directory is not a file
  EXPECT_FALSE(files.exists("sub.tvx"));
}

TEST(DiskFiles, ADirectoryThatCannotBeListedSaysWhy) {
  TempDirectory dir;
  DiskFiles files(dir.path + "/gone");
  // The vector starts with an old name in it, so the test sees that a failed listing empties it
  // and does not leave names that look current.
  std::vector<std::string> names{"stale"};
  const FileResult listed = files.listMatching("*.TVX", names);
  EXPECT_FALSE(listed);
  EXPECT_NE(listed.error.find("/gone: No such file or directory"), std::string::npos) << listed.error;
  EXPECT_TRUE(names.empty());
}

TEST(DiskFiles, ConvertsNamesBetweenCodePageAndDisk) {
  TempDirectory dir;
  dir.put("žluť.txt", "utf8 name");
  DiskFiles files(dir.path);
  std::string name = std::string("\xA7lu\x9C.TXT");  // CP852 "žluť" with an upper-case extension
  EXPECT_EQ(files.read(name).bytes, "utf8 name");
  // The list comes back in the code page, one byte for each accented letter where the disk name
  // has two, and with the extension in the case used on disk.
  EXPECT_EQ(files.list("*.txt"), (Names{"\xA7lu\x9C.txt"}));
}

namespace {

// Writes `name` as the user's file and checks that each of `names` shows the
// new text and kept its kind of entry, owner, group, mode and links, and that
// nothing was left beside them.
void expectWriteKeepsTheFile(const TempDirectory& dir, std::string_view name, const Names& names) {
  struct Kept {
    mode_t entryType, mode;
    uid_t owner;
    gid_t group;
    nlink_t links;
    bool operator==(const Kept&) const = default;
  };
  // The type comes from lstat and the rest from stat. For a symbolic link this checks that the
  // entry is still a link, and that the file behind it kept its mode, owner and link count. The
  // mask 07777 covers the set-ID and sticky bits along with the permissions.
  auto kept = [&dir](const std::string& onDisk) {
    struct stat entry {};
    struct stat file {};
    EXPECT_EQ(::lstat(dir.at(onDisk).c_str(), &entry), 0) << onDisk;
    EXPECT_EQ(::stat(dir.at(onDisk).c_str(), &file), 0) << onDisk;
    return Kept{entry.st_mode & S_IFMT, file.st_mode & 07777, file.st_uid, file.st_gid, file.st_nlink};
  };
  // The states are taken before the write and in the order of `names`, so the loop below can
  // compare them by index.
  std::vector<Kept> before;
  for (const std::string& onDisk : names) before.push_back(kept(onDisk));
  const Names entries = dir.entries();

  FileResult written = DiskFiles(dir.path).write(name, "new text");
  // A failure here leaves only this helper; the calling test goes on with its next case.
  ASSERT_TRUE(written) << written.error;
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(dir.get(names[i]), "new text") << names[i];
    EXPECT_TRUE(kept(names[i]) == before[i]) << names[i];
  }
  EXPECT_EQ(dir.entries(), entries);
}

}  // namespace

TEST(DiskFiles, WriteKeepsTheUsersFile) {
  struct Case {
    const char* label;
    std::function<void(const TempDirectory&)> make;
    // Given in another case than on disk, so the write must first find the existing entry instead
    // of making a second one.
    std::string_view name;
    Names names;  // every name of the file
  } cases[] = {
      {"a plain file keeps its mode",
       [](const TempDirectory& dir) {
         // A new file under the common umask 022 would usually get 0644. The mode 0640 differs
         // from that, so a replacement that lost the old mode is noticed.
         dir.put("real.tvx", "old");
         ::chmod(dir.at("real.tvx").c_str(), 0640);
       },
       "REAL.TVX",
       {"real.tvx"}},
      {"a symbolic link keeps pointing at the file",
       [](const TempDirectory& dir) {
         // The link target is relative and so resolved from the link's own directory. Putting a
         // new file in the place of link.tvx would turn the link into a regular file and leave the
         // old text in real.tvx.
         dir.put("real.tvx", "old");
         ::chmod(dir.at("real.tvx").c_str(), 0604);
         ::symlink("real.tvx", dir.at("link.tvx").c_str());
       },
       "LINK.TVX",
       {"link.tvx", "real.tvx"}},
      {"hard links all show the new text",
       [](const TempDirectory& dir) {
         // Putting a new file under one name would part the two: copy.tvx would show the new text,
         // real.tvx the old, and the link count would drop from 2 to 1.
         dir.put("real.tvx", "old");
         ::chmod(dir.at("real.tvx").c_str(), 0640);
         ::link(dir.at("real.tvx").c_str(), dir.at("copy.tvx").c_str());
       },
       "COPY.TVX",
       {"copy.tvx", "real.tvx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDirectory dir;
    c.make(dir);
    expectWriteKeepsTheFile(dir, c.name, c.names);
  }
}

TEST(DiskFiles, WriteKeepsTheOwnerOfAnotherUsersFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  // With a second name the file itself has to be kept. With a single name it could be replaced,
  // but a file newly made by root belongs to root, so the owner must be carried over.
  for (bool hardLinked : {false, true}) {
    SCOPED_TRACE(hardLinked ? "hard linked" : "one name");
    TempDirectory dir;
    dir.put("user.tvx", "old");
    ASSERT_EQ(::chown(dir.at("user.tvx").c_str(), 1234, 1234), 0);
    ::chmod(dir.at("user.tvx").c_str(), 0640);
    Names names = {"user.tvx"};
    if (hardLinked) {
      ::link(dir.at("user.tvx").c_str(), dir.at("also.tvx").c_str());
      names.insert(names.begin(), "also.tvx");
    }
    expectWriteKeepsTheFile(dir, "USER.TVX", names);
  }
}

// Runs three operations against six kinds of link, each of the 18 pairs in two fresh directories.
// `dir` is the one the program works in; `outside` holds what the links lead to and must come
// through unchanged.
TEST(DiskFiles, OwnFilesReplaceLinksAndNeverWriteThroughThem) {
  using Make = std::function<void(const TempDirectory& dir, const TempDirectory& outside)>;
  auto symbolic = [](std::string_view entry, std::string_view target) -> Make {
    // The views are captured by value and point into string literals, so they are still good when
    // the function runs later. ASSERT_EQ needs a function that returns void, as this inner one
    // does.
    return [=](const TempDirectory& dir, const TempDirectory& outside) {
      ASSERT_EQ(::symlink(outside.at(target).c_str(), dir.at(entry).c_str()), 0);
    };
  };
  struct Case {
    const char* label;
    std::string_view entry;  // what stands in the place of TOVAK.LST
    Make make;
  } cases[] = {
      {"a link to a file", "tovak.lst", symbolic("tovak.lst", "file")},
      {"a relative link to a file", "tovak.lst",
       [](const TempDirectory& dir, const TempDirectory& outside) {
         // Both directories lie side by side under /tmp, so "../", the last part of the other path
         // and "/file" lead from one to the other.
         std::string relative = "../" + outside.path.substr(outside.path.rfind('/') + 1) + "/file";
         ASSERT_EQ(::symlink(relative.c_str(), dir.at("tovak.lst").c_str()), 0);
       }},
      {"a dangling link", "tovak.lst", symbolic("tovak.lst", "none")},
      {"a link to a directory", "tovak.lst", symbolic("tovak.lst", "sub")},
      {"a link under another case", "Tovak.Lst", symbolic("Tovak.Lst", "file")},
      {"a hard link", "tovak.lst",
       [](const TempDirectory& dir, const TempDirectory& outside) {
         // Here both entries are the same file. Writing in place would change the outside text as
         // well, which the comparison of the trees would show.
         ASSERT_EQ(::link(outside.at("file").c_str(), dir.at("tovak.lst").c_str()), 0);
       }},
  };
  using Operation = std::function<FileResult(DiskFiles&)>;
  const std::pair<const char*, Operation> operations[] = {
      {"writeOwnFile", [](DiskFiles& files) { return files.writeOwnFile("TOVAK.LST", "ours"); }},
      {"writeWorkFile", [](DiskFiles& files) { return files.writeWorkFile("TOVAK.LST", "ours"); }},
      {"remove", [](DiskFiles& files) { return files.remove("TOVAK.LST"); }},
  };
  for (const Case& c : cases) {
    for (const auto& [operationName, operation] : operations) {
      SCOPED_TRACE(std::string(c.label) + ", " + operationName);
      TempDirectory dir, outside;
      outside.put("file", "theirs");
      ::mkdir(outside.at("sub").c_str(), 0755);
      outside.put("sub/inner", "theirs too");
      c.make(dir, outside);
      // Taken once the link stands and before the operation, so any difference comes from the
      // operation itself.
      const std::string untouched = treeOf(outside.path);
      DiskFiles files(dir.path);

      FileResult done = operation(files);
      ASSERT_TRUE(done) << done.error;
      EXPECT_EQ(treeOf(outside.path), untouched);
      // Removal takes away the link and not its target, so nothing remains here while the tree
      // outside is the same.
      if (std::string_view(operationName) == "remove") {
        EXPECT_EQ(dir.entries(), Names{});
        continue;
      }
      // The entry keeps the spelling it had: Tovak.Lst stays so although the operation named
      // TOVAK.LST.
      EXPECT_EQ(dir.entries(), Names{std::string(c.entry)});
      struct stat info {};
      ASSERT_EQ(::lstat(dir.at(c.entry).c_str(), &info), 0);
      EXPECT_TRUE(S_ISREG(info.st_mode));
      // One link means a file of its own. In the hard link case the count would still be 2 if the
      // old file had been reused.
      EXPECT_EQ(info.st_nlink, 1u);
      EXPECT_EQ(dir.get(c.entry), "ours");
    }
  }
}

TEST(DiskFiles, FailedWriteInPlaceKeepsTheOldText) {
  // A hard-linked file is written in place after a backup copy. With the disk
  // full after four bytes, the backup of a short text fits and brings the
  // text back; that of a longer one does not, and the file is not touched.
  for (const char* old : {"old", "old text"}) {
    // "old" has three bytes and fits under the limit of four; "old text" has eight and does not.
    SCOPED_TRACE(old);
    TempDirectory dir;
    dir.put("demo.tvx", old);
    ::link(dir.at("demo.tvx").c_str(), dir.at("copy.tvx").c_str());
    DiskFiles files(dir.path);
    FileResult full = withFileSizeLimit(4, [&files] { return files.write("DEMO.TVX", "a much longer new text"); });
    EXPECT_FALSE(full);
    // The message carries the name as the caller spelled it, not as it stands on disk.
    EXPECT_EQ(full.error, "DEMO.TVX: File too large");
    EXPECT_EQ(dir.get("demo.tvx"), old);
    EXPECT_EQ(dir.get("copy.tvx"), old);
    // Whichever way the write failed, the backup copy is gone as well.
    EXPECT_EQ(dir.entries(), (Names{"copy.tvx", "demo.tvx"}));
  }
}

TEST(DiskFiles, WriteInPlaceWithoutAStandardInput) {
  // Started with the standard input closed, the program gets descriptor 0
  // for the first file it opens, here the hard-linked file written in place;
  // a write that fails there still brings the old text back.
  struct Case {
    rlim_t limit;
    const char* text;
  } cases[] = {{RLIM_INFINITY, "new text"}, {4, "old"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDirectory dir;
    dir.put("demo.tvx", "old");
    ::link(dir.at("demo.tvx").c_str(), dir.at("copy.tvx").c_str());
    DiskFiles files(dir.path);
    // The copy keeps the real input open for later. Closing descriptor 0 then makes it the lowest
    // free number, which the next open receives.
    const int input = ::dup(STDIN_FILENO);
    ::close(STDIN_FILENO);
    const FileResult written = withFileSizeLimit(c.limit, [&files] { return files.write("DEMO.TVX", "new text"); });
    ::dup2(input, STDIN_FILENO);
    ::close(input);
    // Without a limit the write succeeds. With four bytes the new text of eight does not fit but
    // the backup of three does, so "old" returns.
    EXPECT_EQ(static_cast<bool>(written), c.limit == RLIM_INFINITY) << written.error;
    // Read through the other name, so this also shows that the two names still share one file.
    EXPECT_EQ(dir.get("copy.tvx"), c.text);
  }
}

TEST(DiskFiles, FailedWriteLeavesTheOldFileAndNoTemporary) {
  TempDirectory dir;
  dir.put("demo.tvx", "old text");
  ::mkdir(dir.at("sub.tvx").c_str(), 0755);
  DiskFiles files(dir.path);

  // The disk fills up in the middle of the new text; a work file, written
  // without syncing, is just as safe.
  for (auto write : {&DiskFiles::write, &DiskFiles::writeWorkFile}) {
    // The new text has 22 bytes, so the limit stops it after the first four.
    FileResult full = withFileSizeLimit(4, [&] { return (files.*write)("DEMO.TVX", "a much longer new text"); });
    EXPECT_FALSE(full);
    EXPECT_NE(full.error.find("DEMO.TVX: "), std::string::npos) << full.error;
    EXPECT_EQ(dir.get("demo.tvx"), "old text");
    EXPECT_EQ(dir.entries(), (Names{"demo.tvx", "sub.tvx"}));
  }
  ASSERT_TRUE(files.writeWorkFile("demo.tvx", "work text"));
  EXPECT_EQ(dir.get("demo.tvx"), "work text");
  // Puts back the text that the last check of this test expects.
  ASSERT_TRUE(files.writeWorkFile("demo.tvx", "old text"));

  // The name belongs to a directory, so the write has to fail without leaving an entry beside it.
  FileResult overDirectory = files.write("SUB.TVX", "x");
  EXPECT_FALSE(overDirectory);
  EXPECT_EQ(dir.entries(), (Names{"demo.tvx", "sub.tvx"}));

  EXPECT_FALSE(DiskFiles(dir.at("missing")).write("A.TVX", "x"));
  if (::geteuid() != 0) {  // permission bits do not stop root
    ::chmod(dir.path.c_str(), 0555);
    // Mode 0555 allows no new entry in the directory and no replacement of one, so the write must
    // fail and leave the old text.
    EXPECT_FALSE(files.write("demo.tvx", "new"));
    EXPECT_EQ(dir.get("demo.tvx"), "old text");
  }
}

TEST(DiskFiles, OpenRefusesAtOnceWhatCannotBeRead) {
  TempDirectory dir;
  // Opening a pipe for reading normally waits for a writer. There is none, so an open that waited
  // would hang the test.
  ASSERT_EQ(::mkfifo(dir.at("pipe.tvx").c_str(), 0644), 0);
  // The entry is a link to a device: what counts is the kind of file behind the link.
  ASSERT_EQ(::symlink("/dev/null", dir.at("null.tvx").c_str()), 0);
  ::mkdir(dir.at("sub.tvx").c_str(), 0755);
  dir.put("secret.tvx", "x");
  ::chmod(dir.at("secret.tvx").c_str(), 0);
  using Status = ReadResult::Status;
  struct Case {
    std::string_view name;
    // kMissing is kept for a name without an entry; something that is there but cannot be read
    // gives kFailed.
    Status status;
    std::string error;
  } cases[] = {
      {"PIPE.TVX", Status::kFailed, "PIPE.TVX: not a regular file"},
      {"NULL.TVX", Status::kFailed, "NULL.TVX: not a regular file"},
      {"SUB.TVX", Status::kFailed, "SUB.TVX: not a regular file"},
      {"MISSING.TVX", Status::kMissing, std::string("MISSING.TVX: ") + std::strerror(ENOENT)},
      {"SECRET.TVX", Status::kFailed, std::string("SECRET.TVX: ") + std::strerror(EACCES)},
  };
  DiskFiles files(dir.path);
  for (const Case& c : cases) {
    if (c.name == "SECRET.TVX" && ::geteuid() == 0) continue;  // root reads it anyway
    ReadResult result = files.read(c.name);
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.bytes, "");
  }
}

TEST(DiskFiles, CreateNeverTakesANameNorFollowsALink) {
  TempDirectory dir, outside;
  dir.put("demo.tvx", "old");
  // The target does not exist, so a create that followed the link would succeed and make the file
  // outside. The empty list of `outside` below rules that out.
  ASSERT_EQ(::symlink(outside.at("none").c_str(), dir.at("dangling.tvx").c_str()), 0);
  DiskFiles files(dir.path);
  for (std::string_view taken : {"DEMO.TVX", "dangling.tvx", "DANGLING.TVX"}) {
    FileResult refused = files.create(taken, "new");
    EXPECT_FALSE(refused) << taken;
    // A dangling link takes up its name like any file, so the same error comes for all three
    // spellings.
    EXPECT_EQ(refused.error, std::string(taken) + ": " + std::strerror(EEXIST));
  }
  EXPECT_EQ(dir.get("demo.tvx"), "old");
  EXPECT_EQ(outside.entries(), Names{});

  ASSERT_TRUE(files.create("NEW.TVX", "made"));
  EXPECT_EQ(dir.get("NEW.TVX"), "made");
  EXPECT_EQ(dir.entries(), (Names{"NEW.TVX", "dangling.tvx", "demo.tvx"}));
}

TEST(DiskFiles, CurrentDirectoryIsAbsolute) {
  TempDirectory dir;
  // The trailing "/." is gone from the answer, which is the plain path of the directory.
  EXPECT_EQ(DiskFiles(dir.path + "/.").currentDirectory(), dir.path);
}
