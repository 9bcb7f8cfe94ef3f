// Data reception: the bytes a module has logged, fetched in chunks and kept
// as a text file of numbers, DATA1.TXT to DATA250.TXT in the current
// directory (the first name not taken).
//
// With a request number set, a request packet asks the module for its data,
// repeated until the module answers or a key is waiting; then the module's
// announcement tells how many bytes follow, and the system asks for them
// chunk by chunk, up to 16 bytes a chunk, asking again for a chunk that came
// damaged, and acknowledges the last. Keys are not tested while the chunks
// come. The file is created before the announcement is awaited, written
// whole when every byte has come, and deleted whenever the reception fails,
// so a failed reception leaves no file behind. The caller has opened the
// line (openLine); it stays held.
#pragma once

#include <optional>
#include <string>

#include "link/data_text.h"
#include "link/link_observer.h"
#include "link/module_link.h"
#include "platform/files.h"
#include "platform/short_str.h"

// The first of DATA1.TXT to DATA250.TXT that does not exist; nothing when all
// of them do.
std::optional<std::string> chooseDataFileName(Files& files);

struct DataRequest {
  DataLayout layout;
  ShortStr requestField = "N";  // "N": no request; otherwise the request number
  // Wait for the announcement again, for as long as no key is waiting, when
  // it does not come at once: for a module that announces its data only from
  // time to time.
  bool awaitAnnouncement = false;
};

struct [[nodiscard]] DataReceived {
  enum class End : std::uint8_t {
    kReceived,     // `name` holds every byte
    kNoFreeName,   // "nutno přejmenovat DATAn.TXT"; nothing was sent
    kNotAnswered,  // the request went unanswered until a key came; no message
    kFailed,       // "1 přenos přerušen" (no announcement) or "2 přenos přerušen" (16 bad chunks)
    kFileFailed,   // the file could not be created or written
  };
  End end = End::kReceived;
  std::string name;  // the file received (or the one that failed)
  ShortStr message;  // for the status line (CP852)

  bool received() const { return end == End::kReceived; }
};

DataReceived receiveData(ModuleLink& link, Files& files, const DataRequest& request, LinkObserver& observer);
