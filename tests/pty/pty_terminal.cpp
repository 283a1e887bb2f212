#include "pty_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace ptytest {
namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

Clock::time_point After(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::optional<unsigned> ParseHex(const std::string& s) {
  if (s.empty() || s.size() > 4) return std::nullopt;
  unsigned v = 0;
  for (char ch : s) {
    int d;
    if (ch >= '0' && ch <= '9') {
      d = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
      d = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
      d = ch - 'A' + 10;
    } else {
      return std::nullopt;
    }
    v = v * 16 + static_cast<unsigned>(d);
  }
  return v;
}

// X11 colour syntax as xterm accepts it in OSC 4: "rgb:" components are fractions of their
// digit count's maximum; the older "#" form gives the most significant bits.
std::optional<Rgb> ParseColorValue(const std::string& text) {
  unsigned channel[3];
  if (text.rfind("rgb:", 0) == 0) {
    size_t pos = 4;
    for (int i = 0; i < 3; ++i) {
      size_t end = i < 2 ? text.find('/', pos) : text.size();
      if (end == std::string::npos) return std::nullopt;
      std::string digits = text.substr(pos, end - pos);
      auto v = ParseHex(digits);
      if (!v) return std::nullopt;
      unsigned max = (1u << (4 * digits.size())) - 1;
      channel[i] = (*v * 255 + max / 2) / max;
      pos = end + 1;
    }
  } else if (text.size() > 1 && text[0] == '#' && (text.size() - 1) % 3 == 0 &&
             text.size() - 1 <= 12) {
    size_t n = (text.size() - 1) / 3;
    for (size_t i = 0; i < 3; ++i) {
      auto v = ParseHex(text.substr(1 + i * n, n));
      if (!v) return std::nullopt;
      channel[i] = n == 1 ? *v << 4 : *v >> (4 * (n - 2));
    }
  } else {
    return std::nullopt;
  }
  return Rgb{static_cast<uint8_t>(channel[0]), static_cast<uint8_t>(channel[1]),
             static_cast<uint8_t>(channel[2])};
}

std::optional<int> ParseSlot(const std::string& s) {
  if (s.empty() || s.size() > 3) return std::nullopt;
  int v = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return std::nullopt;
    v = v * 10 + (ch - '0');
  }
  if (v > 255) return std::nullopt;
  return v;
}

// Runs between fork and exec: only async-signal-safe calls.
[[noreturn]] void ChildFail(int report_fd) {
  int err = errno;
  ssize_t ignored = write(report_fd, &err, sizeof err);
  (void)ignored;
  _exit(127);
}

}  // namespace

bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
bool operator!=(const Rgb& a, const Rgb& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return os << buf;
}

bool operator==(const PaletteSet& a, const PaletteSet& b) {
  return a.slot == b.slot && a.r == b.r && a.g == b.g && a.b == b.b;
}
std::ostream& operator<<(std::ostream& os, const PaletteSet& s) {
  return os << "{" << s.slot << ", " << Rgb{s.r, s.g, s.b} << "}";
}

Palette XtermDefaultPalette() {
  return {{{0x00, 0x00, 0x00},
           {0xcd, 0x00, 0x00},
           {0x00, 0xcd, 0x00},
           {0xcd, 0xcd, 0x00},
           {0x00, 0x00, 0xee},
           {0xcd, 0x00, 0xcd},
           {0x00, 0xcd, 0xcd},
           {0xe5, 0xe5, 0xe5},
           {0x7f, 0x7f, 0x7f},
           {0xff, 0x00, 0x00},
           {0x00, 0xff, 0x00},
           {0xff, 0xff, 0x00},
           {0x5c, 0x5c, 0xff},
           {0xff, 0x00, 0xff},
           {0x00, 0xff, 0xff},
           {0xff, 0xff, 0xff}}};
}

