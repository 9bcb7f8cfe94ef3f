// The value reception "Příjem hodnoty": asks the module again and again for
// the value of the code the user enters, and shows each value it reports,
// until Esc.
//
// Each cycle sends the request until the module answers it, a key comes or
// ten seconds of the time of day pass; after ten seconds without an answer
// "není signál" is shown and a new cycle begins. The answer names the code of
// the reply that follows; a reply shows "hodnota: N" and begins a new cycle.
// The code entered and the reply mode (in ModuleState) are kept for the next
// reception. The caller has drawn the text under the window and opened the
// line (openLine); it stays held.
#pragma once

#include <cstdint>

#include "link/module_link.h"
#include "link/packets.h"
#include "platform/clock.h"
#include "ui/ui_context.h"

void receiveValue(UiContext& ui, ModuleLink& link, ModuleState& state, std::uint16_t& valueCode, Clock& clock);
