#include "platform/terminal/codec/startup_exchange.h"

#include "platform/terminal/codec/sequences.h"
#include "platform/terminal/codec/terminal_replies.h"

namespace term {

void StartupExchange::Start(bool ask_palette, const int* modes, int count, uint64_t now_ms,
                            std::string* out) {
  started_ = true;
  ask_palette_ = ask_palette;
  guard_ms_ = now_ms + kGuardMs;
  if (ask_palette) {
    for (int slot = 0; slot < 16; ++slot) AppendOsc4Query(slot, out);
    for (DefaultColor which :
         {DefaultColor::kForeground, DefaultColor::kBackground, DefaultColor::kCursor}) {
      AppendDefaultColorQuery(which, out);
    }
  }
  mode_count_ = count < kMostModes ? count : kMostModes;
  for (int i = 0; i < mode_count_; ++i) {
    modes_[i] = modes[i];
    mode_reports_[i] = -1;
    AppendModeRequest(modes[i], out);
  }
  *out += kFence;
}

bool StartupExchange::AllColorsAnswered() const {
  for (bool slot_answered : answered_) {
    if (!slot_answered) return false;
  }
  return true;
}

// The least change the answer can show: a terminal that answers with one hex digit a
// component keeps no more, so that digit's lowest bit, else the lowest of eight.
void StartupExchange::StartProof(std::string* out) {
  proof_sent_ = true;
  int slot = 0;
  while (slot < 16 && !answered_[slot]) ++slot;
  if (slot == 16) {
    proof_done_ = true;  // nothing answered: nothing to set back
    news_ = true;
    return;
  }
  proof_slot_ = slot;
  proof_shown_ = colors_[slot];
  platform::Rgb8 changed = proof_shown_;
  changed.blue ^= digits_[slot] == 1 ? 0x11 : 0x01;
  AppendOsc4Color(slot, changed, out);
  AppendOsc4Query(slot, out);
  *out += kFence;
}

// xterm redraws the cells of a changed slot only once a byte after the set arrives: a
// sequence that changes nothing follows it.
void StartupExchange::SetBack(std::string* out) const {
  AppendOsc4Color(proof_slot_, proof_shown_, out);
  *out += kSelectAscii;
}

void StartupExchange::Take(const std::string& reply, std::string* out) {
  if (!started_) return;
  TerminalReplies replies;
  replies.Feed(reinterpret_cast<const uint8_t*>(reply.data()), reply.size());
  for (int slot = 0; slot < 16; ++slot) {
    if (!replies.Answered(slot)) continue;
    if (slot == proof_slot_ && !proof_done_) {
      // The colour set is read back: the terminal shows sets if it reads back changed.
      shows_changes_ = replies.Exact(slot) != proof_shown_;
      proof_done_ = true;
      SetBack(out);
    } else if (!answered_[slot]) {
      answered_[slot] = true;
      colors_[slot] = replies.Exact(slot);
      digits_[slot] = replies.Digits(slot);
    }
    news_ = true;
  }
  for (int which = 0; which < 3; ++which) {
    if (!replies.AnsweredDefault(which) || default_answered_[which]) continue;
    default_answered_[which] = true;
    default_colors_[which] = replies.Default(which);
    news_ = true;
  }
  for (int i = 0; i < mode_count_; ++i) {
    int report = replies.ModeReport(modes_[i]);
    if (report < 0) continue;
    mode_reports_[i] = report;
    news_ = true;
  }
  if (replies.FenceSeen()) {
    ++fences_;
    news_ = true;
    // The proof's own fence with its question unanswered: the set did not come back.
    if (fences_ >= 2 && proof_slot_ >= 0 && !proof_done_) {
      proof_done_ = true;
      SetBack(out);
    }
  }
  if (ask_palette_ && !proof_sent_ && (fences_ >= 1 || AllColorsAnswered())) StartProof(out);
}

void StartupExchange::AbandonProof(std::string* out) {
  if (!ProofPending()) return;
  proof_done_ = true;
  SetBack(out);
}

void StartupExchange::Tick(uint64_t now_ms) {
  if (!started_ || guard_passed_ || now_ms < guard_ms_) return;
  guard_passed_ = true;
  news_ = true;
}

int StartupExchange::MsUntilGuard(uint64_t now_ms) const {
  if (!started_ || guard_passed_ || (ModesSettled() && Palette() != PaletteFound::kNotYet)) {
    return -1;
  }
  return now_ms >= guard_ms_ ? 0 : static_cast<int>(guard_ms_ - now_ms);
}

bool StartupExchange::TakeNews() {
  bool news = news_;
  news_ = false;
  return news;
}

PaletteFound StartupExchange::Palette() const {
  if (!ask_palette_) return PaletteFound::kIgnoresChanges;
  if (proof_done_)
    return shows_changes_ ? PaletteFound::kShowsChanges : PaletteFound::kIgnoresChanges;
  return guard_passed_ ? PaletteFound::kIgnoresChanges : PaletteFound::kNotYet;
}

bool StartupExchange::Complete() const {
  return started_ && fences_ >= (proof_slot_ >= 0 ? 2 : 1) && (!ask_palette_ || proof_done_);
}

bool StartupExchange::ModesSettled() const {
  if (fences_ >= 1 || guard_passed_) return true;
  for (int i = 0; i < mode_count_; ++i) {
    if (mode_reports_[i] < 0) return false;
  }
  return true;
}

int StartupExchange::ModeReport(int mode) const {
  for (int i = 0; i < mode_count_; ++i) {
    if (modes_[i] == mode) return mode_reports_[i];
  }
  return -1;
}

}  // namespace term