std::string EscapeBytes(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    switch (c) {
      case 0x1b:
        out += "\\e";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[5];
          std::snprintf(buf, sizeof buf, "\\x%02x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

PtyTerminal::PtyTerminal() = default;

PtyTerminal::~PtyTerminal() {
  if (pid_ > 0) {
    // The child leads its own session, so its pid names its process group, which takes down
    // helpers it left behind too. The child is not reaped before this point, so the pid
    // cannot yet belong to anyone else.
    kill(-pid_, SIGKILL);
    if (!exited_) kill(pid_, SIGKILL);
    ReapNow();
  }
  if (master_ >= 0) close(master_);
  if (vt_ != nullptr) vterm_free(vt_);
}

bool PtyTerminal::Start(const std::string& program, const std::vector<std::string>& args,
                        const StartOptions& options) {
  if (pid_ > 0 || vt_ != nullptr) {
    error_ = "already started";
    return false;
  }
  if (options.rows <= 0 || options.cols <= 0 || options.rows > 0xFFFF || options.cols > 0xFFFF) {
    error_ = "bad window size";
    return false;
  }
  options_ = options;
  palette_ = options.palette;
  default_colors_ = options.default_colors;

  // Everything the child needs is built before fork, where allocating is still allowed.
  std::vector<std::string> argv_store;
  argv_store.push_back(program);
  argv_store.insert(argv_store.end(), args.begin(), args.end());
  std::map<std::string, std::string> env;
  for (const char* name : {"PATH", "HOME"}) {
    if (const char* value = std::getenv(name)) env[name] = value;
  }
  if (!options.term.empty()) env["TERM"] = options.term;
  for (const auto& [name, value] : options.env) env[name] = value;
  std::vector<std::string> env_store;
  for (const auto& [name, value] : env) env_store.push_back(name + "=" + value);
  std::vector<char*> argv;
  for (auto& s : argv_store) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& s : env_store) envp.push_back(s.data());
  envp.push_back(nullptr);
  const char* cwd = options.cwd.empty() ? nullptr : options.cwd.c_str();

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.cols);
  int master = -1;
  int slave = -1;
  // openpty + login_tty rather than forkpty: the pty's first termios must be read before the
  // child can change it.
  if (openpty(&master, &slave, nullptr, nullptr, &ws) < 0) {
    error_ = std::string("openpty: ") + std::strerror(errno);
    return false;
  }
  // Another harness's child must not inherit this master and keep its pty alive.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  tcgetattr(master, &start_termios_);
  int report[2];
  if (pipe2(report, O_CLOEXEC) < 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    close(master);
    close(slave);
    return false;
  }

  pid_t pid = fork();
  if (pid < 0) {
    error_ = std::string("fork: ") + std::strerror(errno);
    close(master);
    close(slave);
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (pid == 0) {
    close(master);
    close(report[0]);
    if (login_tty(slave) < 0) ChildFail(report[1]);
    if (cwd != nullptr && chdir(cwd) < 0) ChildFail(report[1]);
    if (options.file_size_limit >= 0) {
      struct rlimit limit;
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(options.file_size_limit);
      if (setrlimit(RLIMIT_FSIZE, &limit) < 0) ChildFail(report[1]);
    }
    // The test process may block or ignore signals (SIGPIPE, SIGWINCH...); a terminal's
    // program starts with none of that.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) < 0) {
      for (int fd = 3; fd < 1024; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    execve(argv[0], argv.data(), envp.data());
    ChildFail(report[1]);
  }

  close(slave);
  close(report[1]);
  int child_errno = 0;
  ssize_t n;
  do {
    n = read(report[0], &child_errno, sizeof child_errno);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  pid_ = pid;
  master_ = master;
  if (n == static_cast<ssize_t>(sizeof child_errno)) {
    error_ = std::string("starting ") + program + ": " + std::strerror(child_errno);
    ReapNow();
    close(master_);
    master_ = -1;
    pid_ = -1;
    return false;
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);

  vt_ = vterm_new(options.rows, options.cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &PtyTerminal::OnOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, options.show_alternate_screen ? 1 : 0);
  // The screen keeps its cells itself; these callbacks only report, so no damage handler.
  screen_callbacks_.settermprop = &PtyTerminal::OnTermProp;
  vterm_screen_set_callbacks(screen_, &screen_callbacks_, this);
  fallbacks_.osc = &PtyTerminal::OnOsc;
  fallbacks_.csi = &PtyTerminal::OnCsi;
  vterm_screen_set_unrecognised_fallbacks(screen_, &fallbacks_, this);
  vterm_screen_reset(screen_, 1);
  for (int slot = 0; slot < 16; ++slot) SetSlotColor(slot, palette_[slot]);
  if (options.settle_startup) SettleStartup();
  return true;
}

// The fence answered, and where colours were answered the proof's fence too; then the
// program's set-back, which follows at once.
void PtyTerminal::SettleStartup() {
  auto deadline = After(1500);
  auto answered = [&] {
    int fences = osc4_queries_ > 0 && options_.answer_osc4_queries ? 2 : 1;
    return fences_answered_ >= fences && delayed_.empty() && to_child_.empty();
  };
  while (!answered() && !eof_ && MsLeft(deadline) > 0) Pump(MsLeft(deadline));
  if (answered()) WaitForQuiet(20, 500);
}

namespace {

// The CSI replies `ESC [ ? ... final` in `bytes` whose final byte is one of `finals`, removed.
int RemoveReplies(std::string* bytes, const char* finals) {
  int removed = 0;
  for (size_t at = bytes->find("\x1b[?"); at != std::string::npos; at = bytes->find("\x1b[?", at)) {
    size_t end = at + 3;
    while (end < bytes->size() && ((*bytes)[end] < 0x40 || (*bytes)[end] > 0x7e)) ++end;
    if (end < bytes->size() && std::strchr(finals, (*bytes)[end]) != nullptr) {
      bytes->erase(at, end + 1 - at);
      ++removed;
    } else {
      at = end;
    }
  }
  return removed;
}

}  // namespace

void PtyTerminal::SendReplies(std::string bytes) {
  if (!options_.answer_mode_reports) RemoveReplies(&bytes, "y");
  std::string fences = bytes;
  int fences_in = RemoveReplies(&fences, "c");
  if (!options_.answer_device_attributes) {
    bytes = fences;
    fences_in = 0;
  }
  if (bytes.empty()) return;
  fences_answered_ += fences_in;
  if (options_.reply_delay_ms > 0 || !options_.replies_wait_for_text.empty()) {
    delayed_.push_back(DelayedReply{After(options_.reply_delay_ms), std::move(bytes)});
    return;
  }
  if (!replied_) screen_at_first_reply_ = ScreenText();
  replied_ = true;
  to_child_ += bytes;
  FlushOutput();
}

// Once shown, the text has been seen: later replies wait for their delay alone.
bool PtyTerminal::AwaitingText() {
  if (awaited_text_seen_ || options_.replies_wait_for_text.empty()) return false;
  awaited_text_seen_ = ScreenText().find(options_.replies_wait_for_text) != std::string::npos;
  return !awaited_text_seen_;
}

void PtyTerminal::ReleaseDueReplies() {
  if (!delayed_.empty() && AwaitingText()) return;
  while (!delayed_.empty() && MsLeft(delayed_.front().due) == 0) {
    if (!replied_) screen_at_first_reply_ = ScreenText();
    replied_ = true;
    to_child_ += delayed_.front().bytes;
    delayed_.erase(delayed_.begin());
  }
  FlushOutput();
}

bool PtyTerminal::Send(const std::string& bytes, int timeout_ms) {
  if (master_ < 0 || eof_) return false;
  to_child_ += bytes;
  FlushOutput();
  auto deadline = After(timeout_ms);
  while (!to_child_.empty() && !eof_) {
    if (MsLeft(deadline) == 0) return false;
    Pump(MsLeft(deadline));
  }
  return to_child_.empty();
}

bool PtyTerminal::WaitFor(const std::function<bool()>& done, int timeout_ms) {
  auto deadline = After(timeout_ms);
  while (!done()) {
    if (eof_ || master_ < 0) return done();
    if (MsLeft(deadline) == 0) return false;
    Pump(MsLeft(deadline));
  }
  return true;
}

bool PtyTerminal::WaitForText(const std::string& text, int timeout_ms) {
  return WaitFor([&] { return ScreenText().find(text) != std::string::npos; }, timeout_ms);
}

bool PtyTerminal::WaitForQuiet(int quiet_ms, int timeout_ms) {
  auto deadline = After(timeout_ms);
  auto quiet_until = After(quiet_ms);
  while (!eof_ && master_ >= 0) {
    int wait = MsLeft(quiet_until);
    if (wait == 0) return true;
    if (MsLeft(deadline) == 0) return false;
    if (Pump(std::min(wait, MsLeft(deadline)))) quiet_until = After(quiet_ms);
  }
  return true;
}

std::optional<ExitStatus> PtyTerminal::WaitForExit(int timeout_ms) {
  if (exited_) return exit_status_;
  if (pid_ <= 0) return std::nullopt;
  auto deadline = After(timeout_ms);
  while (!CheckExited()) {
    if (MsLeft(deadline) == 0) return std::nullopt;
    int slice = std::min(10, MsLeft(deadline));
    if (eof_) {
      poll(nullptr, 0, slice);  // output is over; only the exit is still to come
    } else {
      Pump(slice);
    }
  }
  // What the child wrote just before it exited may still be on its way through the pty; the
  // read returns EIO once it is all read, unless something the child started holds the pty.
  auto drain_deadline = After(1000);
  auto quiet_until = After(50);
  while (!eof_ && master_ >= 0 && MsLeft(quiet_until) > 0 && MsLeft(drain_deadline) > 0) {
    if (Pump(MsLeft(quiet_until))) quiet_until = After(50);
  }
  return exit_status_;
}

bool PtyTerminal::Resize(int rows, int cols) {
  if (master_ < 0 || rows <= 0 || cols <= 0 || rows > 0xFFFF || cols > 0xFFFF) return false;
  vterm_set_size(vt_, rows, cols);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  return ioctl(master_, TIOCSWINSZ, &ws) == 0;
}

void PtyTerminal::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  eof_ = true;
}

int PtyTerminal::rows() const {
  int rows = 0;
  int cols = 0;
  if (vt_ != nullptr) vterm_get_size(vt_, &rows, &cols);
  return rows;
}

int PtyTerminal::cols() const {
  int rows = 0;
  int cols = 0;
  if (vt_ != nullptr) vterm_get_size(vt_, &rows, &cols);
  return cols;
}

CellColor PtyTerminal::ConvertColor(const VTermColor& color) const {
  CellColor out;
  if (color.type & VTERM_COLOR_DEFAULT_MASK) {
    out.kind = ColorKind::kDefault;
  } else if (VTERM_COLOR_IS_INDEXED(&color)) {
    out.kind = ColorKind::kIndexed;
    out.index = color.indexed.idx;
  } else {
    out.kind = ColorKind::kRgb;
  }
  VTermColor rgb = color;
  vterm_screen_convert_color_to_rgb(screen_, &rgb);
  out.rgb = Rgb{rgb.rgb.red, rgb.rgb.green, rgb.rgb.blue};
  return out;
}

Cell PtyTerminal::CellAt(int row, int col) const {
  if (vt_ == nullptr || row < 0 || col < 0 || row >= rows() || col >= cols()) {
    throw std::out_of_range("PtyTerminal::CellAt(" + std::to_string(row) + ", " +
                            std::to_string(col) + ")");
  }
  VTermScreenCell vc;
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &vc);
  Cell cell;
  if (vc.chars[0] == static_cast<uint32_t>(-1)) {
    cell.glyph = 0;
    cell.width = 0;
  } else {
    cell.glyph = vc.chars[0] == 0 ? U' ' : static_cast<char32_t>(vc.chars[0]);
    cell.width = vc.width;
  }
  cell.fg = ConvertColor(vc.fg);
  cell.bg = ConvertColor(vc.bg);
  cell.bold = vc.attrs.bold;
  cell.blink = vc.attrs.blink;
  cell.reverse = vc.attrs.reverse;
  return cell;
}

std::string PtyTerminal::RowText(int row) const {
  if (vt_ == nullptr || row < 0 || row >= rows()) {
    throw std::out_of_range("PtyTerminal::RowText(" + std::to_string(row) + ")");
  }
  std::string text;
  for (int col = 0; col < cols(); ++col) {
    VTermScreenCell vc;
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &vc);
    if (vc.chars[0] == static_cast<uint32_t>(-1)) continue;
    if (vc.chars[0] == 0) {
      text += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i] != 0; ++i) {
      AppendUtf8(text, vc.chars[i]);
    }
  }
  return text;
}

