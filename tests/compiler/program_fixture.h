// Compiles whole source programs through the compile driver, over an
// in-memory directory and a stopped clock, and reads back what the compile
// left: the outcome, the linked code, the listing and the context.
//
// Sources are written with "\n" between lines; they reach the driver the way
// the editor holds them (loaded from a file into the text buffer).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile_context.h"
#include "compiler/compile_driver.h"
#include "compiler/names/instruction_table.h"
#include "editor/text_buffer.h"
#include "platform/cp852.h"
#include "platform/testing/fake_clock.h"
#include "platform/testing/memory_files.h"

// The number of code bytes of the twelve prologue lines.
inline constexpr std::size_t kPrologueBytes = 115;

// An observer that reports Esc after a number of questions.
class ScriptedObserver : public CompileObserver {
 public:
  int escapeAfter = -1;  // -1: never
  bool escapePressed() override { return escapeAfter >= 0 && escapeAfter-- == 0; }
};

struct ProgramFixture {
  InstructionTable table;
  MemoryFiles files;
  FakeClock clock;
  ScriptedObserver observer;
  std::unique_ptr<CompileContext> ctx = std::make_unique<CompileContext>(table, files, clock, observer);
  CompileOutcome outcome;

  // The source's lines joined by CR LF, as a file on disk holds them.
  static std::string asFile(std::string_view source) {
    std::string bytes;
    for (char ch : source) {
      if (ch == '\n') {
        bytes += "\r\n";
      } else {
        bytes += ch;
      }
    }
    return bytes;
  }

  // The file the sources are compiled as.
  std::string sourceName = "PROG.TVX";

  // Compiles `source` (UTF-8, "\n" between lines) as the file `sourceName`.
  CompileOutcome& compile(std::string_view source) {
    files.files[sourceName] = cp852::fromUtf8(asFile(source));
    auto buffer = std::make_unique<TextBuffer>();
    EXPECT_TRUE(buffer->loadText(files, sourceName)) << sourceName << " was not loaded whole";
    outcome = compileProgram(*ctx, BufferSource<TextBuffer>(*buffer, sourceName));
    return outcome;
  }

  std::string file(const std::string& name) const {
    auto found = files.files.find(name);
    return found == files.files.end() ? std::string() : found->second;
  }

  static std::vector<int> bytesOf(std::string_view bytes) {
    std::vector<int> out;
    for (unsigned char b : bytes) out.push_back(b);
    return out;
  }

  // The linked code file.
  std::vector<int> code() const { return bytesOf(file("tvx_2.tmp")); }

  // The code of the program's own statements: block 1 of the linked code
  // without the prologue and the checksum trailer that follow it.
  std::vector<int> userCode() const {
    std::string linked = file("tvx_2.tmp");
    const Block& first = ctx->code.blocks.entries[1];
    std::size_t length = std::min<std::size_t>(linked.size(), static_cast<std::size_t>(first.end - first.start));
    if (ctx->driver.FirstStatementIsData) return bytesOf(std::string_view(linked).substr(0, length));
    if (length < kPrologueBytes + 3) return {};
    return bytesOf(std::string_view(linked).substr(kPrologueBytes, length - kPrologueBytes - 3));
  }

  // The listing's lines (UTF-8, without line ends).
  std::vector<std::string> listing() const {
    std::vector<std::string> lines;
    std::string text = cp852::toUtf8(file("tovak.lst"));
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }

  std::string message() const { return cp852::toUtf8(outcome.message); }
};

// Compiles `source` (UTF-8, "\n" between lines) as the file `name` of
// `files`, an in-memory directory or one made from it, with a fresh context.
inline CompileOutcome compileIn(MemoryFiles& files, const std::string& name, std::string_view source) {
  const InstructionTable table;
  FakeClock clock;
  CompileObserver observer;
  files.files[name] = cp852::fromUtf8(ProgramFixture::asFile(source));
  auto buffer = std::make_unique<TextBuffer>();
  EXPECT_TRUE(buffer->loadText(files, name)) << name << " was not loaded whole";
  auto ctx = std::make_unique<CompileContext>(table, files, clock, observer);
  return compileProgram(*ctx, BufferSource<TextBuffer>(*buffer, name));
}

// "1 2 3" as bytes.
inline std::vector<int> bytes(std::string_view list) {
  std::vector<int> out;
  std::istringstream in{std::string(list)};
  int value = 0;
  while (in >> value) out.push_back(value);
  return out;
}

// A program and what it must compile to: its own code bytes (behind the
// prologue) or, when `error` is set, the message it is refused with.
struct ProgramCase {
  const char* source;
  const char* code;
  const char* error = "";
};

inline void expectProgram(const ProgramCase& c) {
  ProgramFixture fixture;
  fixture.compile(c.source);
  if (*c.error != '\0') {
    EXPECT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Failed) << c.source;
    EXPECT_EQ(fixture.message(), c.error) << c.source;
    return;
  }
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << c.source << ": " << fixture.message();
  EXPECT_EQ(fixture.userCode(), bytes(c.code)) << c.source;
}
