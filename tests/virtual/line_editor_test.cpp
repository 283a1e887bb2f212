// The kit's line editor and yes/no question on the virtual PC: keys in, text and cells out.
#include <string>

#include "kit/ask.h"
#include "kit/line_editor.h"
#include "kit/screen.h"
#include "virtual_fixture.h"

namespace {

using keys::Char;
using keys::Typed;
using platform::Keystroke;

// Types scripted keys into the line editor and the yes/no question, then checks the returned text
// or answer and the cells on the screen. The Edit and Ask structs hold inputs and results in
// static members, because their Run functions take no arguments. A test fills the inputs, queues
// the keys and starts the run. If the keys run out first, the run ends with the call still waiting
// and `returned` false, which lets a test look at the screen in the middle of an edit.
constexpr Keystroke kBackspace = 0x0E08, kTab = 0x0F09;
constexpr Keystroke kInsert = keys::kIns, kDelete = keys::kDel;
// One value for each of the kit's Edit* globals, which Edit::Run copies over before the call.
struct Settings {
  bool force_upper, trim, insert;
  int width;
  bool past_end;
  uint8_t fill;
};
// What the save dialog asks of the editor.
constexpr Settings kNameField = {true, true, false, 8, false, 0xB0};

// One EditLine call on the virtual PC; `returned` tells it apart from a run that is still
// waiting for a key when the script ends.
struct Edit {
  static Settings settings;
  static int max_length;
  static ShortStr text;
  static bool escaped, returned;

