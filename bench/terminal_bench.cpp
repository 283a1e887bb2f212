// Measures paledit on a pseudo-terminal read by libvterm and prints each figure beside its
// goal: output bytes per change beside an ncurses program's for the same screens, time to the
// first complete frame, processor time while idle.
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
#include "pty/vga_palette.h"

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
    ptytest::StartOptions timed = options;
    timed.settle_startup = false;  // timed to the first frame, not to the answers
    Clock::time_point start = Clock::now();
    if (!StartAndWait(terminal, timed)) return figures;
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

// One change of the workload and the bytes each program took for it.
struct Step {
  const char* name;
  const char* key;  // nullptr: a resize to 100 × 30
  size_t at_most;   // bytes; 0: no goal
  double fewer;     // at least this many times fewer bytes than ncurses; 0: no goal
};
const Step kSteps[] = {
    {"Left (one colour and the slider)", "\x1b[D", 60, 0},
    {"Right", "\x1b[C", 60, 0},
    {"PgUp (three sliders)", "\x1b[5~", 0, 0},
    {"Down (next slider)", "\x1b[B", 0, 0},
    {"Del (the sample takes the next colour)", "\x1b[3~", 200, 3.9},
    {"Ins", "\x1b[2~", 200, 3.9},
    {"full repaint after a resize to 100 x 30", nullptr, 2600, 1.6},
    {"F10 (alternate screen shown)", "\x1b[21~", 40, 0},
};
constexpr size_t kStepCount = sizeof kSteps / sizeof kSteps[0];

struct Bytes {
  size_t queries = 0, first_frame = 0;  // the first frame counts everything up to it
  size_t steps[kStepCount] = {};
  // The text on the screen after each step, full blocks as blanks: both programs must show
  // the same, or the comparison means nothing.
  std::string texts[kStepCount];
  // Where the kernel's count of written bytes says otherwise than the pseudo-terminal.
  std::vector<std::string> disagreements;
};

std::string TextWithBlocksAsBlanks(const ptytest::PtyTerminal& terminal) {
  std::string text = terminal.ScreenText();
  const std::string block = "\u2588";
  for (size_t at = text.find(block); at != std::string::npos; at = text.find(block, at)) {
    text.replace(at, block.size(), " ");
  }
  return text;
}

// What the process has written in all, as the kernel counts it (/proc's wchar): a count of the
// bytes independent of what the pseudo-terminal delivered. -1 where it cannot be read.
long long WrittenBytes(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/io");
  std::string name;
  long long value;
  while (file >> name >> value) {
    if (name == "wchar:") return value;
  }
  return -1;
}

// Runs the workload on `program`: its first screen, then each step, each measured until the
// output has been quiet for a while (the pseudo-terminal answers at once).
bool MeasureBytes(const char* program, Bytes* bytes) {
  ptytest::StartOptions options;
  // The VGA's default colours, which the ncurses program takes for granted; paledit reads
  // them like any others.
  options.palette = ptytest::VgaDefaultPalette();
  options.env["LC_ALL"] = "C.UTF-8";  // ncurses writes UTF-8 only in a UTF-8 locale
  // Nor the terminal's own text and background colours, whose row the ncurses program has not.
  options.answer_default_color_queries = false;
  ptytest::PtyTerminal terminal;
  if (!terminal.Start(program, {}, options)) {
    fprintf(stderr, "cannot start %s: %s\n", program, terminal.error().c_str());
    return false;
  }
  if (!terminal.WaitFor([&] { return FrameComplete(terminal); }, kTimeoutMs) ||
      !terminal.WaitForQuiet(100)) {
    fprintf(stderr, "%s: no complete frame:\n%s\n", program, terminal.ScreenText().c_str());
    return false;
  }
  const std::string& start_up = terminal.OutputSinceMark();
  size_t fence = start_up.rfind("\x1b[c");  // the last of the start-up questions
  bytes->queries = fence == std::string::npos ? 0 : fence + 3;
  bytes->first_frame = start_up.size();
  long long written = WrittenBytes(terminal.pid());
  if (written != static_cast<long long>(start_up.size())) {
    bytes->disagreements.push_back("the first frame (" + std::to_string(written) + " written)");
  }
  for (size_t i = 0; i < kStepCount; ++i) {
    terminal.Mark();
    bool sent = kSteps[i].key != nullptr ? terminal.Send(kSteps[i].key) : terminal.Resize(30, 100);
    if (!sent || !terminal.WaitFor([&] { return !terminal.OutputSinceMark().empty(); }, kTimeoutMs)) {
      fprintf(stderr, "%s: nothing for %s\n", program, kSteps[i].name);
      return false;
    }
    terminal.WaitForQuiet(100);
    bytes->steps[i] = terminal.OutputSinceMark().size();
    bytes->texts[i] = TextWithBlocksAsBlanks(terminal);
    long long now_written = WrittenBytes(terminal.pid());
    if (now_written >= 0 && now_written - written != static_cast<long long>(bytes->steps[i])) {
      bytes->disagreements.push_back(std::string(kSteps[i].name) + " (" +
                                     std::to_string(now_written - written) + " written)");
    }
    written = now_written;
  }
  return true;
}

