#include "linker/reference_record.h"

#include <array>

#include "compiler/compile_context.h"
#include "platform/text.h"

void WriteReferenceRecord(CompileContext& ctx, std::string_view operand, std::uint16_t editorLine,
                          std::uint16_t statementEnd, std::uint16_t sourceLine) {
  WorkFile& file = ctx.work.references;
  if (!file.open) return;
  const CodeImage& code = ctx.code;
  // The placeholder's "0 0" starts at character column + 5 of the code
  // line " address<TAB> codes".
  const std::size_t addressLength = wordLength(ctx.statement.statementAddress);
  const auto column = static_cast<std::uint16_t>(addressLength + code.ListingCodes.size() - 1);
  const std::array<std::uint16_t, 6> numbers = {code.LocationCounter, ctx.work.nextListingLine, column,
                                                editorLine, statementEnd, sourceLine};
  // The numbers and the line end are put together first and appended at once.
  std::array<char, numbers.size() * 6 + 2> tail;
  char* out = tail.data();
  for (std::uint16_t number : numbers) {
    *out++ = ',';
    out = writeWord(out, number);
  }
  *out++ = '\r';
  *out++ = '\n';
  file.bytes.append(operand);
  file.bytes.append(tail.data(), static_cast<std::size_t>(out - tail.data()));
}

std::vector<ReferenceRecord> ReadReferenceRecords(std::string_view file) {
  std::vector<ReferenceRecord> records;
  // No record is shorter than its six commas, six digits and the line end.
  records.reserve(file.size() / 14);
  while (!file.empty()) {
    std::size_t end = file.find('\n');
    std::string_view line = file.substr(0, end);
    file = end == std::string_view::npos ? std::string_view() : file.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // The numbers follow the last (at most six) commas, read from the end;
    // fields that are missing keep their defaults. A field counts its
    // leading digits (wrapping like textToWord): a character that is no
    // digit starts the count again.
    // Counted wide, the low 16 bits are the same as counted with wrapping.
    std::array<std::uint16_t, 6> numbers = {0, 0, 0, 0, 0, 1};
    std::array<std::uint16_t, 6> found{};
    std::size_t fields = 0;
    std::size_t cut = line.size();
    unsigned value = 0;
    unsigned scale = 1;
    for (std::size_t i = line.size(); i > 0 && fields < found.size(); --i) {
      const unsigned digit = static_cast<unsigned char>(line[i - 1]) - unsigned{'0'};
      if (digit < 10) {
        value += digit * scale;
        scale *= 10;
        continue;
      }
      if (line[i - 1] == ',') {
        found[fields++] = static_cast<std::uint16_t>(value);
        cut = i - 1;
      }
      value = 0;
      scale = 1;
    }
    for (std::size_t k = 0; k < fields; ++k) numbers[k] = found[fields - 1 - k];
    records.push_back(ReferenceRecord{line.substr(0, cut), numbers[0], numbers[1], numbers[2], numbers[3], numbers[4],
                                      numbers[5]});
  }
  return records;
}