  static void Run() {
    // Must come before the assignments, since KitInit puts the Edit* globals back to their
    // defaults.
    KitInit();
    EditForceUpper = settings.force_upper;
    EditTrimResult = settings.trim;
    EditInsertMode = settings.insert;
    EditFieldWidth = settings.width;
    EditPastEnd = settings.past_end;
    EditFillChar = settings.fill;
    // Cleared first, so it stays false when EditLine never comes back.
    returned = false;
    // The prompt starts at row 19, column 14 and is 11 characters long, so the field begins at
    // column 25. The attributes are for the prompt, the field and control codes, in that order.
    EditLine("File Name: ", 19, 14, max_length, 0x30, 0xB0, 0x4E, escaped, text);
    returned = true;
  }
};
Settings Edit::settings;
int Edit::max_length;
ShortStr Edit::text;
bool Edit::escaped, Edit::returned;

class LineEditorTest : public VirtualPcTest {
 protected:
  void RunEdit(const Settings& settings, int max_length, const char* initial,
               const std::vector<Keystroke>& typed) {
    // gtest has already called SetUp once for the test; calling it again gives each edit its own
    // start, which the loops over cases depend on.
    SetUp();
    Edit::settings = settings;
    Edit::max_length = max_length;
    Edit::text = initial;
    TypeKeys(typed);
    virtual_pc::Run(Edit::Run);
  }
};

TEST_F(LineEditorTest, KeysEditTheText) {
  struct Case {
    const char* name;
    Settings settings;
    int max_length;
    const char* initial;
    std::vector<Keystroke> typed;  // Enter follows
    const char* want;
  };
  // The same values KitInit sets: width 0, a blank as fill, and the cursor allowed past the end.
  const Settings defaults = {false, false, true, 0, true, ' '};
  const Settings overwriting = {false, false, false, 0, true, ' '};
  // To trace the longest row: after "abcd" three Lefts and a Right put the cursor on the third
  // character, "x" overwrites it, and End lets "y" append, giving "ABXDY".
  const Case cases[] = {
      {"letters become capitals", kNameField, 8, "", Typed("ab1.x"), "AB1.X"},
      // Overwriting, the cursor stops on the last cell, so further letters replace the last.
      {"a full field keeps 8", kNameField, 8, "", Typed("abcdefghijk"), "ABCDEFGK"},
      {"blanks at both ends go", kNameField, 8, "", Typed("  a b "), "A B"},
      {"overwrite from the start", kNameField, 8, "", Typed("abc") + std::vector{keys::kHome} +
                                                          Typed("x"), "XBC"},
      {"Ins switches to inserting", kNameField, 8, "",
       Typed("abc") + std::vector{keys::kHome, kInsert} + Typed("xy"), "XYABC"},
      {"inserting into a full field does nothing", kNameField, 8, "",
       Typed("abcdefgh") + std::vector{keys::kHome, kInsert} + Typed("x"), "ABCDEFGH"},
      {"Backspace takes the character before the cursor", kNameField, 8, "",
       Typed("abc") + std::vector{keys::kLeft, kBackspace}, "AC"},
      {"Backspace on a full field takes its last character", kNameField, 8, "",
       Typed("abcdefgh") + std::vector{kBackspace, kBackspace}, "ABCDEF"},
      {"Backspace at the start does nothing", kNameField, 8, "",
       Typed("ab") + std::vector{keys::kHome, kBackspace}, "AB"},
      {"Del takes the character under the cursor", kNameField, 8, "",
       Typed("abc") + std::vector{keys::kHome, kDelete}, "BC"},
      {"Left, Right and End move", kNameField, 8, "",
       Typed("abcd") + std::vector{keys::kLeft, keys::kLeft, keys::kLeft, keys::kRight} +
           Typed("x") + std::vector{keys::kEnd} + Typed("y"),
       "ABXDY"},
      {"Right stops at the end of the text", kNameField, 8, "",
       Typed("ab") + std::vector{keys::kRight, keys::kRight} + Typed("c"), "ABC"},
      {"other keys are ignored", kNameField, 8, "",
       Typed("a") + std::vector{kTab, keys::kF1, keys::kUp, Char('\x7F')} + Typed("b"), "AB"},
      {"the text given is edited", kNameField, 8, "OLD", Typed("x"), "OLDX"},
      {"the kit's defaults: insert, no capitals, no trimming", defaults, 8, "",
       Typed("b ") + std::vector{keys::kHome} + Typed("a"), "ab "},
      {"defaults, a full field", defaults, 3, "", Typed("abcd"), "abc"},
      // The cursor may stand after a full text; typing there must not make it longer.
      {"overwriting after a full field adds nothing", overwriting, 3, "", Typed("abcd"), "abc"},
      {"defaults, Ins switches to overwriting", defaults, 8, "",
       Typed("abc") + std::vector{keys::kHome, kInsert} + Typed("x"), "xbc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunEdit(c.settings, c.max_length, c.initial, c.typed + std::vector{keys::kEnter});
    // Stops here if the editor is still waiting, since the text would not be a final result.
    ASSERT_TRUE(Edit::returned);
    EXPECT_FALSE(Edit::escaped);
    EXPECT_EQ(Str(Edit::text), c.want);
    // An empty queue shows that the editor read the whole script and finished on the Enter, not
    // earlier.
    EXPECT_TRUE(pc().type_ahead.empty());
  }
}

TEST_F(LineEditorTest, EscapeGivesTheTextBack) {
  RunEdit(kNameField, 8, "keep", Typed("xyz") + std::vector{kBackspace, keys::kEscape});
  ASSERT_TRUE(Edit::returned);
  EXPECT_TRUE(Edit::escaped);
  // The lower case matters too: even with capitals forced, the original comes back unchanged.
  EXPECT_EQ(Str(Edit::text), "keep");
}

TEST_F(LineEditorTest, PromptFieldAndCursor) {
  // No Enter is typed, so the editor is still open when the run ends and the field can be read as
  // the user would see it.
  RunEdit(kNameField, 8, "", Typed("ab"));
  ASSERT_FALSE(Edit::returned);
  EXPECT_EQ(pc().TextAt(19, 14, 11), "File Name: ");
  for (int column = 14; column <= 24; ++column) EXPECT_EQ(pc().AttrAt(19, column), 0x30);
  EXPECT_EQ(pc().TextAt(19, 25, 8), "AB\xB0\xB0\xB0\xB0\xB0\xB0");
  for (int column = 25; column <= 32; ++column) EXPECT_EQ(pc().AttrAt(19, column), 0xB0);
  EXPECT_EQ(pc().TextAt(19, 33, 1), " ") << "nothing past the field";
  EXPECT_EQ(pc().cursor_row, 18);
  // Counted from 0, so this is column 27, just behind "AB" in columns 25 and 26.
  EXPECT_EQ(pc().cursor_column, 26) << "after the text";

  // A full field keeps the cursor on its last cell; the cell after it is not the field's.
  RunEdit(kNameField, 8, "", Typed("abcdefgh"));
  EXPECT_EQ(pc().TextAt(19, 25, 9), "ABCDEFGH ");
  EXPECT_EQ(pc().cursor_column, 31);

  Settings past_end = kNameField;
  // With this set, a full text gets a ninth cell at column 33, drawn with the fill character, for
  // the cursor to stand on.
  past_end.past_end = true;
  RunEdit(past_end, 8, "", Typed("abcdefgh"));
  EXPECT_EQ(pc().TextAt(19, 25, 9), "ABCDEFGH\xB0");
  EXPECT_EQ(pc().cursor_column, 32) << "on the extra cell after the text";
}

TEST_F(LineEditorTest, NarrowFieldScrollsAndControlCodesStandOut) {
  Settings narrow = kNameField;
  narrow.width = 4;
  RunEdit(narrow, 10, "", Typed("abcdef"));
  // Six letters and the cursor need seven cells but the field has four, so the view starts at "D".
  // The fifth cell read, column 29, is outside the field and stays blank.
  EXPECT_EQ(pc().TextAt(19, 25, 5), "DEF\xB0 ");
  EXPECT_EQ(pc().cursor_column, 27) << "after the F, in the field's last cell";

  // With no keys typed this shows the first drawing of the given text. Its letters stay small, and
  // the control code keeps its character but gets the third attribute.
  RunEdit(kNameField, 8, "a\x01z", {});
  EXPECT_EQ(pc().TextAt(19, 25, 3), "a\x01z");
  EXPECT_EQ(pc().AttrAt(19, 25), 0xB0);
  EXPECT_EQ(pc().AttrAt(19, 26), 0x4E);
  EXPECT_EQ(pc().AttrAt(19, 27), 0xB0);
}

TEST_F(LineEditorTest, KitInitRestoresTheDefaults) {
  virtual_pc::Run([] {
    // Each setting is moved off its default, so a value KitInit failed to reset would show up
    // below.
    EditForceUpper = EditTrimResult = true;
    EditInsertMode = EditPastEnd = false;
    EditFieldWidth = 3;
    EditFillChar = 0xB0;
    KitInit();
  });
  EXPECT_FALSE(EditForceUpper);
  EXPECT_FALSE(EditTrimResult);
  EXPECT_TRUE(EditInsertMode);
  EXPECT_EQ(EditFieldWidth, 0);
  EXPECT_EQ(EditFillChar, ' ');
  EXPECT_TRUE(EditPastEnd);
}

// Works as Edit does: inputs and results are static, and `returned` marks a question that was
// answered.
struct Ask {
  static char default_answer;
  static bool answer, returned;
  static void Run() {
    KitInit();
    returned = false;
    answer = AskYesNo("Overwrite? ", 13, 12, 0xF0, default_answer);
    returned = true;
  }
};
char Ask::default_answer;
bool Ask::answer, Ask::returned;

TEST_F(LineEditorTest, AskYesNoWaitsForYOrN) {
  struct Case {
    std::vector<Keystroke> typed;
    char default_answer;
    bool returned, answer;
  };
  // A default of 0 means there is none: Enter is then ignored like Escape or a blank, and the
  // question stays open. With a default, Enter gives it, while other wrong keys are still skipped.
  const Case cases[] = {
      {{Char('y')}, 0, true, true},
      {{Char('Y')}, 0, true, true},
      {{Char('n')}, 0, true, false},
      {{keys::kEnter, keys::kEscape, Char('x'), keys::kF1, Char('N')}, 0, true, false},
      {{keys::kEnter, keys::kEscape, Char(' '), keys::kF10}, 0, false, false},
      // Alt-2's scan code is a "y": it must go with its key.
      {{keys::Extended(0x79), Char('n')}, 0, true, false},
      {{keys::kEnter}, 'Y', true, true},
      {{Char('x'), Char('n')}, 'Y', true, false},
      {{keys::kEnter}, 'N', true, false},
  };
  for (const Case& c : cases) {
    SetUp();
    Ask::default_answer = c.default_answer;
    TypeKeys(c.typed);
    virtual_pc::Run(Ask::Run);
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    ASSERT_EQ(Ask::returned, c.returned);
    // Holds for the unanswered case as well, because ignored keys are read and dropped.
    EXPECT_TRUE(pc().type_ahead.empty());
    EXPECT_EQ(pc().TextAt(13, 12, 11), "Overwrite? ");
    EXPECT_EQ(pc().AttrAt(13, 12), 0xF0);
    // AskYesNo's result is stored only when it returns; otherwise `answer` still holds the value
    // of an earlier case.
    if (c.returned) {
      EXPECT_EQ(Ask::answer, c.answer);
      // The 11 characters of the question fill columns 12 to 22, so the answer lands in column 23.
      // It is a capital even when a small letter was typed.
      EXPECT_EQ(pc().CharAt(13, 23), c.answer ? 'Y' : 'N') << "the answer is shown";
    }
  }
}

}  // namespace
