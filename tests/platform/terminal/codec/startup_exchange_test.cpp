#include "platform/terminal/codec/startup_exchange.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/codec/sequences.h"

namespace term {
namespace {

#define ESC "\033"

const char kFenceAnswer[] = ESC "[?62;22c";

std::string ColorAnswer(int slot, const char* rgb) {
  return ESC "]4;" + std::to_string(slot) + ";rgb:" + rgb + "\a";
}

std::string Set(int slot, platform::Rgb8 color) {
  std::string set;
  AppendOsc4Color(slot, color, &set);
  return set;
}

// Every slot answered as `rgb`, the way a terminal answers the first questions.
std::string Out(StartupExchange* exchange, const std::string& reply) {
  std::string out;
  exchange->Take(reply, &out);
  return out;
}

void AnswerAll(StartupExchange* exchange, const char* rgb, std::string* out) {
  for (int slot = 0; slot < 16; ++slot) *out += Out(exchange, ColorAnswer(slot, rgb));
}

StartupExchange Started(std::string* questions, uint64_t now_ms = 0) {
  StartupExchange exchange;
  const int modes[] = {kMetaSendsEscapeMode, kMouseMotionMode};
  exchange.Start(true, modes, 2, now_ms, questions);
  return exchange;
}

// The questions in one write, the fence last; the proof only once the colours are in, its
// colour set back only once its answer has come (alacritty answers from its event loop, with
// the colour then in force), and the least change the answer can show.
TEST(StartupExchange, TheProofSetsBackOnlyOnceAnsweredByAsMuchAsTheAnswerShows) {
  struct Case {
    const char* rgb;  // every slot's first answer
    platform::Rgb8 shown, changed;
  };
  const Case cases[] = {
      {"1000/2000/3000", {0x10, 0x20, 0x30}, {0x10, 0x20, 0x31}},
      {"f/f/f", {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xEE}},  // one hex digit: 11h is its least
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rgb);
    std::string questions;
    StartupExchange exchange = Started(&questions);
    EXPECT_EQ(questions.rfind(kFence), questions.size() - strlen(kFence));
    EXPECT_NE(questions.find(ESC "]4;15;?"), std::string::npos);
    EXPECT_NE(questions.find("1002$p"), std::string::npos);
    std::string out;
    for (int slot = 0; slot < 15; ++slot) out += Out(&exchange, ColorAnswer(slot, c.rgb));
    EXPECT_EQ(out, "") << "no proof before every colour is in";
    EXPECT_EQ(exchange.Palette(), PaletteFound::kNotYet);
    // The last colour starts it, before the fence: a terminal without one still gets it.
    out = Out(&exchange, ColorAnswer(15, c.rgb));
    EXPECT_EQ(out.find(Set(0, c.changed)), 0u) << out;
    EXPECT_NE(out.find(ESC "]4;0;?"), std::string::npos);
    EXPECT_EQ(out.find(Set(0, c.shown)), std::string::npos) << "set back before the answer";
    EXPECT_EQ(Out(&exchange, kFenceAnswer), "");
    EXPECT_EQ(exchange.Palette(), PaletteFound::kNotYet);
    // The changed colour read back: sets show; and only now is it set back.
    platform::Rgb8 back = c.changed;
    char rgb[32];
    snprintf(rgb, sizeof rgb, "%04x/%04x/%04x", back.red * 257, back.green * 257, back.blue * 257);
    out = Out(&exchange, ColorAnswer(0, rgb));
    EXPECT_EQ(out.find(Set(0, c.shown)), 0u) << out;
    EXPECT_EQ(exchange.Palette(), PaletteFound::kShowsChanges);
    EXPECT_EQ(exchange.Color(0), c.shown) << "the first answer is the start colour";
    EXPECT_EQ(Out(&exchange, kFenceAnswer), "");
    EXPECT_TRUE(exchange.Complete());
  }
}

// Read back unchanged, or the proof's fence with no answer before it: sets do not show.
TEST(StartupExchange, ASetNotReadBackChangedIsASetNotShown) {
  for (bool answered : {true, false}) {
    SCOPED_TRACE(answered);
    std::string questions, out;
    StartupExchange exchange = Started(&questions);
    AnswerAll(&exchange, "1000/2000/3000", &out);
    out.clear();
    if (answered) out += Out(&exchange, ColorAnswer(0, "1000/2000/3000"));
    out += Out(&exchange, kFenceAnswer);
    if (!answered) {
      EXPECT_EQ(exchange.Palette(), PaletteFound::kNotYet) << "that fence was the first write's";
    }
    out += Out(&exchange, kFenceAnswer);
    EXPECT_EQ(exchange.Palette(), PaletteFound::kIgnoresChanges);
    EXPECT_EQ(out, Set(0, {0x10, 0x20, 0x30}) + kSelectAscii) << "set back once";
  }
}

// The one guard, counted from the start: past it, what is unanswered counts as "no", and an
// answer however late still counts; no second guard for the proof asked after it.
TEST(StartupExchange, PastTheGuardUnansweredIsNoUntilALateAnswerSaysOtherwise) {
  std::string questions, out;
  StartupExchange exchange = Started(&questions, 1000);
  EXPECT_EQ(exchange.MsUntilGuard(1000), StartupExchange::kGuardMs);
  exchange.Tick(1000 + StartupExchange::kGuardMs - 1);
  EXPECT_FALSE(exchange.ModesSettled());
  EXPECT_EQ(exchange.Palette(), PaletteFound::kNotYet);
  exchange.Tick(1000 + StartupExchange::kGuardMs);
  EXPECT_TRUE(exchange.TakeNews());
  EXPECT_TRUE(exchange.ModesSettled());
  EXPECT_EQ(exchange.ModeReport(kMouseMotionMode), -1);
  EXPECT_EQ(exchange.Palette(), PaletteFound::kIgnoresChanges);
  EXPECT_EQ(exchange.MsUntilGuard(1000 + StartupExchange::kGuardMs), -1);

  out += Out(&exchange, ESC "[?1002;2$y");
  EXPECT_EQ(exchange.ModeReport(kMouseMotionMode), 2);
  AnswerAll(&exchange, "1000/2000/3000", &out);
  out += Out(&exchange, kFenceAnswer);
  EXPECT_TRUE(exchange.Reported(7));
  EXPECT_NE(out.find(ESC "]4;0;?"), std::string::npos) << "the proof, after the guard";
  Out(&exchange, ColorAnswer(0, "1000/2000/3100"));
  EXPECT_EQ(exchange.Palette(), PaletteFound::kShowsChanges);
}

// A terminal that answers the fence and no colour: nothing to prove, its palette not settable.
TEST(StartupExchange, AFenceWithNoColourBeforeItIsAPaletteNotSettable) {
  std::string questions;
  StartupExchange exchange = Started(&questions);
  EXPECT_EQ(Out(&exchange, kFenceAnswer), "");
  EXPECT_EQ(exchange.Palette(), PaletteFound::kIgnoresChanges);
  EXPECT_TRUE(exchange.ModesSettled());
  EXPECT_TRUE(exchange.Complete());
}

}  // namespace
}  // namespace term