std::string PtyTerminal::ScreenText() const {
  std::string text;
  for (int row = 0; row < rows(); ++row) {
    std::string line = RowText(row);
    line.erase(line.find_last_not_of(' ') + 1);
    if (row > 0) text += '\n';
    text += line;
  }
  return text;
}

CursorPos PtyTerminal::Cursor() const {
  VTermPos pos{0, 0};
  if (vt_ != nullptr) vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return CursorPos{pos.row, pos.col};
}

std::optional<termios> PtyTerminal::CurrentTermios() const {
  termios t{};
  if (master_ < 0 || tcgetattr(master_, &t) < 0) return std::nullopt;
  return t;
}

bool PtyTerminal::Pump(int timeout_ms) {
  if (master_ < 0 || eof_) return false;
  ReleaseDueReplies();
  pollfd p{};
  p.fd = master_;
  p.events = POLLIN | (to_child_.empty() ? 0 : POLLOUT);
  // Replies that wait for a text are released by the output that draws it, which wakes the poll.
  if (!delayed_.empty() && !AwaitingText()) {
    int due_ms = MsLeft(delayed_.front().due);
    timeout_ms = timeout_ms < 0 ? due_ms : std::min(timeout_ms, due_ms);
  }
  int r = poll(&p, 1, timeout_ms);
  ReleaseDueReplies();
  if (r <= 0) return false;  // EINTR too: callers loop to their deadline
  if (p.revents & POLLOUT) FlushOutput();
  if (p.revents & (POLLIN | POLLHUP | POLLERR)) return ReadAvailable(p.revents & POLLHUP);
  return false;
}

