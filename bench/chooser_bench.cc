// What opening the file chooser costs: listing a real directory of 253
// matching sources (and 47 other files), sorting them, drawing the chooser
// over the editor's screen and turning the change into terminal bytes, as a
// user's Otevři does up to the first key. The File menu drawn over the same
// screen and rendered the same way is the baseline of the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/file_chooser.h"
#include "platform/cp852.h"
#include "platform/disk_files.h"
#include "platform/key_codes.h"
#include "platform/renderer.h"
#include "platform/testing/fake_console.h"
#include "tests/ui/status_values.h"
#include "ui/frame.h"
#include "ui/pull_down_menu.h"

namespace {

// A temporary directory holding the files, removed at the end.
class Directory {
 public:
  Directory() {
    char pattern[] = "/tmp/tovak-chooser-XXXXXX";
    path_ = ::mkdtemp(pattern) ? pattern : "";
    DiskFiles files(path_);
    for (int i = 0; i < 300; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, i < 253 ? "F%03d.TVX" : "N%03d.TXT", i);
      if (!files.create(name, "X=1\r\n")) std::abort();
      names_.push_back(name);
    }
  }
  ~Directory() {
    DiskFiles files(path_);
    // What cannot be removed stays in /tmp; the figures are not affected.
    for (const std::string& name : names_) (void)files.remove(name);
    ::rmdir(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> names_;
};

struct Setting {
  FakeConsole console;
  bool czechInput = true;
  std::uint8_t tabWidth = 12;
  bool statusMsgShown = false;
  std::uint16_t cursorLine = 0;
  StatusValues status{tabWidth, cursorLine, statusMsgShown};
  UiContext ui{console, czechInput, status};
  Renderer renderer;
  Screen editorScreen;

  Setting() {
    drawFrame(ui);
    editorScreen = console.screen();
    std::string out;
    renderer.render(editorScreen, out);
  }

  // The bytes the terminal gets for what `show` draws over the editor.
  template <typename Show>
  std::size_t frameAfter(Show show) {
    console.screen() = editorScreen;
    console.key(key::kEsc);
    show();
    Renderer shown = renderer;
    std::string out;
    shown.render(console.screen(), out);
    return out.size();
  }
};

void BM_OpenTheChooserOn253Files(benchmark::State& state) {
  Directory directory;
  DiskFiles files(directory.path());
  Setting setting;
  ShortStr mask = "*.TVX";
  std::size_t bytes = 0;
  for (auto _ : state) {
    ShortStr name;
    // Only the frame drawn counts, not the name chosen.
    bytes = setting.frameAfter([&] { (void)chooseFile(setting.ui, files, "Otevři"_cp852, "A.TVX", mask, name); });
  }
  state.counters["terminal_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OpenTheChooserOn253Files)->Unit(benchmark::kMicrosecond);

void BM_BaselineOpenTheFileMenu(benchmark::State& state) {
  Setting setting;
  std::uint8_t selection = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = setting.frameAfter([&] {
      pullDownMenu(setting.ui, 2, 2, "Otevři,Ulož ,ulož jAko F2,Výpis kódů,Konec  Alt+F4"_cp852,
                   "Vybere jiný soubor,Uloží soubor,Přejmenuje soubor"_cp852, selection);
    });
  }
  state.counters["terminal_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BaselineOpenTheFileMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
