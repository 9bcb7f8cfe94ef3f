/*
 * Splits one table entry at its commas into the name, the opcode and a list of typed items. The
 * constructor cuts the list and hands each piece to readItem, which calls readDefault for a
 * bracketed default. The results are views into the entry's text, so that text must outlive the
 * form.
 */
#include "compiler/names/instruction_form.h"

#include "compiler/shared/scanner.h"
#include "platform/text.h"

namespace {

// The default in brackets at item[i] ("[7]", "[NAME[3]]", "[[0]]"); i is
// left on the character behind what was read.
void readDefault(std::string_view item, std::size_t& i, FormItem& out) {
  // For "p[7]" i is 1, at the bracket, and pos becomes 3, the 1-based place of the 7.
  std::size_t pos = i + 2;  // 1-based, behind the "["
  out.value = ParseNumber(item, pos, out.size);
  if (out.size == 0) {
    out.defaultName = leadingName(textFrom(item, pos));
    pos += out.defaultName.size();
    if (charAt(item, pos) == '[') {
      ++pos;
      out.value = ParseNumber(item, pos, out.size);
    }
  }
  i = pos - 1;
}

FormItem readItem(std::string_view item, std::string_view rest) {
  FormItem out;
  out.text = item;
  if (!item.empty() && (isDigit(item[0]) || item[0] == '$' || item[0] == '%')) {
    out.kind = FormItem::Kind::kLiteral;
    std::size_t pos = 1;
    out.value = ParseNumber(item, pos, out.size);
    return out;
  }
  out.letter = item.empty() ? 0 : item[0];
  std::size_t i = 1;
  if (i < item.size() && item[i] == '[') {
    out.hasDefault = true;
    readDefault(item, i, out);
  }
  while (i < item.size() && item[i] == ']') ++i;
  if (i < item.size() && item[i] == '+') out.offset = textToWord(item, i + 2);
  if (out.letter == 'c' || out.letter == 'r' || out.letter == 'e') out.kind = FormItem::Kind::kStop;
  if (out.letter == 'v') {
    out.kind = FormItem::Kind::kVariable;
    out.text = rest;
  }
  return out;
}

}  // namespace

InstructionForm::InstructionForm(std::string_view entry_) : entry(entry_), name(entry_.substr(0, entry_.find(','))) {
  std::string_view list = itemList();
  if (list.empty()) return;
  list.remove_prefix(1);
  // The digits are read but not removed, so the opcode also becomes the first item: "GOTO,1,a"
  // gives opcode 1 and the items literal 1 and operand a. "LO(,v*2+144" starts with no digit and
  // keeps opcode 0.
  for (std::size_t i = 0; i < list.size() && isDigit(list[i]); ++i) opcode = opcode * 10 + (list[i] - '0');
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    items.push_back(readItem(list.substr(0, comma), list));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
}

int InstructionForm::itemIndex(char letter) const {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != FormItem::Kind::kLiteral && items[i].letter == letter) return static_cast<int>(i);
  }
  return -1;
}
