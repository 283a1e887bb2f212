// The questions start-up asks a terminal, and what their answers say, taken as they come: the
// program draws at once and puts the answers to work whenever they arrive. Pure: the replies
// (as the key decoder hands them) and the time are fed in, the next questions come out.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/model/colors.h"

namespace term {

// What the answers say of the terminal's palette so far.
enum class PaletteFound {
  kNotYet,         // no answer yet: cells name the terminal's own slots, and nothing is set
  kShowsChanges,   // a slot set to another colour was read back changed
  kIgnoresChanges  // it was not, or nothing answered in time: cells carry their colours
};

// The first write asks for the 16 colours and the terminal's own three, then for the modes, then
// for the fence (device attributes), which a terminal answers after everything before it. Once the
// colours are in (all 16, or the fence's answer), one of them is set to another colour and asked
// again; it is set back only when that answer has come, for some terminals (alacritty) answer from
// their event loop with the colour in force by then. One guard for it all, counted from the
// start: past it, what has not been answered counts as "no" until it is, however late.
class StartupExchange {
 public:
  static constexpr int kGuardMs = 5000;
  static constexpr int kMostModes = 4;

  // Appends the first questions to `out`: the palette's where `ask_palette`, and the `count`
  // DEC private modes of `modes`.
  void Start(bool ask_palette, const int* modes, int count, uint64_t now_ms, std::string* out);
  // One reply; appends to `out` what is to be sent on account of it.
  void Take(const std::string& reply, std::string* out);
  // The time; past the guard, what is unanswered counts as "no".
  void Tick(uint64_t now_ms);
  // ms until the guard, for a wait; -1 when there is none to come.
  int MsUntilGuard(uint64_t now_ms) const;
  // Whether anything of what follows changed since the last call.
  bool TakeNews();

  bool Started() const { return started_; }
  // Every question has had its answer: nothing more is to come.
  bool Complete() const;
  bool Reported(int slot) const { return answered_[slot]; }  // by ANSI slot
  platform::Rgb8 Color(int slot) const { return colors_[slot]; }
  // The terminal's own text, background and cursor colours (0..2), asked with the palette.
  bool ReportedDefault(int which) const { return default_answered_[which]; }
  platform::Rgb8 OwnColor(int which) const { return default_colors_[which]; }
  PaletteFound Palette() const;
  // Whether the modes' answers are in, or the guard has passed: then ModeReport is final,
  // until a late answer.
  bool ModesSettled() const;
  // The proof's colour is set and its answer still to come: the colour is not set back yet.
  bool ProofPending() const { return proof_slot_ >= 0 && !proof_done_; }
  // The program goes without the proof's answer: the colour is set back all the same.
  void AbandonProof(std::string* out);
  // As the terminal reported mode `mode` (DECRPM's value), or -1.
  int ModeReport(int mode) const;

 private:
  void StartProof(std::string* out);
  void SetBack(std::string* out) const;
  bool AllColorsAnswered() const;

  bool started_ = false;
  bool ask_palette_ = false;
  uint64_t guard_ms_ = 0;
  bool guard_passed_ = false;
  bool news_ = false;
  int fences_ = 0;  // answered so far
  bool answered_[16] = {};
  platform::Rgb8 colors_[16] = {};
  int digits_[16] = {};
  bool default_answered_[3] = {};
  platform::Rgb8 default_colors_[3] = {};
  int proof_slot_ = -1;  // set, asked, not yet answered
  bool proof_sent_ = false, proof_done_ = false, shows_changes_ = false;
  platform::Rgb8 proof_shown_ = {};
  int modes_[kMostModes] = {};
  int mode_reports_[kMostModes] = {};
  int mode_count_ = 0;
};

}  // namespace term