bool PtyTerminal::ReadAvailable(bool hangup) {
  bool got = false;
  char buf[65536];
  while (true) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n > 0) {
      got = true;
      bytes_received_ += static_cast<size_t>(n);
      since_mark_.append(buf, static_cast<size_t>(n));
      Feed(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && !(hangup && !got)) break;
    // EIO: no process has the pty's slave side open any more, so no output can follow.
    eof_ = true;
    to_child_.clear();
    break;
  }
  return got;
}

void PtyTerminal::Feed(const char* data, size_t len) {
  size_t scanned = held_.size();
  held_.append(data, len);
  size_t fed = 0;
  for (size_t i = scanned; i < held_.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(held_[i]);
    switch (scan_) {
      case Scan::kGround:
        if (c == 0x1b) {
          scan_ = Scan::kEscape;
          escape_start_ = i;
        }
        break;
      case Scan::kEscape:
        // libvterm 0.1.4 treats only OSC and DCS as strings; APC, PM and SOS are not.
        if (c == ']' || c == 'P') {
          scan_ = Scan::kString;
          string_is_osc_ = c == ']';
        } else if (c == 0x1b) {
          escape_start_ = i;
        } else {
          scan_ = Scan::kGround;
        }
        break;
      case Scan::kString:
        if (c == 0x07) {
          if (string_is_osc_) {
            osc_terminator_ = OscTerminator::kBel;
            FeedEmulator(held_.data() + fed, i + 1 - fed);
            fed = i + 1;
          }
          scan_ = Scan::kGround;
        } else if (c == 0x18 || c == 0x1a) {
          scan_ = Scan::kGround;  // CAN and SUB abandon the string
        } else if (c == 0x1b) {
          scan_ = Scan::kStringEscape;
        }
        break;
      case Scan::kStringEscape:
        if (c == '\\') {
          if (string_is_osc_) {
            osc_terminator_ = OscTerminator::kSt;
            FeedEmulator(held_.data() + fed, i + 1 - fed);
            fed = i + 1;
          }
          scan_ = Scan::kGround;
        } else {
          // Any other escape abandons the string and starts anew with this byte.
          scan_ = Scan::kEscape;
          escape_start_ = i - 1;
          --i;
        }
        break;
    }
  }
  if (scan_ == Scan::kGround) {
    FeedEmulator(held_.data() + fed, held_.size() - fed);
    held_.clear();
  } else {
    FeedEmulator(held_.data() + fed, escape_start_ - fed);
    held_.erase(0, escape_start_);
    escape_start_ = 0;
  }
}

