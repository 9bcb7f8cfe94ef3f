// The programs in tests/programs: each NAME.tvx compiles to the linked code
// in NAME.code (decimal bytes; "#" starts a comment) or fails with the
// message in NAME.error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "program_fixture.h"

namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<int> expectedBytes(const std::string& text) {
  std::string numbers;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) numbers += line.substr(0, line.find('#')) + ' ';
  return bytes(numbers);
}

TEST(ProgramsTest, EachProgramCompilesToItsCode) {
  const std::filesystem::path folder = std::filesystem::path(TOVAK_SOURCE_DIR) / "tests" / "programs";
  int programs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".tvx") continue;
    ++programs;
    const std::string name = entry.path().stem().string();
    ProgramFixture fixture;
    // The source file's bytes are the editor's: CP852 text with CR LF lines.
    fixture.files.files["PROG.TVX"] = readFile(entry.path());
    auto buffer = std::make_unique<TextBuffer>();
    ASSERT_TRUE(buffer->loadText(fixture.files, "PROG.TVX")) << entry.path() << " was not loaded whole";
    fixture.outcome = compileProgram(*fixture.ctx, BufferSource<TextBuffer>(*buffer));
    std::filesystem::path expected = entry.path();
    if (std::filesystem::exists(expected.replace_extension(".error"))) {
      std::string message = readFile(expected);
      while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
      EXPECT_EQ(fixture.message(), message) << name;
      continue;
    }
    ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << name << ": " << fixture.message();
    EXPECT_EQ(fixture.code(), expectedBytes(readFile(expected.replace_extension(".code")))) << name;
  }
  EXPECT_GT(programs, 0);
}

}  // namespace
