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
  const std::size_t addressLength = wordToText(ctx.statement.statementAddress).size();
  const auto column = static_cast<std::uint16_t>(addressLength + code.ListingCodes.size() - 1);
  const std::array<std::uint16_t, 6> numbers = {code.LocationCounter, ctx.work.nextListingLine, column,
                                                editorLine, statementEnd, sourceLine};
  file.bytes.append(operand);
  for (std::uint16_t number : numbers) {
    file.bytes += ',';
    file.bytes.append(wordToText(number).view());
  }
  file.bytes += "\r\n";
}

std::vector<ReferenceRecord> ReadReferenceRecords(std::string_view file) {
  std::vector<ReferenceRecord> records;
  while (!file.empty()) {
    std::size_t end = file.find('\n');
    std::string_view line = file.substr(0, end);
    file = end == std::string_view::npos ? std::string_view() : file.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::array<std::uint16_t, 6> numbers = {0, 0, 0, 0, 0, 1};
    std::size_t cut = line.size();
    int fields = 0;
    for (std::size_t i = line.size(); i > 0 && fields < 6; --i) {
      if (line[i - 1] == ',') ++fields, cut = i - 1;
    }
    std::string_view tail = line.substr(cut);
    for (int k = 0; k < fields; ++k) {
      numbers[static_cast<std::size_t>(k)] = textToWord(tail);
      std::size_t next = tail.find(',', 1);
      tail = next == std::string_view::npos ? std::string_view() : tail.substr(next);
    }
    ReferenceRecord record;
    record.operand = line.substr(0, cut);
    record.address = numbers[0];
    record.listingLine = numbers[1];
    record.listingColumn = numbers[2];
    record.editorLine = numbers[3];
    record.statementEnd = numbers[4];
    record.sourceLine = numbers[5];
    records.push_back(record);
  }
  return records;
}