void PtyTerminal::FeedEmulator(const char* data, size_t len) {
  if (len == 0) return;
  vterm_input_write(vt_, data, len);
  // libvterm does not know mode 1036, and says so; the terminal of the test may say otherwise.
  const std::string unknown_1036 = "\x1b[?1036;0$y";
  size_t report = replies_.find(unknown_1036);
  if (report != std::string::npos && options_.meta_escape_report != 0) {
    replies_.replace(report, unknown_1036.size(),
                     options_.meta_escape_report < 0
                         ? ""
                         : "\x1b[?1036;" + std::to_string(options_.meta_escape_report) + "$y");
  }
  // libvterm 0.1 does not know 1049 either, though it keeps the alternate screen.
  const std::string unknown_1049 = "\x1b[?1049;0$y";
  report = replies_.find(unknown_1049);
  if (report != std::string::npos && options_.report_alternate_screen) {
    replies_.replace(report, unknown_1049.size(),
                     alt_screen_ ? "\x1b[?1049;1$y" : "\x1b[?1049;2$y");
  }
  const std::string known_1002 = "\x1b[?1002;2$y";
  report = replies_.find(known_1002);
  if (report != std::string::npos && !options_.report_mouse_motion) {
    replies_.replace(report, known_1002.size(), "\x1b[?1002;0$y");
  }
  if (requested_rows_ > 0) {
    Resize(requested_rows_, requested_cols_);
    requested_rows_ = requested_cols_ = 0;
  }
  // OnOutput and OnOsc appended to one buffer as libvterm met the sequences, so a program
  // that fences OSC 4 queries with CSI c gets the colours before the DA reply.
  std::string replies;
  replies.swap(replies_);
  SendReplies(std::move(replies));
}

