// paledit in more real terminals as they come, on a private X display: the keys each keeps
// reached by their second keys, grey, undo and quit by letters, and tilix at the 80×24 it
// opens at, with its header bar above the picture. Judged by the pixels of the screen.
//
// Each row of Terminals() is a test of its own: the terminal started on paledit (with a line
// of the shell's in blue before it), the picture found wherever the terminal's own bars put
// it, then the row's steps, each a key or pointer action and what must show after it. A step
// that fails saves the screen as more_terminal_<terminal>_<step>.ppm in the build folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "real_terminals/screen_grid.h"
#include "real_terminals/x_client.h"
#include "x11/virtual_display.h"
#include "x11/x_program.h"

namespace {

constexpr auto kStartBound = std::chrono::seconds(30);
constexpr auto kEffectBound = std::chrono::seconds(8);
constexpr auto kWizardPace = std::chrono::seconds(1);
constexpr auto kStill = std::chrono::milliseconds(1500);
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

using screen_grid::BarColumn;
using screen_grid::Describe;
using screen_grid::GreyInSixBits;
using screen_grid::Grid;
using screen_grid::kBarRow;
using screen_grid::kRedSliderRow;
using screen_grid::kShellColumn;
using screen_grid::kShellRow;
using screen_grid::LocateGrid;
using screen_grid::Look;
using screen_grid::AlikeToAGlyphsEdge;
using screen_grid::SavePicture;
using screen_grid::Strongest;

// The main screen where it was at start, in the colours of their names, sixteen unlike
// blocks.
bool MainScreen(const Look& now, const Look& start) {
  Grid grid;
  if (!LocateGrid(now.picture, &grid) || std::abs(grid.left - start.grid.left) >= 1 ||
      std::abs(grid.top - start.grid.top) >= 1) {
    return false;
  }
  return Strongest(now.Block(1)) == 2 && Strongest(now.Block(2)) == 1 &&
         Strongest(now.Block(4)) == 0;
}

using Expectation = bool (*)(const Look& now, const Look& before, const Look& start);

// Every pixel as at start, to within a glyph's antialiased edge.
bool AsAtStart(const Look& now, const Look&, const Look& start) {
  return AlikeToAGlyphsEdge(now.picture, start.picture);
}
// A page or window of paledit's over the main screen: unlike before and unlike the start.
bool PageOver(const Look& now, const Look& before, const Look& start) {
  return now.picture.pixels != before.picture.pixels && !AsAtStart(now, before, start);
}
// The main screen, its sliders changed (Alt-L's lightness, chroma and hue) and the bar the
// same.
bool OtherSliders(const Look& now, const Look& before, const Look& start) {
  if (!MainScreen(now, start) || now.picture.pixels == before.picture.pixels) return false;
  for (int color = 0; color < 16; ++color) {
    if (now.Block(color) != start.Block(color)) return false;
  }
  return true;
}
bool AllGrey(const Look& now, const Look&, const Look& start) {
  for (int color = 0; color < 16; ++color) {
    if (!GreyInSixBits(now.Block(color))) return false;
  }
  return now.Block(1) != start.Block(1);
}
bool ColorsAsAtStart(const Look& now, const Look&, const Look& start) {
  if (!MainScreen(now, start)) return false;
  for (int color = 0; color < 16; ++color) {
    if (now.Block(color) != start.Block(color)) return false;
  }
  return true;
}
// The picture gone and the shell's blue line back, in the blue paledit left (grey after g).
bool ShellBack(const Look& now, const Look& before, const Look&) {
  Grid grid;
  return !LocateGrid(now.picture, &grid) && now.Cell(kShellRow, kShellColumn) == before.Block(1);
}
// The same where the terminal does not show palette sets (paledit then draws in direct
// colour): the shell's line in the terminal's own blue, not the grey of paledit's colours.
bool ShellBackAsItWas(const Look& now, const Look&, const Look&) {
  Grid grid;
  Rgb8 line = now.Cell(kShellRow, kShellColumn);
  return !LocateGrid(now.picture, &grid) && Strongest(line) == 2 && !GreyInSixBits(line);
}
bool FourSelected(const Look& now, const Look&, const Look& start) {
  return MainScreen(now, start) && now.Sample() == now.Block(4) && now.Block(4) != now.Block(3);
}
// Colour 4's red 7Dh where the drag on the red slider let go (value 31, column 39), green
// and blue as they were, the thumb there.
bool RedWhereLetGo(const Look& now, const Look& before, const Look& start) {
  Rgb8 red = now.Block(4), was = before.Block(4);
  return MainScreen(now, start) && red.r == 0x7D && std::abs(red.g - was.g) <= 3 &&
         std::abs(red.b - was.b) <= 3 && now.Sample() == red &&
         now.Cell(kRedSliderRow, 39) == now.Block(15);
}

struct Pointer {
  bool down;  // pressed or let go; a move between
  int row, column;
};

struct Step {
  const char* key;  // X key name, or nullptr for pointer steps alone
  const char* shows;
  Expectation expectation;
  std::vector<Pointer> pointer = {};
};

// A page and Escape back to the main screen, to the pixel.
std::vector<Step> PageAndBack(const char* key, const char* page) {
  return {{key, page, PageOver}, {"Escape", "the main screen back to the pixel", AsAtStart}};
}

// The help's four pages by `key`, each Escape turning to the next, then the main screen.
std::vector<Step> Help(const char* key) {
  return {{key, "the help's first page", PageOver},
          {"Escape", "its second page", PageOver},
          {"Escape", "its third page", PageOver},
          {"Escape", "its fourth page", PageOver},
          {"Escape", "the main screen back to the pixel", AsAtStart}};
}

// Grey by its letter, undone, grey again by its letter and quit by q: the shell's line back in
// the grey blue, or as it was where the terminal shows no palette sets.
std::vector<Step> GreyUndoQuit(bool sets_show = true) {
  return {
      {"g", "every colour grey, colour 1 no longer as at start", AllGrey},
      {"u", "every colour as at start", ColorsAsAtStart},
      {"g", "every colour grey again", AllGrey},
      sets_show
          ? Step{"q", "the picture gone, the shell's line back in paledit's blue", ShellBack}
          : Step{"q", "the picture gone, the shell's line back in its own blue", ShellBackAsItWas}};
}

std::vector<Step> Join(std::vector<std::vector<Step>> parts) {
  std::vector<Step> steps;
  for (auto& part : parts) steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

struct TerminalCase {
  const char* name;
  const char* program;  // on the PATH, from the Debian package of that name
  std::vector<std::string> command;
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<Step> steps;
  // The window resized to this many pixels before anything is judged, as a hand would where
  // it opens smaller than 80 × 24; 0 leaves it as it opens.
  int width = 0, height = 0;
  // Terminology's first start: a window asking for the toolkit's scale covers the terminal
  // until Return, and the terminal takes keys only after a click in it.
  bool scale_wizard = false;
};
void PrintTo(const TerminalCase& terminal, std::ostream* out) { *out << terminal.name; }

// Settings of the test's own, none of the user's.
const std::vector<std::pair<std::string, std::string>> kOwnHome = {
    {"HOME", "{folder}"}, {"XDG_CONFIG_HOME", "{folder}/config"}, {"XDG_RUNTIME_DIR", "{folder}"}};

// What each was seen to keep of paledit's keys, as it comes (a key logger in it, and these
// tests): terminator F1 (its manual) and Alt-L (its layout launcher), Terminology Alt-G;
// sakura, qterminal, Konsole and tilix none (F11 is their full screen, tilix's F12 its quake
// mode; paledit has nothing on either).
std::vector<TerminalCase> Terminals() {
  return {
      // -u: no session bus of its own to hand terminals to another terminator.
      {"terminator",
       "terminator",
       {"terminator", "-u", "-x", "{paledit}"},
       kOwnHome,
       Join({Help("h"),
             {{"l", "the lightness, chroma and hue sliders", OtherSliders},
              {"l", "the red, green and blue sliders back", AsAtStart}},
             GreyUndoQuit()})},
      {"sakura",
       "sakura",
       {"sakura", "-x", "{paledit}"},
       kOwnHome,
       Join({Help("F1"), GreyUndoQuit()})},
      {"qterminal",
       "qterminal",
       {"qterminal", "-e", "{paledit}"},
       kOwnHome,
       // Konsole's kin: palette sets do not show.
       Join({Help("F1"), GreyUndoQuit(/*sets_show=*/false)}),
       // It opens at 58 × 15.
       1000,
       700},
      {"konsole",
       "konsole",
       {"konsole", "--separate", "-e", "{paledit}"},
       {{"HOME", "{folder}"},
        {"XDG_CONFIG_HOME", "{folder}/config"},
        {"XDG_RUNTIME_DIR", "{folder}"},
        {"QT_QPA_PLATFORM", "xcb"}},
       // Konsole answers the palette's questions but does not show palette sets.
       Join({Help("F1"), GreyUndoQuit(/*sets_show=*/false)})},
      // -O: without a window manager, Terminology's own window stays black (its toolkit
      // draws nothing until a window manager answers); as an override-redirect window it
      // draws at once. It keeps Alt-G (grouped input) and F11.
      {"terminology",
       "terminology",
       {"terminology", "-O", "-f", "DejaVu Sans Mono/12", "-e", "{paledit}"},
       kOwnHome,
       // Palette sets do not show: paledit draws in the 256 colours.
       Join({Help("F1"), GreyUndoQuit(/*sets_show=*/false)}),
       0,
       0,
       /*scale_wizard=*/true},
      // At the 80 × 24 it opens at, under its header bar: every page whole without the last
      // row (it would show nothing of the page where the picture did not fit), the mouse
      // where the cells are drawn.
      {"tilix_24_rows",
       "tilix",
       {"dbus-run-session", "--", "tilix", "-e", "{paledit}"},
       kOwnHome,
       Join({Help("h"),
             PageAndBack("j", "the window adjusting colours 1-15"),
             PageAndBack("9", "the ASCII chart"),
             PageAndBack("c", "the colour chart"),
             PageAndBack("8", "the list of grey palettes"),
             PageAndBack("k", "the contrast page"),
             PageAndBack("p", "the preview page"),
             PageAndBack("v", "the typed value's dialog"),
             {{nullptr,
               "colour 4 selected by a click on its block",
               FourSelected,
               {{true, kBarRow + 1, BarColumn(4) + 1}, {false, kBarRow + 1, BarColumn(4) + 1}}},
              {nullptr,
               "colour 4's red 7Dh where a drag on the red slider let go, its thumb there",
               RedWhereLetGo,
               {{true, kRedSliderRow, 60},
                {true, kRedSliderRow, 50},
                {true, kRedSliderRow, 39},
                {false, kRedSliderRow, 39}}},
              {"q", "the picture gone, the shell's line back in paledit's blue", ShellBack}}})},
  };
}

// The shell around paledit: a blue line of its own before, and open after it.
const char kAroundPaledit[] =
    "#!/bin/sh\nprintf '\\033[44m%40s\\033[0m\\r\\n' ''\n'" PALEDIT_BINARY "'\nexec sleep 600\n";

bool OnPath(const std::string& name) {
  const char* path = getenv("PATH");
  std::string directories = path ? path : "/usr/bin:/bin";
  for (size_t start = 0;;) {
    size_t colon = directories.find(':', start);
    if (access((directories.substr(start, colon - start) + "/" + name).c_str(), X_OK) == 0) {
      return true;
    }
    if (colon == std::string::npos) return false;
    start = colon + 1;
  }
}

std::string Fill(std::string text, const std::string& folder) {
  for (const auto& [name, value] :
       {std::pair<std::string, std::string>{"{paledit}", folder + "/paledit.sh"},
        {"{folder}", folder}}) {
    for (size_t at; (at = text.find(name)) != std::string::npos;) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

class MoreTerminal : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(MoreTerminal, KeptKeysBySecondKeysAndEveryStepShows) {
  const TerminalCase& terminal = GetParam();
  ASSERT_TRUE(OnPath(terminal.program))
      << terminal.program << " is not installed (Debian package " << terminal.program << ")";
  VirtualDisplay display("1024x768x24");
  if (display.name().empty()) GTEST_SKIP() << "Xvfb cannot start here: no real terminal is run";
  XClient x(display.name());
  ASSERT_TRUE(x.connected()) << "no XTEST on " << display.name();

  std::string pattern = (std::filesystem::temp_directory_path() / "more-terminal-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string folder = pattern;
  struct Remove {
    std::string path;
    ~Remove() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } remove{folder};
  std::ofstream(folder + "/paledit.sh") << kAroundPaledit;
  chmod((folder + "/paledit.sh").c_str(), 0755);
  mkdir((folder + "/config").c_str(), 0700);

  std::vector<std::string> args;
  for (const std::string& arg : terminal.command) args.push_back(Fill(arg, folder));
  std::vector<std::pair<std::string, std::string>> environment;
  for (const auto& [name, value] : terminal.environment) {
    environment.emplace_back(name, Fill(value, folder));
  }
  XProgram running(args, display.name(), environment);

  // Looks until `holds` or the bound; only a settled screen counts, two pictures alike.
  auto wait_for = [&](auto bound, auto holds, Look* look) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    std::vector<Rgb8> previous;
    for (;;) {
      look->picture = x.Take(kScreenWidth, kScreenHeight);
      if (look->picture.pixels == previous && holds(*look)) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      previous = look->picture.pixels;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  };
  std::string failure = std::string(BUILD_DIR "/more_terminal_") + terminal.name + "_";

  if (terminal.width > 0) {
    int width, height;
    for (auto deadline = std::chrono::steady_clock::now() + kStartBound;
         !x.TopWindowSize(&width, &height) && std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(x.ResizeTopWindow(terminal.width, terminal.height));
  }
  // The keyboard given to the terminal first: a terminal draws its frame or tab otherwise
  // with the focus than without.
  Look start;
  auto main_screen = [&](Look& look) {
    return LocateGrid(look.picture, &look.grid) && MainScreen(look, look) &&
           look.Sample() == look.Block(0);
  };
  auto past_the_wizard = [&, last = std::chrono::steady_clock::now()](Look& look) mutable {
    if (main_screen(look)) return true;
    if (terminal.scale_wizard && std::chrono::steady_clock::now() - last > kWizardPace) {
      std::string ignored;
      if (x.FocusTopWindow()) x.Press("Return", &ignored);
      last = std::chrono::steady_clock::now();
    }
    return false;
  };
  bool framed = wait_for(kStartBound, past_the_wizard, &start) && x.FocusTopWindow() &&
                wait_for(kEffectBound, main_screen, &start);
  if (framed && terminal.scale_wizard) {
    // On the title's row, left of the title, where a click changes nothing of paledit's.
    x.MovePointer(static_cast<int>(start.grid.left + 1.5 * start.grid.cell_width),
                  static_cast<int>(start.grid.top + 0.5 * start.grid.cell_height));
    x.PointerButton(1, true);
    x.PointerButton(1, false);
    framed = wait_for(kEffectBound, main_screen, &start);
  }
  if (!framed) SavePicture(start.picture, failure + "frame.ppm");
  ASSERT_TRUE(framed) << "no main screen in " << terminal.name << " within the bound";
  // The pointer off every window, where it raises no tooltip (tilix's over its buttons).
  x.MovePointer(kScreenWidth - 1, kScreenHeight - 1);
  // What "as at start" compares with: a screen that stays so for a while. Konsole and
  // qterminal show the window's new size over the picture for a second after it changes.
  for (auto deadline = std::chrono::steady_clock::now() + kEffectBound;;) {
    std::this_thread::sleep_for(kStill);
    Look later;
    if (wait_for(kEffectBound, main_screen, &later) &&
        later.picture.pixels == start.picture.pixels) {
      break;
    }
    start = later;
    ASSERT_LT(std::chrono::steady_clock::now(), deadline)
        << "the screen in " << terminal.name << " does not keep still";
  }

  Look before = start;
  int index = 0;
  for (const Step& step : terminal.steps) {
    ++index;
    if (step.key != nullptr) {
      std::string error;
      ASSERT_TRUE(x.Press(step.key, &error)) << error;
    }
    for (const Pointer& pointer : step.pointer) {
      x.MovePointer(
          static_cast<int>(start.grid.left + (pointer.column + 0.5) * start.grid.cell_width),
          static_cast<int>(start.grid.top + (pointer.row + 0.5) * start.grid.cell_height));
      x.PointerButton(1, pointer.down);
    }
    Look now;
    now.grid = start.grid;
    bool shown = wait_for(
        kEffectBound, [&](const Look& look) { return step.expectation(look, before, start); },
        &now);
    if (!shown) {
      SavePicture(now.picture, failure + std::to_string(index) + ".ppm");
      SavePicture(start.picture, failure + "start.ppm");  // what "as at start" compares with
    }
    ASSERT_TRUE(shown) << terminal.name << ", step " << index << " ("
                       << (step.key ? step.key : "the mouse") << "): expected " << step.shows
                       << "; before " << Describe(before) << "; now " << Describe(now);
    before = now;
  }
}

INSTANTIATE_TEST_SUITE_P(, MoreTerminal, ::testing::ValuesIn(Terminals()),
                         [](const ::testing::TestParamInfo<TerminalCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
