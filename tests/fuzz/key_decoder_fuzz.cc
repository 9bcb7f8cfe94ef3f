// Feeds arbitrary bytes through the key decoder in pieces, as the terminal
// reads them: the first byte is the modifier state held, the second seeds the
// piece sizes. Nothing may be consumed beyond what was given, every key must
// be either a character or an extended code, and the end of a burst must use
// up everything but the few bytes a paste that goes on holds back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/key_decoder.h"

namespace {

void check(const DecodedInput& out, std::size_t given) {
  if (out.consumed > given) std::abort();
  for (const InputEvent& event : out.events) {
    if (event.kind == InputEvent::Kind::kKey && (event.charCode == 0) == (event.scanCode == 0)) std::abort();
    if ((event.shift & ~0x4F) != 0) std::abort();  // only Shift, Ctrl, Alt and Caps Lock are reported
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto held = static_cast<std::uint8_t>(data[0] & 0x4F);
  std::uint32_t seed = data[1];
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string pending;
  std::size_t fed = 0;
  bool inPaste = false;
  while (fed < input.size()) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t piece = 1 + (seed >> 16) % 16;
    pending.append(input.substr(fed, piece));
    fed += piece;
    const DecodedInput out = decodeInput(pending, false, held, inPaste);
    check(out, pending.size());
    pending.erase(0, out.consumed);
    inPaste = out.inPaste;
  }
  const DecodedInput out = decodeInput(pending, true, held, inPaste);
  check(out, pending.size());
  // A cut end marker behind a cut character at most.
  if (pending.size() - out.consumed > (out.inPaste ? 8u : 0u)) std::abort();
  return 0;
}
