/*
 * Fetches a module's logged bytes over the link and saves them as a numbered text file.
 * receiveData picks the name, sends the request if there is one, creates the file empty and takes
 * the byte count from the announcement. It then names each chunk's size to the module, has
 * receiveChunk verify what comes and passes the good bytes to DataText. Once the file exists,
 * errors leave through one lambda that removes it.
 */
#include "link/data_reception.h"

#include <algorithm>
#include <array>

#include "link/packets.h"
#include "platform/cp852.h"
#include "platform/text.h"

namespace {

constexpr int kLastDataFile = 250;
constexpr int kChunkRetries = 16;
constexpr std::uint8_t kDataByteTicks = 11;
constexpr std::uint8_t kCheckByteTicks = 4;
// The announcement is a reply packet with the code 0, read in mode 2.
constexpr std::uint8_t kAnnouncementCode = 0;
constexpr std::uint8_t kAnnouncementMode = 2;

std::string dataFileName(int n) { return "DATA" + std::to_string(n) + ".TXT"; }

ShortStr brokenOff(char code) { return ShortStr(1, code) + " přenos přerušen"_cp852; }

// A chunk of `size` bytes with its check byte; false when a byte is missing
// or the check byte does not fit.
bool receiveChunk(ModuleLink& link, std::uint8_t size, std::array<std::uint8_t, wire::kMaxChunk>& bytes) {
  std::uint8_t sum = 0;
  bool whole = true;
  // Reading goes on after a missing byte, so that the rest of the chunk is taken off the line
  // before a repeat is asked for.
  for (std::size_t i = 0; i < size; ++i) {
    const std::optional<std::uint8_t> byte = link.receiveByte(kDataByteTicks);
    whole = whole && byte.has_value();
    // A missing byte counts as 0 and leaves the sum unchanged, so the check byte could not reveal
    // the loss of a 0; `whole` does.
    bytes[i] = byte.value_or(0);
    sum = static_cast<std::uint8_t>(sum + bytes[i]);
  }
  const std::optional<std::uint8_t> check = link.receiveByte(kCheckByteTicks);
  return whole && check == checkByte(sum);
}

}  // namespace

std::optional<std::string> chooseDataFileName(Files& files) {
  for (int n = 1; n <= kLastDataFile; ++n) {
    if (!files.exists(dataFileName(n))) return dataFileName(n);
  }
  return std::nullopt;
}

DataReceived receiveData(ModuleLink& link, Files& files, const DataRequest& request, LinkObserver& observer) {
  const std::optional<std::string> name = chooseDataFileName(files);
  if (!name) return {DataReceived::End::kNoFreeName, {}, ShortStr("nutno přejmenovat DATAn.TXT"_cp852)};
  // As in sendCommand (packets.cc).
  (void)link.openLine();

  if (request.requestField != "N") {
    const std::uint16_t number = textToWord(request.requestField.view(), 1);
    for (;;) {
      // Set anew for each try, because sendCommand writes the module's answer into it.
      std::uint8_t command = wire::kRequestCommand;
      if (sendCommand(link, command, wire::kRequestWord, number) == CommandStatus::kAnswered) break;
      if (link.keyWaiting()) return {DataReceived::End::kNotAnswered, *name, {}};
    }
  }

  if (FileResult created = files.create(*name, ""); !created) {
    return {DataReceived::End::kFileFailed, *name, ShortStr(cp852::fromUtf8(created.error))};
  }
  const auto fail = [&](DataReceived::End end, ShortStr message) {
    // The failed reception is what the user is told of.
    (void)files.remove(*name);
    return DataReceived{end, *name, std::move(message)};
  };

  std::uint16_t word1 = 0, count = 0;
  std::uint8_t mode = kAnnouncementMode;
  bool announced = receiveReply(link, word1, count, kAnnouncementCode, mode);
  while (!announced && request.awaitAnnouncement && !link.keyWaiting()) {
    // receiveReply can change the mode, so each try has to start from mode 2 again.
    mode = kAnnouncementMode;
    announced = receiveReply(link, word1, count, kAnnouncementCode, mode);
  }
  if (!announced || mode == 0) return fail(DataReceived::End::kFailed, brokenOff('1'));

  const std::uint16_t total = count;
  observer.beginProgress("příjem dat"_cp852, "BYT", count, count);
  DataText text(request.layout);
  std::array<std::uint8_t, wire::kMaxChunk> bytes{};
  for (;;) {
    // An announcement of 40 bytes is fetched as 16, 16 and 8; one of 0 asks for no chunk and
    // leaves an empty file.
    const auto chunk = static_cast<std::uint8_t>(std::min<std::uint16_t>(wire::kMaxChunk, count));
    observer.reportProgress(static_cast<std::uint16_t>(total - count));
    if (count == 0) break;
    link.sendByte(chunk);
    int retries = kChunkRetries;
    while (!receiveChunk(link, chunk, bytes)) {
      // The first copy counts too: the 16th bad one ends the reception, after 15 repeat requests.
      if (--retries == 0) return fail(DataReceived::End::kFailed, brokenOff('2'));
      link.sendByte(static_cast<std::uint8_t>(chunk + wire::kRepeatOffset));
    }
    for (std::size_t i = 0; i < chunk; ++i) text.store(bytes[i]);
    count = static_cast<std::uint16_t>(count - chunk);
  }
  // Sent before the file is written, so it confirms the transfer only.
  link.sendByte(wire::kAcknowledge);

  if (FileResult written = files.write(*name, text.text()); !written) {
    return fail(DataReceived::End::kFileFailed, ShortStr(cp852::fromUtf8(written.error)));
  }
  return {DataReceived::End::kReceived, *name, {}};
}