void PtyTerminal::FlushOutput() {
  while (!to_child_.empty() && master_ >= 0 && !eof_) {
    ssize_t n = write(master_, to_child_.data(), to_child_.size());
    if (n > 0) {
      to_child_.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return;  // Pump waits for POLLOUT
    } else {
      to_child_.clear();
      return;
    }
  }
}

bool PtyTerminal::CheckExited() {
  if (exited_) return true;
  if (pid_ <= 0) return false;
  // WNOWAIT leaves a zombie that keeps the pid (and so the process group id) from reuse until
  // the destructor reaps it.
  siginfo_t info{};
  int r;
  do {
    r = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (r < 0 && errno == EINTR);
  if (r < 0) {
    // Reaped behind our back: how it ended is unknown, and its pid may be anyone's now.
    exited_ = true;
    exit_status_ = ExitStatus{};
    pid_ = -1;
    return true;
  }
  if (info.si_pid == 0) return false;
  exited_ = true;
  if (info.si_code == CLD_EXITED) {
    exit_status_ = ExitStatus{false, info.si_status};
  } else {
    exit_status_ = ExitStatus{true, info.si_status};
  }
  return true;
}

void PtyTerminal::ReapNow() {
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void PtyTerminal::SetSlotColor(int slot, Rgb rgb) {
  palette_[slot] = rgb;
  VTermColor color;
  vterm_color_rgb(&color, rgb.r, rgb.g, rgb.b);
  vterm_state_set_palette_color(vterm_obtain_state(vt_), slot, &color);
}

const char* PtyTerminal::ReplyEnd() const {
  OscTerminator end = options_.reply_terminator == OscTerminator::kAsQuery
                          ? osc_terminator_
                          : options_.reply_terminator;
  return end == OscTerminator::kSt ? "\x1b\\" : "\a";
}

void PtyTerminal::HandleOsc(const char* command, size_t len) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t i = 0; i <= len; ++i) {
    if (i == len || command[i] == ';') {
      fields.emplace_back(command + start, i - start);
      start = i + 1;
    }
  }
  const char* end_bytes = ReplyEnd();
  for (size_t i = 1; i + 1 < fields.size(); i += 2) {
    auto slot = ParseSlot(fields[i]);
    if (!slot) break;  // like xterm, a bad slot number ends the list
    const std::string& color = fields[i + 1];
    if (color == "?") {
      ++osc4_queries_;
      // Only the 16 slots are modelled; other slots get no answer.
      if (options_.answer_osc4_queries && *slot < 16) {
        const Rgb& c = palette_[*slot];
        char buf[64];
        if (options_.one_digit_replies) {
          std::snprintf(buf, sizeof buf, "\x1b]4;%d;rgb:%x/%x/%x%s", *slot, (c.r * 15 + 127) / 255,
                        (c.g * 15 + 127) / 255, (c.b * 15 + 127) / 255, end_bytes);
        } else {
          std::snprintf(buf, sizeof buf, "\x1b]4;%d;rgb:%04x/%04x/%04x%s", *slot, c.r * 257u,
                        c.g * 257u, c.b * 257u, end_bytes);
        }
        replies_ += buf;
      }
    } else if (auto rgb = ParseColorValue(color)) {
      palette_sets_.push_back(PaletteSet{*slot, rgb->r, rgb->g, rgb->b});
      if (*slot < 16 && options_.show_osc4_sets) SetSlotColor(*slot, *rgb);
    }
  }
}

