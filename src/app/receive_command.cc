/*
 * Runs one data reception from settings to exit code. The settings file fills in what the options
 * leave open, the connection opens the line, receiveData does the exchange, and its end decides
 * what is printed and returned. A single deadline, fixed before the line is opened, limits the
 * waiting.
 */
#include "app/receive_command.h"

#include <ostream>
#include <string>

#include "app/error_output.h"
#include "app/headless_progress.h"
#include "app/link_failure.h"
#include "config/config.h"
#include "link/data_reception.h"
#include "link/layout_dialog.h"
#include "platform/clock.h"
#include "platform/cp852.h"
#include "platform/files.h"
#include "platform/text.h"

int runReceiveCommand(const ReceiveOptions& options, Files& files, Clock& clock, std::ostream& out, std::ostream& err) {
  Config config;
  RecentFiles recent;
  loadConfig(files, config, recent);
  DataRequest request;
  request.layout = options.layout.value_or(DataLayout{config.itemBytes, config.itemsFirstRow, config.itemsOtherRows});
  // The settings file may hold anything; the dialog would bring it into range.
  clampToRange(request.layout.itemBytes, 1, 4);
  // A first row of 200 items in the settings becomes 127, and a negative one 0.
  clampToRange(request.layout.itemsFirstRow, 0, 127);
  clampToRange(request.layout.itemsOtherRows, 0, 127);
  request.requestField = requestFieldFrom(options.request.value_or(config.requestField).view());
  request.awaitAnnouncement = true;

  // The product is formed in 64 bits: 3000000 s give 3000000000 ms, more than a 32-bit int holds.
  const std::int64_t giveUpAtMs = clock.monotonicMs() + options.waitSeconds * std::int64_t{1000};
  // There is no keyboard here, so the link's "key waiting" question is answered by the clock: it
  // turns true once the deadline is reached and stays so.
  ModuleConnection connection(config, options.link, clock,
                              [&clock, giveUpAtMs] { return clock.monotonicMs() >= giveUpAtMs; });
  std::string error;
  if (!connection.openLine(error)) {
    printError(err, "tovak: " + error);
    return kLinkFailed;
  }
  HeadlessProgress progress(err, options.progressBar);
  const DataReceived received = receiveData(connection.link(), files, request, progress);
  progress.endLine();
  switch (received.end) {
    case DataReceived::End::kReceived:
      out << received.name << '\n';
      return 0;
    case DataReceived::End::kNotAnswered:
      return linkFailure(err, connection.device(),
                         "no module answered within " + std::to_string(options.waitSeconds) + " s");
    case DataReceived::End::kFailed:
      return linkFailure(err, connection.device(), cp852::toUtf8(received.message));
    case DataReceived::End::kNoFreeName:
    case DataReceived::End::kFileFailed:
      break;
  }
  // These two ends concern files and not the module, so the message goes out without the device
  // name.
  printError(err, "tovak: " + cp852::toUtf8(received.message));
  return kLinkFailed;
}
