// Runs a program on a real pseudo-terminal and shows its output through libvterm, so tests can
// check what a user of an xterm-like terminal would see, and which bytes it took to get there.
#ifndef PALEDIT_TESTS_PTY_PTY_TERMINAL_H_
#define PALEDIT_TESTS_PTY_PTY_TERMINAL_H_

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ptytest {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};
bool operator==(const Rgb& a, const Rgb& b);
bool operator!=(const Rgb& a, const Rgb& b);
std::ostream& operator<<(std::ostream& os, const Rgb& c);

// The 16 ANSI colours in slot order 0..15.
using Palette = std::array<Rgb, 16>;

// xterm's stock colours, so that a program which queries them sees believable values.
Palette XtermDefaultPalette();

// How OSC 4 replies end: like the query that asked (as xterm does), or always one way.
enum class OscTerminator { kAsQuery, kBel, kSt };

struct StartOptions {
  int rows = 25;
  int cols = 80;
  // Empty means no TERM in the child's environment.
  std::string term = "xterm-256color";
  // Added to (or replacing) the child's environment, which otherwise holds only TERM and the
  // parent's PATH and HOME.
  std::map<std::string, std::string> env;
  // Empty means the parent's current directory.
  std::string cwd;
  // False behaves like a terminal that ignores OSC 4 queries (it still answers CSI c).
  bool answer_osc4_queries = true;
  // False behaves like zutty: OSC 4 sets are taken (and listed in PaletteSets) but change
  // neither the palette nor its answers.
  bool show_osc4_sets = true;
  // What DECRQM reports of xterm's meta-sends-escape mode (1036): libvterm's own 0 (not
  // recognised), 1 set, 2 reset; -1 gives no answer at all.
  int meta_escape_report = 0;
  // False behaves like GNU screen without `altscreen on`: the alternate screen is asked for
  // and ignored.
  bool show_alternate_screen = true;
  // True answers DECRQM of the alternate screen (1049) as xterm does, from whether it is on;
  // false gives libvterm's own 0 (not recognised), as from a terminal that does not say.
  bool report_alternate_screen = true;
  // True answers DECRQM of the mouse's motion reports (1002) as libvterm does, reset; false
  // says 0 (not recognised), as a terminal that knows the presses alone might.
  bool report_mouse_motion = true;
  // True behaves like xterm with its window operations allowed: CSI 8 ; rows ; columns t
  // resizes it.
  bool take_size_requests = false;
  Palette palette = XtermDefaultPalette();
  // The child's file-size limit (RLIMIT_FSIZE) in bytes, as `ulimit -f` sets it; -1 keeps the
  // test's own.
  long long file_size_limit = -1;
  OscTerminator reply_terminator = OscTerminator::kAsQuery;
  // Hex digits a component of a colour answer: xterm's 4, or 1 (rgb:f/f/f), which keeps only
  // the top four bits of each.
  bool one_digit_replies = false;
  // The default text, background and cursor colours that OSC 10, 11 and 12 set and ask for,
  // which libvterm itself does not keep; false leaves their queries unanswered.
  std::array<Rgb, 3> default_colors = {Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{0, 0, 0}};
  bool answer_default_color_queries = true;
  // False leaves device attributes (CSI c) unanswered, and DECRQM's mode reports; with
  // answer_osc4_queries false as well, the terminal answers nothing at all.
  bool answer_device_attributes = true;
  bool answer_mode_reports = true;
  // Every reply is sent this long after the question it answers came: a slow link. Where
  // `replies_wait_for_text` is given, not before the screen shows it either.
  int reply_delay_ms = 0;
  std::string replies_wait_for_text;
  // Start returns once the program's start-up questions have had their answers and it has
  // acted on them (the palette proof's colour set back), so that a test begins where the
  // program knows its terminal; up to a bound, for a program that asks nothing.
  bool settle_startup = true;
};

// One colour a program set with OSC 4, scaled to 8 bits per channel.
struct PaletteSet {
  int slot = 0;  // 0..255; only 0..15 change palette()
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};
bool operator==(const PaletteSet& a, const PaletteSet& b);
std::ostream& operator<<(std::ostream& os, const PaletteSet& s);

enum class ColorKind { kDefault, kIndexed, kRgb };

struct CellColor {
  ColorKind kind = ColorKind::kDefault;
  int index = -1;  // 0..255 when kind == kIndexed, else -1
  Rgb rgb;         // how the terminal renders it now (reverse video not applied)
};

