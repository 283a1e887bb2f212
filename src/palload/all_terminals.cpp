#include "palload/all_terminals.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/terminal/codec/sequences.h"

namespace palload {
namespace {

constexpr int kFailed = 1;
// A terminal that reads its output at all takes a few hundred bytes at once; one that takes
// none within this is stuck (stopped, or its window frozen) and is left as it is.
constexpr int kWriteBoundMs = 300;

// The programs that hold a pseudo-terminal's master side, by their /proc/PID/comm (at most 15
// characters: gnome-terminal-server is "gnome-terminal-"), and what each shows.
struct Holder {
  const char* comm;
  Way way;
  const char* why;  // for kSkip
};
const char kSsh[] = "an ssh session: the terminal at its far end is not known";
const char kKonsole[] = "Konsole does not show palette changes";
const Holder kHolders[] = {
    // Seen to take all 16 slots in one OSC 4 (the VTE terminals among them).
    {"xterm", Way::kOsc4Pairs, nullptr},
    {"gnome-terminal-", Way::kOsc4Pairs, nullptr},
    {"xfce4-terminal", Way::kOsc4Pairs, nullptr},
    {"tilix", Way::kOsc4Pairs, nullptr},
    {"mate-terminal", Way::kOsc4Pairs, nullptr},
    {"lxterminal", Way::kOsc4Pairs, nullptr},
    {"sakura", Way::kOsc4Pairs, nullptr},
    {"terminator", Way::kOsc4Pairs, nullptr},
    {"guake", Way::kOsc4Pairs, nullptr},
    {"roxterm", Way::kOsc4Pairs, nullptr},
    {"tilda", Way::kOsc4Pairs, nullptr},
    {"kgx", Way::kOsc4Pairs, nullptr},
    {"ptyxis-agent", Way::kOsc4Pairs, nullptr},
    {"kitty", Way::kOsc4Pairs, nullptr},
    {"urxvt", Way::kOsc4Pairs, nullptr},
    {"urxvtd", Way::kOsc4Pairs, nullptr},
    {"rxvt", Way::kOsc4Pairs, nullptr},
    {"mlterm", Way::kOsc4Pairs, nullptr},
    // A slot a sequence: st reads only a sequence's first pair, alacritty 0.11 drops one of
    // more parameters than its parser keeps; tmux keeps a palette for each pane and draws
    // the pane in it.
    {"alacritty", Way::kOsc4Each, nullptr},
    {"st", Way::kOsc4Each, nullptr},
    {"foot", Way::kOsc4Each, nullptr},
    {"wezterm-gui", Way::kOsc4Each, nullptr},
    {"ghostty", Way::kOsc4Each, nullptr},
    {"tmux: server", Way::kOsc4Each, nullptr},
    {"tmux", Way::kOsc4Each, nullptr},
    // They take the sequences without showing them.
    {"konsole", Way::kSkip, kKonsole},
    {"yakuake", Way::kSkip, kKonsole},
    {"zutty", Way::kSkip, "zutty does not show palette changes"},
    // screen hands nothing on without being asked in its own way, and only to the terminal
    // it is attached to, which is set in its own right.
    {"screen", Way::kSkip,
     "a GNU screen window: screen has no palette of its own; the terminal it is attached to "
     "is set itself"},
    // The terminal at the other end may be anything, or may be gone.
    {"sshd", Way::kSkip, kSsh},
    {"sshd-session", Way::kSkip, kSsh},
    {"dropbear", Way::kSkip, kSsh},
    {"mosh-server", Way::kSkip, kSsh},
};

// xterm draws what it shows in the new colours only once it reads a byte after the last
// sequence, which an idle terminal may not get for a long time; every terminal ignores NUL.
const char kRedraw = '\0';

std::string SequencesFor(Way way, const themes::Theme& theme) {
  std::string out;
  switch (way) {
    case Way::kConsole:
      return themes::SlotSequences(theme, true) + kRedraw;
    case Way::kOsc4Pairs: {
      const int slots[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
      term::AppendOsc4Colors(slots, theme.slots, 16, &out);
      break;
    }
    case Way::kOsc4Each:
      out = themes::SlotSequences(theme, false);
      break;
    case Way::kLeave:
    case Way::kSkip:
      return "";
  }
  // A terminal without default colours of its own ignores these, as it ignores any OSC it
  // does not know.
  return out + themes::DefaultColorSequences(theme) + kRedraw;
}

// Writes `bytes` to the terminal at `path` without ever waiting on it for long: "" when all
// were taken, else why not. The device opened must still be the user's: a terminal closed
// since it was found may have been opened again by someone else under the same name.
std::string WriteBriefly(const std::string& path, uid_t user, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::string("cannot open it: ") + strerror(errno);
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || info.st_uid != user || !isatty(fd)) {
    close(fd);
    return "it closed while palload looked";
  }
  size_t done = 0;
  int waited_ms = 0;
  std::string problem;
  while (done < bytes.size()) {
    ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
    if (count > 0) {
      done += static_cast<size_t>(count);
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && errno == EAGAIN && waited_ms < kWriteBoundMs) {
      pollfd ready = {fd, POLLOUT, 0};
      poll(&ready, 1, 50);
      waited_ms += 50;
    } else {
      problem = count < 0 && errno != EAGAIN
                    ? std::string("cannot write to it: ") + strerror(errno)
                    : std::string(done == 0 ? "it took none" : "it took only part") +
                          " of the colours within " + std::to_string(kWriteBoundMs) + " ms";
      break;
    }
  }
  close(fd);
  return problem;
}

}  // namespace

Choice Choose(const TerminalDevice& device, uid_t user) {
  if (device.owner != user) return {Way::kLeave, ""};
  for (const std::string& term : device.terms) {
    // A program that says so would print the sequences as text.
    if (term == "dumb") return {Way::kSkip, "TERM there is dumb"};
  }
  if (device.console) return {Way::kConsole, ""};
  if (device.holders.empty()) return {Way::kSkip, "what holds it cannot be seen"};
  for (const std::string& holder : device.holders) {
    for (const Holder& known : kHolders) {
      if (holder == known.comm) return {known.way, known.way == Way::kSkip ? known.why : ""};
    }
  }
  return {Way::kSkip, "held by " + device.holders.front() + ", not a terminal"};
}

int SetInAllTerminals(const themes::Theme& theme) {
  uid_t user = getuid();
  // The terminal palload runs in is one of them, and a write to it from the background must
  // not stop palload half-way.
  signal(SIGTTOU, SIG_IGN);
  int set = 0;
  // Each "/dev/pts/4, in xterm: why", so that the user can tell which window it is.
  std::vector<std::string> skipped;
  for (const TerminalDevice& device : FindTerminalDevices()) {
    Choice choice = Choose(device, user);
    if (choice.way == Way::kLeave) continue;
    std::string problem = choice.way == Way::kSkip
                              ? choice.why
                              : WriteBriefly(device.path, user, SequencesFor(choice.way, theme));
    if (problem.empty()) {
      ++set;
      continue;
    }
    std::string where = device.path;
    if (!device.holders.empty()) where += ", in " + device.holders.front();
    skipped.push_back(where + ": " + problem);
  }
  if (set == 0 && skipped.empty()) {
    fputs("palload: no terminal of yours is open\n", stderr);
    return kFailed;
  }
  std::string report = "set in " + std::to_string(set) + (set == 1 ? " terminal" : " terminals");
  if (set == 0) report = "set in no terminal";
  if (!skipped.empty()) {
    report += "; " + std::to_string(skipped.size()) + " skipped:";
    for (const std::string& one : skipped) report += "\n  " + one;
  }
  fprintf(set > 0 ? stdout : stderr, "palload: %s\n", report.c_str());
  if (set == 0) return kFailed;
  return fflush(stdout) == 0 ? 0 : kFailed;
}

}  // namespace palload
