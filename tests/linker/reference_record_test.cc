#include "linker/reference_record.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct Expected {
  std::string operand;
  std::array<int, 6> numbers;  // address, listing line and column, editor line, statement end, source line
};

std::vector<Expected> read(std::string_view file) {
  std::vector<Expected> out;
  for (const ReferenceRecord& r : ReadReferenceRecords(file)) {
    out.push_back({std::string(r.operand),
                   {r.address, r.listingLine, r.listingColumn, r.editorLine, r.statementEnd, r.sourceLine}});
  }
  return out;
}

// The numbers are the last six fields, read from the end of the line.
TEST(ReferenceRecordTest, ReadsTheLastSixFieldsOfEachLine) {
  const struct {
    const char* file;
    std::vector<Expected> records;
  } cases[] = {
      {"LATER,1,4,2,3,10,15\r\n", {{"LATER", {1, 4, 2, 3, 10, 15}}}},
      {"LATER+\",\",0,1,0,0,0,0\r\n:L1,65535,2,3,4,5,6", {{"LATER+\",\"", {0, 1, 0, 0, 0, 0}},
                                                          {":L1", {65535, 2, 3, 4, 5, 6}}}},
      // A line break inside an operand ends a line, as in any text file.
      {"A\nB,1,2,3,4,5,6\r\n\r\n", {{"A", {0, 0, 0, 0, 0, 1}}, {"B", {1, 2, 3, 4, 5, 6}}}},
      // Missing fields keep their defaults; a field counts its leading
      // digits and wraps at 65536.
      {"X,7,8\r\n", {{"X", {7, 8, 0, 0, 0, 1}}}},
      {"Y,12a3,,70000,x9,5,6\r\n", {{"Y", {12, 0, 4464, 0, 5, 6}}}},
      {"A,B,C,1,2,3,4,5,6\r\n", {{"A,B,C", {1, 2, 3, 4, 5, 6}}}},
  };
  for (const auto& c : cases) {
    const std::vector<Expected> records = read(c.file);
    ASSERT_EQ(records.size(), c.records.size()) << c.file;
    for (std::size_t k = 0; k < records.size(); ++k) {
      EXPECT_EQ(records[k].operand, c.records[k].operand) << c.file;
      EXPECT_EQ(records[k].numbers, c.records[k].numbers) << c.file;
    }
  }
}

}  // namespace
