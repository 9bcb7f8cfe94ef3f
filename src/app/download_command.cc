/*
 * Runs a download as a chain of steps: compile, plan, open the line, open the linked code, send,
 * report. A step that fails ends the run with its exit code, so the line stays closed when the
 * source did not compile or no block is to be sent. The DownloadWatch serves two sides: the
 * download reports progress to it, and the connection asks it through a callback whether to stop.
 */
#include "app/download_command.h"

#include <ostream>
#include <string>

#include "app/compile_command.h"
#include "app/compiled_program.h"
#include "app/error_output.h"
#include "app/headless_progress.h"
#include "app/link_failure.h"
#include "compiler/compile_context.h"
#include "config/config.h"
#include "link/download.h"
#include "platform/clock.h"
#include "platform/cp852.h"
#include "platform/files.h"

namespace {

// The progress, and the wait for the module that each block begins with:
// the wait is over when the module answers, or given up when it lasts longer
// than the run allows.
class DownloadWatch final : public HeadlessProgress {
 public:
  // The product is taken in 64 bits, so a long wait in seconds cannot overflow an int.
  DownloadWatch(std::ostream& err, bool bar, Clock& clock, int waitSeconds)
      : HeadlessProgress(err, bar), clock_(clock), waitMs_(waitSeconds * std::int64_t{1000}) {}

  void beginProgress(std::string_view title, std::string_view unit, std::uint16_t total, std::uint16_t shown) override {
    // Each block gets a fresh deadline: with a wait of 30 s and the clock at 5000 ms it is 35000.
    giveUpAtMs_ = clock_.monotonicMs() + waitMs_;
    HeadlessProgress::beginProgress(title, unit, total, shown);
  }
  // A deadline of -1 means that none is running, so givenUp() stays false until the next block
  // begins.
  void moduleAnswered() override { giveUpAtMs_ = -1; }
  bool givenUp() const { return giveUpAtMs_ >= 0 && clock_.monotonicMs() >= giveUpAtMs_; }

 private:
  Clock& clock_;
  std::int64_t waitMs_;
  std::int64_t giveUpAtMs_ = -1;
};

bool anyBlockToSend(const DownloadPlan& plan) {
  for (const CodeBlock& block : plan.blocks) {
    if (block.end != 0 && block.send != 0) return true;
  }
  return false;
}

}  // namespace

int runDownloadCommand(const CommandLineFile& file, const DownloadOptions& options, Files& files, Clock& clock,
                       std::ostream& out, std::ostream& err) {
  auto compile = std::make_unique<CommandLineCompile>(files, clock);
  if (const int compiled = compile->run(file, out, err); compiled != 0) return compiled;
  // Pushes the compile's table out before messages go to err, so the two keep their order on a
  // shared terminal.
  out.flush();
  // This refers into the compile object, which must live until the stepping check at the end.
  const CompiledProgram& program = compile->program();
  const DownloadPlan plan = downloadPlanOf(program);
  if (!anyBlockToSend(plan)) {
    printError(err, "tovak: no block is marked for sending");
    return 0;
  }

  Config config;
  RecentFiles recent;
  loadConfig(files, config, recent);
  DownloadWatch watch(err, options.progressBar, clock, options.waitSeconds);
  // The callback holds the watch by reference, so the watch is declared first and outlives the
  // connection.
  ModuleConnection connection(config, options.link, clock, [&watch] { return watch.givenUp(); });
  std::string error;
  if (!connection.openLine(error)) {
    printError(err, "tovak: " + error);
    return kLinkFailed;
  }
  ReadResult opened;
  std::unique_ptr<FileReader> code = files.open(WorkFiles::kLinkedName, opened);
  if (!code) {
    printError(err, "tovak: " + opened.error);
    return kLinkFailed;
  }
  printError(err, "tovak: connect the module to " + connection.device() + " and reset it");
  ModuleValues values{};
  const DownloadResult result = downloadProgram(connection.link(), values, plan, *code, clock, watch);
  watch.endLine();
  if (!result.sent()) {
    // The callback's stop comes back as kByUser, and here that callback is the deadline, so the
    // message speaks of the wait. The download's own messages are in CP852 and are converted for
    // err.
    const std::string message = result.failure == BlockFailure::kByUser
                                    ? "no module answered within " + std::to_string(options.waitSeconds) + " s"
                                    : cp852::toUtf8(result.message);
    return linkFailure(err, connection.device(), message);
  }
  if (hasStepping(program)) printError(err, "tovak: the program has stepping points; stepping needs the editor");
  return 0;
}
