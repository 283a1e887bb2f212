// Measures paledit on a pseudo-terminal read by libvterm and prints each figure beside its
// goal: output bytes per key, time to the first complete frame, processor time while idle.
// A measurement, not a test: it never fails on a missed goal.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty/pty_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTimeoutMs = 3000;
const char* binary = PALEDIT_BINARY;

// The frame is written top to bottom, so its last cell is the box's bottom-right corner.
bool FrameComplete(const ptytest::PtyTerminal& terminal) {
  return terminal.CellAt(24, 78).glyph == U'\u2518';
}

bool StartAndWait(ptytest::PtyTerminal& terminal, const ptytest::StartOptions& options) {
  if (!terminal.Start(binary, {}, options)) {
    fprintf(stderr, "cannot start %s: %s\n", binary, terminal.error().c_str());
    return false;
  }
  if (terminal.WaitFor([&] { return FrameComplete(terminal); }, kTimeoutMs)) return true;
  fprintf(stderr, "no complete frame within %d ms:\n%s\n", kTimeoutMs,
          terminal.ScreenText().c_str());
  return false;
}

// Processor time of every child reaped so far; the harness reaps its child when it goes.
double ChildrenCpuMs() {
  struct rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

struct StartUp {
  double median_ms = -1, worst_ms = 0, cpu_ms = 0;  // cpu: paledit's own, mean of the runs
};

// Starts paledit `runs` times, each until its first complete frame; `idle_ms` more of
// waiting for a key before it is ended.
StartUp MeasureStartUp(const ptytest::StartOptions& options, int runs, int idle_ms = 0) {
  StartUp figures;
  std::vector<double> times;
  double cpu_before = ChildrenCpuMs();
  for (int run = 0; run < runs; ++run) {
    ptytest::PtyTerminal terminal;
    Clock::time_point start = Clock::now();
    if (!StartAndWait(terminal, options)) return figures;
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (idle_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
  }
  figures.cpu_ms = (ChildrenCpuMs() - cpu_before) / runs;
  std::sort(times.begin(), times.end());
  figures.worst_ms = times.back();
  figures.median_ms = times[times.size() / 2];
  return figures;
}

// utime + stime of a process, in milliseconds.
double CpuMs(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(file, line);
  // Fields after the command name, which may hold spaces, start at field 3 (state).
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) utime = std::stoull(field);
    if (index == 15) {
      stime = std::stoull(field);
      break;
    }
  }
  return (utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void Row(const char* what, const std::string& value, const char* goal) {
  printf("  %-52s %10s   %s\n", what, value.c_str(), goal);
}

std::string Number(double value, const char* unit) {
  char text[32];
  snprintf(text, sizeof text, value == static_cast<long>(value) ? "%.0f %s" : "%.1f %s", value,
           unit);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) binary = argv[1];
  printf("paledit on a pseudo-terminal (%s)\n\n", binary);
  printf("  %-52s %10s   %s\n", "measure", "value", "goal");

  // Bytes: everything up to the queries' fence is the palette capture; the rest the frame.
  {
    ptytest::PtyTerminal terminal;
    if (!StartAndWait(terminal, ptytest::StartOptions()) || !terminal.WaitForQuiet(50)) return 1;
    const std::string& start_up = terminal.OutputSinceMark();
    size_t fence = start_up.find("\x1b[c");
    size_t queries = fence == std::string::npos ? 0 : fence + 3;
    Row("start-up palette queries (bytes)", Number(queries, "B"), "");
    Row("first frame: every cell painted (bytes)", Number(start_up.size() - queries, "B"), "");
    struct Key {
      const char* name;
      const char* bytes;
      bool slider;
    };
    const Key keys[] = {
        {"Left", "\x1b[D", true},
        {"Right", "\x1b[C", true},
        {"PgUp", "\x1b[5~", true},
        {"Down (next slider)", "\x1b[B", false},
        {"Del (next colour)", "\x1b[3~", false},
    };
    for (const Key& key : keys) {
      terminal.Mark();
      size_t sets = terminal.PaletteSets().size();
      if (!terminal.Send(key.bytes)) return 1;
      // A slider key ends its output with the changed cells after one OSC 4; others only
      // redraw, so quiet is the end.
      if (key.slider)
        terminal.WaitFor([&] { return terminal.PaletteSets().size() > sets; }, kTimeoutMs);
      terminal.WaitForQuiet(50);
      std::string what = std::string("bytes for ") + key.name;
      Row(what.c_str(), Number(terminal.OutputSinceMark().size(), "B"),
          key.slider ? "<= 64 B (one OSC 4 and the changed cells)" : "");
    }
  }

  // Start-up time, fork and exec included.
  const int kRuns = 11;
  struct Kind {
    const char* name;
    bool answers;
    const char* colorterm;
  };
  const Kind kinds[] = {
      {"OSC 4 answered", true, nullptr},
      {"OSC 4 ignored, 256 colours", false, nullptr},
      {"OSC 4 ignored, 24-bit colour", false, "truecolor"},
  };
  for (const Kind& kind : kinds) {
    ptytest::StartOptions options;
    options.answer_osc4_queries = kind.answers;
    if (kind.colorterm != nullptr) options.env["COLORTERM"] = kind.colorterm;
    StartUp figures = MeasureStartUp(options, kRuns);
    if (figures.median_ms < 0) return 1;
    std::string what = std::string("first frame, ") + kind.name;
    Row((what + " (median)").c_str(), Number(figures.median_ms, "ms"),
        kind.answers ? "<= 20 ms" : "<= 20 ms (the DA reply ends the wait)");
    Row("  worst of the runs", Number(figures.worst_ms, "ms"), "");
    Row("  paledit's processor time to get there", Number(figures.cpu_ms, "ms"), "");
  }

  // Processor time while waiting for a key: the process's own counters around the wait, and
  // (finer) all it used in a run that waits against the mean of runs that do not.
  {
    ptytest::StartOptions options;
    double children_before = ChildrenCpuMs();
    double before = 0, after = 0;
    {
      ptytest::PtyTerminal terminal;
      if (!StartAndWait(terminal, options) || !terminal.WaitForQuiet(50)) return 1;
      before = CpuMs(terminal.pid());
      std::this_thread::sleep_for(std::chrono::seconds(5));
      after = CpuMs(terminal.pid());
    }
    double waiting_run = ChildrenCpuMs() - children_before;
    StartUp brief = MeasureStartUp(options, kRuns);
    Row("processor time waiting 5 s for a key (/proc)", Number(after - before, "ms"), "0 ms");
    Row("  the same by getrusage, against runs ending at once",
        Number(std::max(0.0, waiting_run - brief.cpu_ms), "ms"), "0 ms");
  }
  printf("\n  (/proc counts processor time in ticks of %.0f ms; getrusage in microseconds)\n",
         1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK)));
  return 0;
}
