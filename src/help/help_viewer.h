// The help viewer: the Help menu's topics and F1 on the word at the cursor.
//
// A topic of the help file is loaded into the editor's text buffer, whose
// own text the editor swaps out first (when that fails the help does not
// open and the editor's message stands on the status line), and its script
// runs. The editor's way back (its return-to-editor entry) swaps the text in
// again; the caller goes back that way after every call here, except when
// helpForWord asks for the Help menu, for which the text is back already.
//
// F1 looks the word up in topic K and then in topic I, at its mark "ű"; the
// special characters # @ % $ ! ? stand for every word they begin, and a
// lone B or W is looked up as "B(" or "W(". The topic then runs from the
// line "jN:" before the word (a page's label line), with the cursor of the
// printed text on the word.
//
// The help file is read from the first of the places that has it. The
// viewer is owned by the application and works on its editor; the places,
// the instruction table, the files and the clock (for constants in input
// fields, which may name the last compile's labels) are the application's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "compiler/compile_context.h"
#include "compiler/names/instruction_table.h"
#include "editor/editor.h"
#include "help/help_script.h"
#include "help/help_topic.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "ui/ui_context.h"

class HelpViewer : private HelpServices {
 public:
  HelpViewer(UiContext& ui, Editor& editor, HelpFilePlaces places, const InstructionTable& table, Files& files,
             Clock& clock);
  ~HelpViewer() override;

  // A Help menu item: topic I, K or E from its start.
  void showHelpTopic(std::uint8_t letter);

  enum class WordHelp : std::uint8_t {
    kShown,     // the help ran, or a message says why not
    kHelpMenu,  // no help for the word: the Help menu is to open
  };
  // F1. REQUIRES: the editor's cursor line is committed.
  WordHelp helpForWord();

 private:
  enum class Load : std::uint8_t {
    kLoaded,
    kNoText,     // the editor's text could not be set aside; its message stands
    kFileError,  // shown
  };
  Load loadHelpTopic(char letter);
  void runFrom(std::uint16_t position);

  std::optional<std::uint16_t> evaluate(std::string_view text) override;
  std::optional<std::uint8_t> chooseLabel(int column, int row, ShortStr& name) override;

  UiContext& ui_;
  Editor& editor_;
  HelpFilePlaces places_;
  const InstructionTable& table_;
  Files& files_;
  Clock& clock_;
  HelpState state_;
  std::string topic_;  // the topic read, before it goes into the buffer
  // For constants typed into input fields; made when first needed.
  CompileObserver observer_;
  std::unique_ptr<CompileContext> constants_;
};
