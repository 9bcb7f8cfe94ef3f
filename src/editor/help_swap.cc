/*
 * Parks the text twice, in a file and in a memory copy; the way back reads only the copy, whose
 * presence tells both functions whether a swap is under way.
 */
#include "editor/help_swap.h"

#include <string>

#include "platform/cp852.h"
#include "ui/windows.h"

namespace {

constexpr std::string_view kSwapFailed = "NÁPOVĚDU NELZE OTEVŘÍT: "_cp852;

}  // namespace

bool HelpSwap::swapOutForHelp(TextBuffer& buffer, EditorView& view, Files& files, UiContext& ui) {
  if (active()) return true;
  if (FileResult written = files.writeOwnFile(kHelpSwapFileName, textFileBytes(buffer.text())); !written) {
    fullScreenWindow(ui);
    showErrorLine(ui, std::string(kSwapFailed) + cp852::fromUtf8(written.error));
    return false;
  }
  saved_ = std::make_unique<TextBuffer>(buffer);
  savedView_ = view;
  // Set after the view is copied, so restoring savedView_ also brings back the earlier helpActive.
  view.helpActive = true;
  return true;
}

void HelpSwap::swapInAfterHelp(TextBuffer& buffer, EditorView& view, Files& files) {
  if (!active()) return;
  buffer = *saved_;
  saved_.reset();
  const bool statusMsgShown = view.statusMsgShown;
  view = savedView_;
  view.statusMsgShown = statusMsgShown;
  view.redrawAll = true;
  // A swap file left behind is written over by the next help.
  (void)files.remove(kHelpSwapFileName);
}
