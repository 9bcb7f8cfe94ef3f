#include "platform/disk_files.h"

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/testing/memory_files.h"

namespace {

// A fresh directory under /tmp, removed with everything in it afterwards.
class TempDirectory {
 public:
  TempDirectory() {
    char pattern[] = "/tmp/tovak-files-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  ~TempDirectory() {
    ::chmod(path.c_str(), 0755);
    std::string command = "rm -rf '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string at(std::string_view name) const { return path + "/" + std::string(name); }
  void put(std::string_view name, std::string_view bytes) const {
    std::ofstream(at(name), std::ios::binary) << bytes;
  }
  std::string get(std::string_view name) const {
    std::ifstream in(at(name), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Every entry, hidden ones included, so stray temporary files show up.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string path;
};

using Names = std::vector<std::string>;

// The same name rules hold for the real directory and for the fake.
struct Subject {
  std::string label;
  std::unique_ptr<Files> files;
  std::function<void(std::string_view, std::string_view)> seed;
};

std::vector<Subject> subjects(const TempDirectory& dir) {
  std::vector<Subject> out;
  out.push_back({"disk", std::make_unique<DiskFiles>(dir.path),
                 [&dir](std::string_view name, std::string_view bytes) { dir.put(name, bytes); }});
  auto memory = std::make_unique<MemoryFiles>();
  MemoryFiles* fake = memory.get();
  out.push_back({"memory", std::move(memory), [fake](std::string_view name, std::string_view bytes) {
                   fake->files[std::string(name)] = std::string(bytes);
                 }});
  return out;
}

}  // namespace

TEST(FilesNameRules, RealAndFakeAgree) {
  struct Case {
    std::string_view name;
    std::optional<std::string> read;
  } cases[] = {
      {"demo.tvx", "lower"},     {"DEMO.TVX", "lower"}, {"DEMO.TVX    ", "lower"},
      {"Demo.Tvx", "lower"},     {"Mixed.Txt", "mixed"}, {"MIXED.TXT", "mixed"},
      {"DEMO.TV", std::nullopt}, {"", std::nullopt},     {"    ", std::nullopt},
      {".", std::nullopt},       {"..", std::nullopt},   {"../demo.tvx", std::nullopt},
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

    // Renaming never replaces another file, but may change the case.
    EXPECT_FALSE(s.files->rename("NEW.TVX", "MIXED.TXT"));
    EXPECT_TRUE(s.files->rename("new.tvx", "Made.TVX"));
    EXPECT_EQ(s.files->list("*.tvx"), (Names{"Made.TVX", "demo.tvx"}));
    EXPECT_TRUE(s.files->remove("MADE.TVX"));
    EXPECT_FALSE(s.files->remove("MADE.TVX"));
    EXPECT_FALSE(s.files->rename("MADE.TVX", "OTHER.TVX"));

    s.files->remove("demo.tvx");
    s.files->remove("Mixed.Txt");
  }
}

TEST(DiskFiles, ListsRegularFilesSorted) {
  TempDirectory dir;
  for (const char* name : {"b.tvx", "A.TVX", "C.TXT", "README", "x.tvx.bak"}) dir.put(name, "");
  ::mkdir(dir.at("sub.tvx").c_str(), 0755);
  DiskFiles files(dir.path);
  EXPECT_EQ(files.list("*.TVX"), (Names{"A.TVX", "b.tvx"}));
  EXPECT_EQ(files.list("*.*"), (Names{"A.TVX", "C.TXT", "README", "b.tvx", "x.tvx.bak"}));
  EXPECT_EQ(files.list("?.T?T"), (Names{"C.TXT"}));
  EXPECT_FALSE(files.read("SUB.TVX"));  // a directory is not a file
  EXPECT_FALSE(files.exists("sub.tvx"));
}

TEST(DiskFiles, ConvertsNamesBetweenCodePageAndDisk) {
  TempDirectory dir;
  dir.put("žluť.txt", "utf8 name");
  DiskFiles files(dir.path);
  std::string name = std::string("\xA7lu\x9C.TXT");  // CP852 "žluť" with an upper-case extension
  EXPECT_EQ(files.read(name).bytes, "utf8 name");
  EXPECT_EQ(files.list("*.txt"), (Names{"\xA7lu\x9C.txt"}));
}

TEST(DiskFiles, WriteKeepsPermissionsAndSymbolicLinks) {
  // A user's file is written through its link; the program's own files never are.
  for (auto write : {&DiskFiles::write}) {
    TempDirectory dir;
    dir.put("real.tvx", "old");
    ::chmod(dir.at("real.tvx").c_str(), 0640);
    ASSERT_EQ(::symlink("real.tvx", dir.at("link.tvx").c_str()), 0);
    DiskFiles files(dir.path);

    ASSERT_TRUE((files.*write)("LINK.TVX", "through the link"));
    struct stat info {};
    ASSERT_EQ(::lstat(dir.at("link.tvx").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(dir.get("real.tvx"), "through the link");
    ASSERT_EQ(::stat(dir.at("real.tvx").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.entries(), (Names{"link.tvx", "real.tvx"}));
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
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    FileResult full = (files.*write)("DEMO.TVX", "a much longer new text");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(full);
    EXPECT_NE(full.error.find("DEMO.TVX: "), std::string::npos) << full.error;
    EXPECT_EQ(dir.get("demo.tvx"), "old text");
    EXPECT_EQ(dir.entries(), (Names{"demo.tvx", "sub.tvx"}));
  }
  ASSERT_TRUE(files.writeWorkFile("demo.tvx", "work text"));
  EXPECT_EQ(dir.get("demo.tvx"), "work text");
  ASSERT_TRUE(files.writeWorkFile("demo.tvx", "old text"));

  FileResult overDirectory = files.write("SUB.TVX", "x");
  EXPECT_FALSE(overDirectory);
  EXPECT_EQ(dir.entries(), (Names{"demo.tvx", "sub.tvx"}));

  EXPECT_FALSE(DiskFiles(dir.at("missing")).write("A.TVX", "x"));
  if (::geteuid() != 0) {  // permission bits do not stop root
    ::chmod(dir.path.c_str(), 0555);
    EXPECT_FALSE(files.write("demo.tvx", "new"));
    EXPECT_EQ(dir.get("demo.tvx"), "old text");
  }
}

TEST(DiskFiles, CurrentDirectoryIsAbsolute) {
  TempDirectory dir;
  EXPECT_EQ(DiskFiles(dir.path + "/.").currentDirectory(), dir.path);
}
