// palload --all among real terminals: three xterms and a fourth running tmux with two panes
// on a private X display, each printing a bar of its 16 colours, and judged by the pixels of
// the screen. The fourth xterm's pseudo-terminal is given to another user first, so it must be
// left alone while the panes inside it are set: tmux draws a pane in its own palette, in
// 24-bit colour where it is told the terminal has it, so the panes can show the colours only
// through their own palettes, and the status line in the xterm's own green shows that xterm
// untouched. A fifth xterm is stopped while a program floods it, so that it takes no more:
// palload must not wait on it, and names it as skipped.
//
// It all runs in a PID and mount namespace of its own, with a /proc of its own and a
// /dev/pts instance of its own, so that palload sees these terminals alone and never those of
// anything else on the machine. That takes root, as giving a terminal away does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "palload/palload_support.h"
#include "real_terminals/x_client.h"
#include "x11/virtual_display.h"
#include "x11/x_program.h"

namespace {

using palload_test::Folder;
using palload_test::Ran;
using palload_test::RunProgram;

// A bar of the 16 slots, twenty cells each, then the name of the part written to the folder
// once it shows.
const char kBar[] =
    "for n in 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do\n"
    "  printf '\\033[48;5;%sm%20s\\033[0m\\n' $n ''\n"
    "done\n"
    "touch \"$(dirname \"$0\")/$1.shown\"\n"
    "exec sleep 120\n";

// $1 the folder, $2 palload. Everything the namespace holds stays until the test ends it, or
// for two minutes, should the test itself be ended first: the namespace goes with its first
// process, which the last line becomes.
const char kNamespace[] =
    "set -e\n"
    "cd \"$1\"\n"
    "mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts /dev/pts\n"
    "mount --bind /dev/pts/ptmx /dev/ptmx\n"
    "for i in 0 1 2; do\n"
    "  xterm -geometry 24x18+$((i * 200))+0 -e sh \"$1/bar.sh\" xterm$i &\n"
    "done\n"
    "export TMUX_TMPDIR=\"$1\"\n"
    "xterm -geometry 80x20+0+300 -e sh -c 'tty > outer.tty && exec tmux -f tmux.conf "
    "new-session \"sh bar.sh pane0\" \\; split-window -h \"sh bar.sh pane1\"' &\n"
    "xterm -geometry 20x5+600+300 -e sh -c 'tty > stuck.tty && echo $$ > flood && exec yes' &\n"
    "stuck=$!\n"
    "for part in xterm0 xterm1 xterm2 pane0 pane1; do\n"
    "  until [ -e $part.shown ]; do sleep 0.1; done\n"
    "done\n"
    "until [ -s flood ]; do sleep 0.1; done\n"
    "kill -STOP $stuck\n"
    // Once the stopped xterm reads no more, yes sleeps only where its terminal is full.
    "until [ \"$(cut -d ' ' -f 3 /proc/$(cat flood)/stat)\" = S ]; do sleep 0.1; done\n"
    "chown nobody \"$(cat outer.tty)\"\n"
    "touch ready\n"
    "\"$2\" --all MINE.PAL > report 2>&1 || true\n"
    "touch reported\n"
    "exec sleep 120\n";

// A rectangle of the screen and the name of what is in it.
struct Region {
  const char* name;
  int x, y, width, height;
};
// Inside each window's border: the xterms' cells are 6 × 13 pixels.
const Region kSet[] = {
    {"xterm0", 4, 4, 136, 220},  {"xterm1", 204, 4, 136, 220},  {"xterm2", 404, 4, 136, 220},
    {"pane0", 4, 304, 226, 220}, {"pane1", 250, 304, 226, 220},
};
const Region kOuter = {"the xterm tmux runs in", 0, 300, 490, 270};
// xterm's own colour 2, green3, which tmux's status line shows.
const Rgb8 kXtermGreen{0x00, 0xcd, 0x00};

std::map<std::string, int> Counts(const Picture& picture, const Region& region) {
  std::map<std::string, int> counts;
  for (int y = region.y; y < region.y + region.height; ++y) {
    for (int x = region.x; x < region.x + region.width; ++x) {
      if (picture.Contains(x, y)) ++counts[HexOf(picture.At(x, y))];
    }
  }
  return counts;
}

// What the screen lacks: a slot of the palette in one of the regions set, or the outer xterm's
// own green.
std::string Missing(const Picture& picture) {
  std::string missing;
  for (const Region& region : kSet) {
    std::map<std::string, int> counts = Counts(picture, region);
    for (int slot = 0; slot < 16; ++slot) {
      // Twenty cells of 78 pixels; a few hundred where the bar shows at all.
      if (counts[palload_test::SlotHex(slot)] < 400) {
        missing += std::string(" ") + region.name + ":slot" + std::to_string(slot);
      }
    }
  }
  if (Counts(picture, kOuter)[HexOf(kXtermGreen)] < 1000) missing += " outer:own-green";
  return missing;
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(AllTerminalsInXterms, SetsXtermsAndTmuxPanesSkipsAStuckOneLeavesAnotherUsers) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "a /proc and /dev/pts of the test's own, and a terminal given to nobody, "
                    "need root";
  }
  std::string unshare;
  for (const char* program : {"xterm", "tmux", "unshare"}) {
    Ran found = RunProgram({"/bin/sh", "-c", std::string("command -v ") + program});
    ASSERT_EQ(found.code, 0) << program << " is not installed";
    unshare = found.out.substr(0, found.out.find('\n'));
  }
  Ran isolated = RunProgram({unshare, "--pid", "--fork", "--mount", "--mount-proc", "true"});
  if (isolated.code != 0) GTEST_SKIP() << "no namespaces here: " << isolated.err;
  Folder folder;
  folder.Put("MINE.PAL", palload_test::TestPaletteFile());
  folder.Put("bar.sh", kBar);
  folder.Put("namespace.sh", kNamespace);
  folder.Put("tmux.conf", "set -as terminal-features ',xterm*:RGB'\n");

  VirtualDisplay display("800x600x24");
  if (display.name().empty()) GTEST_SKIP() << "Xvfb cannot start here: no terminal is run";
  XClient x(display.name());
  ASSERT_TRUE(x.connected());
  XProgram running(
      {"unshare", "--pid", "--fork", "--kill-child", "--mount", "--mount-proc", "sh",
       (folder.path() / "namespace.sh").string(), folder.path().string(), PALLOAD_BINARY},
      display.name(), {});
  // Bounds, not timings: terminals that start at all start and show well inside them, and
  // palload, which waits 300 ms at most on a terminal, ends well inside its own.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto WaitFor = [&](const char* name, std::chrono::steady_clock::time_point until) {
    while (!std::filesystem::exists(folder.path() / name) &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::filesystem::exists(folder.path() / name);
  };
  ASSERT_TRUE(WaitFor("ready", deadline)) << "the terminals did not all show their bars";
  ASSERT_TRUE(WaitFor("reported", std::chrono::steady_clock::now() + std::chrono::seconds(10)))
      << "palload --all did not end: it waits on the stopped terminal";
  std::string stuck = Slurp(folder.path() / "stuck.tty");
  stuck = stuck.substr(0, stuck.find('\n'));
  EXPECT_EQ(Slurp(folder.path() / "report"),
            "palload: set in 5 terminals; 1 skipped:\n  " + stuck +
                ", in xterm: it took none of the colours within 300 ms\n");
  std::string missing;
  for (;;) {
    missing = Missing(x.Take(800, 600));
    if (missing.empty() || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(missing, "");
}

}  // namespace