struct Cell {
  char32_t glyph = U' ';  // blank cells read as U+0020; the right half of a wide glyph as 0
  int width = 1;          // 2 for a wide glyph, 0 for its right half
  CellColor fg;
  CellColor bg;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

struct CursorPos {
  int row = 0;
  int col = 0;
};

struct ExitStatus {
  bool signaled = false;
  int code = 0;  // exit code, or the signal number when signaled
};

class PtyTerminal {
 public:
  PtyTerminal();
  ~PtyTerminal();  // SIGKILLs the child's process group and reaps the child
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Runs program (a path; PATH is not searched) with args on a new pty. False, with error(),
  // if the pty cannot be made, options.cwd cannot be entered or the program cannot run.
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const StartOptions& options = StartOptions());
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }

  // Writes bytes to the child's input, reading its output meanwhile so neither side blocks.
  bool Send(const std::string& bytes, int timeout_ms = 2000);

  // Reads output, answering queries, until done() holds (true), timeout_ms passes (false) or
  // the output ends (done()).
  bool WaitFor(const std::function<bool()>& done, int timeout_ms);
  bool WaitForText(const std::string& text, int timeout_ms);  // text on one row of the screen
  // True once no output came for quiet_ms; false if output kept coming for timeout_ms.
  bool WaitForQuiet(int quiet_ms, int timeout_ms = 5000);
  // Reads the output left after the child exits; nullopt if it is still running at timeout.
  // The child stays a zombie until the destructor, so pid() names no other process.
  std::optional<ExitStatus> WaitForExit(int timeout_ms);

  // Both the emulator and the pty (so the child gets SIGWINCH). Reads nothing.
  bool Resize(int rows, int cols);
  // Closes the terminal's side of the pty, as a terminal window closing does: the kernel hangs
  // up the child's terminal, which sends it SIGHUP and SIGCONT. Only WaitForExit is left.
  void HangUp();

  int rows() const;
  int cols() const;
  Cell CellAt(int row, int col) const;  // 0-based; throws std::out_of_range outside
  std::string RowText(int row) const;   // UTF-8, every column
  std::string ScreenText() const;       // rows without trailing blanks, joined by '\n'
  CursorPos Cursor() const;
  bool CursorVisible() const { return cursor_visible_; }
  bool AltScreen() const { return alt_screen_; }

  // Raw output: bytes read from the pty in all, and those read since Start or the last Mark().
  size_t BytesReceived() const { return bytes_received_; }
  // The screen as it was when the first reply went to the program, and whether one has.
  bool Replied() const { return replied_; }
  const std::string& ScreenAtFirstReply() const { return screen_at_first_reply_; }
  void Mark() { since_mark_.clear(); }
  const std::string& OutputSinceMark() const { return since_mark_; }

  const Palette& palette() const { return palette_; }
  const std::vector<PaletteSet>& PaletteSets() const { return palette_sets_; }
  // After start-up, whose sets belong to the test of start-up alone.
  void ForgetPaletteSets() { palette_sets_.clear(); }
  int Osc4QueryCount() const { return osc4_queries_; }  // "n;?" pairs, answered or not
  // The text, background and cursor colours now, and how many times OSC 10, 11 or 12 set one.
  const std::array<Rgb, 3>& DefaultColors() const { return default_colors_; }
  int DefaultColorSets() const { return default_color_sets_; }

  const termios& StartTermios() const { return start_termios_; }
  std::optional<termios> CurrentTermios() const;  // still readable after the child exits

 private:
  enum class Scan { kGround, kEscape, kString, kStringEscape };

  bool Pump(int timeout_ms);
  bool ReadAvailable(bool hangup);
  void Feed(const char* data, size_t len);
  void FeedEmulator(const char* data, size_t len);
  void FlushOutput();
  bool CheckExited();
  void ReapNow();
  void HandleOsc(const char* command, size_t len);
  void HandleDefaultColorOsc(const char* command, size_t len);
  const char* ReplyEnd() const;  // how an OSC answer ends
  void SetSlotColor(int slot, Rgb rgb);
  CellColor ConvertColor(const VTermColor& color) const;

  static void OnOutput(const char* s, size_t len, void* user);
  static int OnOsc(const char* command, size_t len, void* user);
  static int OnCsi(const char* leader, const long args[], int argcount, const char* intermed,
                   char command, void* user);
  static int OnTermProp(VTermProp prop, VTermValue* val, void* user);

  StartOptions options_;
  std::string error_;
  pid_t pid_ = -1;
  bool exited_ = false;
  ExitStatus exit_status_;
  int master_ = -1;
  bool eof_ = false;
  termios start_termios_{};

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks screen_callbacks_{};  // libvterm keeps pointers to these two
  VTermParserCallbacks fallbacks_{};
  bool cursor_visible_ = true;
  bool alt_screen_ = false;

  // libvterm 0.1.4 mangles OSC and DCS strings split across vterm_input_write calls, so an
  // unfinished one waits here until its terminator arrives.
  std::string held_;
  Scan scan_ = Scan::kGround;
  bool string_is_osc_ = false;
  size_t escape_start_ = 0;
  OscTerminator osc_terminator_ = OscTerminator::kBel;  // of the OSC being dispatched

  std::string replies_;  // libvterm's replies and OSC 4 answers, in the order they arose
  std::string to_child_;
  struct DelayedReply {
    std::chrono::steady_clock::time_point due;
    std::string bytes;
  };
  std::vector<DelayedReply> delayed_;  // replies held back by reply_delay_ms, oldest first
  void SendReplies(std::string bytes);
  void ReleaseDueReplies();
  bool AwaitingText();
  bool awaited_text_seen_ = false;
  void SettleStartup();
  bool replied_ = false;
  std::string screen_at_first_reply_;
  int fences_answered_ = 0;
  size_t bytes_received_ = 0;
  std::string since_mark_;

  Palette palette_{};
  std::vector<PaletteSet> palette_sets_;
  int osc4_queries_ = 0;
  std::array<Rgb, 3> default_colors_{};
  int default_color_sets_ = 0;
  int requested_rows_ = 0, requested_cols_ = 0;  // a size request met in the last input
};

// Control bytes as \e, \r, \n, \a, \xNN, for readable test failures.
std::string EscapeBytes(const std::string& bytes);

}  // namespace ptytest

#endif  // PALEDIT_TESTS_PTY_PTY_TERMINAL_H_
