/*
 * Tests names character by character and pads them to a fixed width. isShortFileName() builds on
 * isValidFileName() and adds a ban on masks and blanks and a length for each part. padFileName()
 * checks nothing and cuts a longer text silently.
 */
#include "platform/file_name_rule.h"

namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;

bool isLetter(char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

bool isValidFileName(std::string_view name) {
  if (!name.empty() && name.front() == '.') return false;
  bool blankSeen = false;
  int dots = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char ch = name[i];
    if (blankSeen && ch != ' ') return false;
    if (ch == ' ') {
      blankSeen = true;
      continue;
    }
    // These may stand anywhere but first: "A1" passes, "1A" does not.
    bool leadForbidden = isDigit(ch) || ch == '_' || ch == '-';
    if (!(isLetter(ch) || leadForbidden || ch == '*' || ch == '.')) return false;
    if (i == 0 && leadForbidden) return false;
    if (ch == '.' && ++dots > 1) return false;
  }
  return true;
}

bool isShortFileName(std::string_view name) {
  if (name.empty() || !isValidFileName(name) || name.find_first_of("* ") != std::string_view::npos) return false;
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return name.size() <= kBaseLength;
  // In "README.TXT" dot is 6 and 10 - 6 - 1 gives 3, so it passes.
  return dot <= kBaseLength && name.size() - dot - 1 <= kExtensionLength;
}

ShortStr padFileName(std::string_view name) {
  ShortStr padded(name.substr(0, kFileNameLength));
  padded.resize(kFileNameLength, ' ');
  return padded;
}
