/*
 * Wires the editor, menus, module link and help together and passes control between them. After
 * start-up has loaded the settings and shown the title, run() lets the editor work until it
 * returns a request, carries that out and sets with enterAt where the editor goes on. Menu items
 * reach the other parts through hooks set in the constructor. Quitting goes through shutDown(),
 * which may send the user back into the loop.
 */
#include "app/application.h"

#include <algorithm>

#include "editor/file_commands.h"
#include "platform/cp852.h"
#include "ui/frame.h"
#include "ui/text_output.h"
#include "ui/windows.h"

namespace {

// The title stays until the seconds of the clock have moved on by two; the
// monotonic limit keeps a clock that jumps from holding it longer.
constexpr int kTitleSeconds = 2;
constexpr std::int64_t kTitleLimitMs = 2000;

// The redraw case leaves the switch and shares the last return, so the function has a result on
// every path.
AfterItem afterItem(AfterFileCommand after) {
  switch (after) {
    case AfterFileCommand::kLoadingPoint:
      return AfterItem::kLoadingPoint;
    case AfterFileCommand::kFileMenuAgain:
      return AfterItem::kMenuAgain;
    case AfterFileCommand::kRedrawPoint:
      break;
  }
  return AfterItem::kRedrawPoint;
}

// The current directory first.
HelpFilePlaces helpPlaces(Files& files, const std::vector<Files*>& helpDirectories) {
  HelpFilePlaces places{{&files}};
  places.places.insert(places.places.end(), helpDirectories.begin(), helpDirectories.end());
  return places;
}

}  // namespace

// Members are built in the order the header declares them, so editor_ receives ui_ before ui_ is
// constructed and must not use it yet. ui_ in turn needs the finished editor_ for its status line,
// so the two cannot simply be swapped.
Application::Application(Console& console, Files& files, Clock& clock, const LinkOptions& link,
                         const std::vector<Files*>& helpDirectories)
    : console_(console),
      files_(files),
      clock_(clock),
      editor_(console, ui_, files, clock, config_, recent_, instructions_),
      ui_(console, config_.czechInput, editor_.statusLine()),
      menus_(ui_, editor_, config_, recent_, [this] { showTitleScreen(); }),
      module_(ui_, editor_, files, clock, config_, recent_, link),
      help_(ui_, editor_, helpPlaces(files, helpDirectories), instructions_, files, clock) {
  // The hooks capture this, so the object has to stay at the address where it was built.
  MenuHooks& hooks = menus_.hooks;
  hooks.open = [this] { return afterItem(editor_.openFile()); };
  hooks.saveAs = [this] {
    editor_.saveFileAs();
    return AfterItem::kRedrawPoint;
  };
  hooks.showListing = [this] { return afterItem(editor_.showListing()); };
  hooks.openRecent = [this](int entry) { return afterItem(editor_.openRecentFile(entry)); };
  // A received data file is opened through the loading point.
  hooks.receiveData = [this] {
    return module_.receiveDataCommand() == Resume::kLoadingPoint ? AfterItem::kLoadingPoint
                                                                 : AfterItem::kReturnToEditor;
  };
  hooks.receiveValue = [this] {
    module_.receiveValueCommand();
    return AfterItem::kReturnToEditor;
  };
  hooks.helpTopic = [this](std::uint8_t topic) {
    help_.showHelpTopic(topic);
    return AfterItem::kReturnToEditor;
  };
}

void Application::startUp(const std::optional<std::string>& commandLineFile) {
  // The settings come first because the file from the command line is then selected in the recent
  // list they were loaded with.
  loadConfig(files_, config_, recent_);
  if (commandLineFile) {
    // The cursor of the file that was current last time stays in the list.
    CursorPlace cursor = recent_.current().cursor;
    selectFile(recent_, *commandLineFile, false, cursor);
  }
  drawFrame(ui_);
  showTitleScreen();
  waitAfterTitle();
}

void Application::showTitleScreen() {
  openFramedWindow(ui_, 20, 8, 59, 14, "");
  for (std::string_view line :
       {"         TOVAK BASIC verze 6.10"_cp852, "  Editor programovatelných modulů TOVAK"_cp852,
        "                 3/2007"_cp852, ""_cp852, "   tovak 6.10 pro textové terminály"_cp852,
        "   podpora: podpora@example.invalid"_cp852}) {
    writeTextLine(ui_, line);
  }
  parkCursor(ui_);
}