std::string Ratio(size_t ours, size_t theirs) {
  if (ours == 0 || theirs == 0) return "-";
  char text[16];
  snprintf(text, sizeof text, "%.2fx", static_cast<double>(theirs) / static_cast<double>(ours));
  return text;
}

// One row of the table; false, with the row marked, where it misses its goal.
bool ByteRow(const char* what, size_t ours, size_t theirs, size_t at_most, double fewer) {
  std::string goal;
  if (at_most > 0) goal = "<= " + std::to_string(at_most) + " B";
  if (fewer > 0) goal += (goal.empty() ? ">= " : ", >= ") + Number(fewer, "x fewer");
  bool met = (at_most == 0 || ours <= at_most) &&
             (fewer == 0 || (ours > 0 && theirs >= fewer * static_cast<double>(ours)));
  printf("  %-42s %8zu B %8zu B %9s   %s%s\n", what, ours, theirs, Ratio(ours, theirs).c_str(),
         goal.c_str(), met ? "" : "   MISSED");
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  // --bytes: the byte counts alone, exit status 1 where one misses its goal (they depend on
  // nothing but the program, so the tests run them too); the timings only without it.
  bool bytes_only = argc > 1 && strcmp(argv[1], "--bytes") == 0;
  if (argc > (bytes_only ? 2 : 1)) binary = argv[bytes_only ? 2 : 1];
  printf("paledit on a pseudo-terminal (%s)\n\n", binary);

  // Bytes: paledit against the ncurses program, the same screens and changes in one run.
  bool met = true;
  {
    Bytes ours, theirs;
    if (!MeasureBytes(binary, &ours) || !MeasureBytes(NCURSES_REFERENCE_BINARY, &theirs)) return 1;
    printf("  %-42s %10s %10s %9s   %s\n", "bytes for", "paledit", "ncurses", "ncurses/", "goal");
    printf("  %-42s %10s %10s %9s\n", "", "", "", "paledit");
    ByteRow("start-up palette queries", ours.queries, theirs.queries, 0, 0);
    // The first frame is no larger than a full repaint and the queries.
    size_t repaint = ours.steps[kStepCount - 2];
    met &= ByteRow("first frame, queries included", ours.first_frame, theirs.first_frame,
                   repaint + ours.queries, 0);
    for (size_t i = 0; i < kStepCount; ++i) {
      met &= ByteRow(kSteps[i].name, ours.steps[i], theirs.steps[i], kSteps[i].at_most,
                     kSteps[i].fewer);
      if (ours.texts[i] != theirs.texts[i]) {
        printf("    (the two screens differ after this step: no comparison)\n");
        met = false;
      }
    }
    for (const Bytes* figures : {&ours, &theirs}) {
      const char* who = figures == &ours ? "paledit" : "ncurses";
      if (figures->disagreements.empty()) {
        printf("  %s: the kernel's count of written bytes agrees at every step\n", who);
      }
      for (const std::string& step : figures->disagreements) {
        printf("  %s: the kernel counts otherwise for %s\n", who, step.c_str());
      }
    }
    printf("  (the kernel counts every write, also the note a signal handler leaves in the\n"
           "  program's own wake-up pipe)\n");
  }
  if (bytes_only) return met ? 0 : 1;
  printf("\n  %-52s %10s   %s\n", "measure", "value", "goal");

  // Start-up time, fork and exec included, to the first complete frame, whatever the terminal
  // answers and however late: the answers are taken while the program runs.
  const int kRuns = 9;
  struct Kind {
    const char* name;
    bool answers;  // OSC 4 queries
    const char* colorterm;
    bool answers_the_rest;  // device attributes and mode reports
    int reply_delay_ms;
  };
  const Kind kinds[] = {
      {"OSC 4 answered", true, nullptr, true, 0},
      {"OSC 4 ignored, 256 colours", false, nullptr, true, 0},
      {"OSC 4 ignored, 24-bit colour", false, "truecolor", true, 0},
      {"nothing answered", false, nullptr, false, 0},
      {"no device attributes", true, nullptr, false, 0},
      {"every answer 0.3 s late", true, nullptr, true, 300},
      {"every answer 1.5 s late", true, nullptr, true, 1500},
  };
  for (const Kind& kind : kinds) {
    ptytest::StartOptions options;
    options.answer_osc4_queries = kind.answers;
    options.answer_device_attributes = kind.answers_the_rest;
    options.answer_mode_reports = kind.answers_the_rest;
    options.reply_delay_ms = kind.reply_delay_ms;
    if (kind.colorterm != nullptr) options.env["COLORTERM"] = kind.colorterm;
    StartUp figures = MeasureStartUp(options, kRuns);
    if (figures.median_ms < 0) return 1;
    std::string what = std::string("first frame, ") + kind.name;
    Row((what + " (median)").c_str(), Number(figures.median_ms, "ms"), "<= 50 ms");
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
