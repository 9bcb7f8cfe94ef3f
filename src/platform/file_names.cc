/*
 * Trims, checks and compares names without touching the disk. prepareFileName() trims before it
 * checks, so a name of blanks alone is refused as empty. matchesMask() runs the glob once, and
 * again with a shortened mask where an extension may be absent.
 */
#include "platform/file_names.h"

#include "platform/cp852.h"

namespace {

char foldAscii(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

bool matchesFrom(std::string_view name, std::string_view mask) {
  // Iterative glob with one backtrack point: the most recent "*".
  std::size_t n = 0, m = 0;
  std::size_t starMask = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || foldAscii(mask[m]) == foldAscii(name[n]))) {
      ++m;
      ++n;
    } else if (starMask != std::string_view::npos) {
      // The last star takes one more character and matching resumes behind it. For "AAB" and "*AB"
      // the star first takes nothing, fails at the second A, then takes one A and matches.
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

std::string_view trimFileName(std::string_view name) {
  std::size_t end = name.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

FileResult checkFileName(std::string_view name) {
  bool refused = name.empty() || name == "." || name == "..";
  for (char ch : name) {
    // Without the cast, letters above 127 would be negative where char is signed and be refused as
    // control characters.
    if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 32) refused = true;
  }
  if (!refused) return {};
  return {false, "invalid file name \"" + cp852::toUtf8(name) + "\": files are only in the current directory"};
}

FileResult prepareFileName(std::string_view& name) {
  name = trimFileName(name);
  return checkFileName(name);
}

bool sameFileName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  }
  return true;
}

bool matchesMask(std::string_view name, std::string_view mask) {
  mask = trimFileName(mask);
  if (matchesFrom(name, mask)) return true;
  // "*.*" finds no dot in "README"; cut to "*" it matches.
  return mask.ends_with(".*") && name.find('.') == std::string_view::npos &&
         matchesFrom(name, mask.substr(0, mask.size() - 2));
}