void Application::waitAfterTitle() {
  // The sum wraps at the minute: started at second 59, the wait ends at second 1. As whole seconds
  // are compared, a start at 10.90 waits only about 1.1 s.
  const int target = (clock_.now().second + kTitleSeconds) % 60;
  const std::int64_t limit = clock_.monotonicMs() + kTitleLimitMs;
  while (clock_.now().second != target && !console_.keyPressed()) {
    const DateTime now = clock_.now();
    const std::int64_t left = limit - clock_.monotonicMs();
    if (left <= 0) break;
    // Sleeps until just after the next full second, when the comparison can change: at 37
    // hundredths that is 1000 - 370 + 5 = 635 ms, or less when the limit is nearer.
    console_.waitForInput(static_cast<int>(std::min<std::int64_t>(left, 1000 - now.hundredths * 10 + 5)));
  }
  // The key that ended the wait is used up here. A first code of 0 announces a second one, which
  // must be read too or the editor would take it for a key of its own.
  if (console_.keyPressed() && console_.readKey() == 0) console_.readKey();
}

ExitStatus Application::run() {
  editor_.enterAt(Resume::kLoadingPoint);
  for (;;) {
    const EditorRequest request = editor_.run();
    bool quit = request == EditorRequest::kQuit;
    switch (request) {
      case EditorRequest::kQuit:
        break;
      case EditorRequest::kHelp: {
        const MenuEnd end = helpForWord();
        quit = end.quit;
        editor_.enterAt(end.entry);
        break;
      }
      case EditorRequest::kFileMenu:
      case EditorRequest::kToolsMenu:
      case EditorRequest::kHelpMenu: {
        const MenuEnd end = menus_.run(request == EditorRequest::kFileMenu    ? MenuName::kFile
                                       : request == EditorRequest::kToolsMenu ? MenuName::kTools
                                                                              : MenuName::kHelp);
        quit = end.quit;
        editor_.enterAt(end.entry);
        break;
      }
      case EditorRequest::kDownload:
        editor_.enterAt(module_.download());
        break;
      case EditorRequest::kSaveAs:
        editor_.saveFileAs();
        editor_.enterAt(Resume::kRedrawPoint);
        break;
    }
    if (quit) {
      // No status means the user chose to stay. The redraw point then replaces the entry that the
      // menu or the help set above.
      if (std::optional<ExitStatus> status = shutDown()) return *status;
      editor_.enterAt(Resume::kRedrawPoint);
    }
  }
}

MenuEnd Application::helpForWord() {
  // The menu's end is passed on whole, so quitting from a Help menu opened this way still reaches
  // run().
  if (help_.helpForWord() == HelpViewer::WordHelp::kHelpMenu) return menus_.run(MenuName::kHelp);
  return {false, Resume::kReturnToEditor};
}

std::optional<ExitStatus> Application::shutDown() {
  // The question is asked only for a modified text, and only Esc (27) keeps the program running.
  if (editor_.buffer().modified() && editor_.confirmDiscard() == 27) return std::nullopt;
  Screen& screen = console_.screen();
  screen.fullScreenWindow();
  screen.setBackground(kBlack);
  screen.setForeground(kWhite);
  screen.clearWindow();
  console_.present();
  // A failed write still ends the program, with code 1 and a message, and leaves the clipboard
  // file in place.
  if (FileResult saved = saveConfig(files_, config_, recent_, editor_.cursor()); !saved) {
    return ExitStatus{1, "cannot write tovak.ini: " + saved.error};
  }
  // A clipboard left behind is replaced by the next copy.
  (void)files_.remove(kClipboardFileName);
  return ExitStatus{0, {}};
}

std::string Application::saveUnsavedText() {
  // A text the help set aside is the one to keep.
  editor_.swapInAfterHelp();
  const RecoveryFile recovery = writeRecoveryFile(editor_.buffer(), recent_.current().name, files_);
  if (!recovery.needed) return {};
  if (!recovery.written) return "unsaved text could not be written: " + recovery.written.error;
  return "unsaved text written to " + cp852::toUtf8(recovery.name);
}