// As xterm takes them: OSC 10 ; a ; b sets (or with "?" asks for) the text colour, then the
// colours after it in turn.
void PtyTerminal::HandleDefaultColorOsc(const char* command, size_t len) {
  std::string text(command, len);
  size_t semicolon = text.find(';');
  int which = std::stoi(text.substr(0, semicolon)) - 10;
  const char* end_bytes = ReplyEnd();
  for (size_t start = semicolon + 1; which < 3 && start <= text.size(); ++which) {
    size_t next = text.find(';', start);
    std::string value = text.substr(start, next == std::string::npos ? next : next - start);
    if (value == "?") {
      if (options_.answer_default_color_queries) {
        const Rgb& c = default_colors_[which];
        char buf[64];
        std::snprintf(buf, sizeof buf, "\x1b]%d;rgb:%04x/%04x/%04x%s", which + 10, c.r * 257u,
                      c.g * 257u, c.b * 257u, end_bytes);
        replies_ += buf;
      }
    } else if (auto rgb = ParseColorValue(value)) {
      default_colors_[which] = *rgb;
      ++default_color_sets_;
    }
    if (next == std::string::npos) break;
    start = next + 1;
  }
}

void PtyTerminal::OnOutput(const char* s, size_t len, void* user) {
  static_cast<PtyTerminal*>(user)->replies_.append(s, len);
}

int PtyTerminal::OnOsc(const char* command, size_t len, void* user) {
  if (len >= 3 && command[0] == '1' && command[1] >= '0' && command[1] <= '2' &&
      command[2] == ';') {
    static_cast<PtyTerminal*>(user)->HandleDefaultColorOsc(command, len);
    return 1;
  }
  if (len < 2 || command[0] != '4' || command[1] != ';') return 0;
  static_cast<PtyTerminal*>(user)->HandleOsc(command, len);
  return 1;
}

int PtyTerminal::OnCsi(const char* leader, const long args[], int argcount,
                       const char* intermed, char command, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  // Resizing inside libvterm's own call would pull its screen from under it: after it.
  if (command == 't' && leader == nullptr && intermed == nullptr && argcount == 3 &&
      args[0] == 8 && self->options_.take_size_requests) {
    self->requested_rows_ = static_cast<int>(CSI_ARG(args[1]));
    self->requested_cols_ = static_cast<int>(CSI_ARG(args[2]));
    return 1;
  }
  return 0;
}

int PtyTerminal::OnTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = val->boolean != 0;
  if (prop == VTERM_PROP_ALTSCREEN) self->alt_screen_ = val->boolean != 0;
  return 1;  // libvterm only records a property that its callback accepted
}

}  // namespace ptytest
