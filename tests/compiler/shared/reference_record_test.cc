#include "compiler/shared/reference_record.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct Expected {
  std::string operand;
  std::array<int, 6> numbers;  // address, listing line and column, editor line, statement end, source line
};

std::vector<Expected> records(const ReferenceFile& file) {
  std::vector<Expected> out;
  for (std::size_t k = 0; k < file.size(); ++k) {
    const ReferenceRecord r = file[k];
    out.push_back({std::string(r.operand),
                   {r.address, r.listingLine, r.listingColumn, r.editorLine, r.statementEnd, r.sourceLine}});
  }
  return out;
}

void expectRecords(const ReferenceFile& file, const std::vector<Expected>& expected, std::string_view what) {
  const std::vector<Expected> got = records(file);
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].operand, expected[k].operand) << what;
    EXPECT_EQ(got[k].numbers, expected[k].numbers) << what;
  }
}

// Operands keep their commas and quotes, and stay readable while more
// records are added behind them.
TEST(ReferenceRecordTest, KeepsRecordsInOrder) {
  ReferenceFile file;
  file.add(ReferenceRecord{"LATER", 1, 4, 2, 3, 10, 15});
  file.add(ReferenceRecord{"LATER+\",\"", 0, 1, 0, 0, 0, 0});
  const std::string longName(200, 'X');
  for (int k = 0; k < 100; ++k) file.add(ReferenceRecord{longName, 65535, 2, 3, 4, 5, 6});
  std::vector<Expected> expected = {{"LATER", {1, 4, 2, 3, 10, 15}}, {"LATER+\",\"", {0, 1, 0, 0, 0, 0}}};
  expected.resize(102, Expected{longName, {65535, 2, 3, 4, 5, 6}});
  expectRecords(file, expected, "all");
  file.clear();
  EXPECT_TRUE(file.empty());
}

// A line feed ends a record; each piece in front of one is read as a line of
// fields: the numbers are the last six, missing ones keep their defaults, a
// field counts its leading digits and wraps at 65536, and a piece left empty
// once its CR is cut makes no record.
TEST(ReferenceRecordTest, ALineFeedInAnOperandEndsARecord) {
  const struct {
    const char* operand;
    std::vector<Expected> records;
  } cases[] = {
      {"A\nB", {{"A", {0, 0, 0, 0, 0, 1}}, {"B", {1, 2, 3, 4, 5, 6}}}},
      {"X,7,8\r\n\r\n\nY", {{"X", {7, 8, 0, 0, 0, 1}}, {"Y", {1, 2, 3, 4, 5, 6}}}},
      {"Y,12a3,,70000,x9,5,6\n", {{"Y", {12, 0, 4464, 0, 5, 6}}, {"", {1, 2, 3, 4, 5, 6}}}},
      {"A,B,C,1,2,3,4,5,6\nZ", {{"A,B,C", {1, 2, 3, 4, 5, 6}}, {"Z", {1, 2, 3, 4, 5, 6}}}},
  };
  for (const auto& c : cases) {
    ReferenceFile file;
    file.add(ReferenceRecord{c.operand, 1, 2, 3, 4, 5, 6});
    expectRecords(file, c.records, c.operand);
  }
}

}  // namespace
