// The edits of --install on a configuration's bytes: each line added once, where the file's
// program reads it, every other byte kept, and taken out to give back the bytes as they were.
#include "install/config_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using install::Addition;
using install::AddLine;
using install::Placement;

struct EditCase {
  const char* name;
  std::string before;
  Placement where;
  std::string section;
  std::string after;  // with the line "LINE"
};

const EditCase kEdits[] = {
    {"empty", "", Placement::kEnd, "", "LINE\n"},
    {"last_after_comments", "# mine\nfont 11\n\n# end\n", Placement::kEnd, "",
     "# mine\nfont 11\n\n# end\nLINE\n"},
    {"unfinished_last_line", "font 11", Placement::kEnd, "", "font 11\nLINE\n"},
    {"top_before_first_table", "# mine\nx = 1\n[colors]\ny = 2\n", Placement::kTop, "",
     "# mine\nx = 1\nLINE\n[colors]\ny = 2\n"},
    {"top_without_tables", "x = 1\n", Placement::kTop, "", "x = 1\nLINE\n"},
    {"top_in_named_section", "[colors]\na=1\n[main]\nfont=x\n", Placement::kTop, "main",
     "[colors]\na=1\n[main]\nLINE\nfont=x\n"},
    {"section_made_at_end", "[window]\nx = 1\n", Placement::kInSection, "general",
     "[window]\nx = 1\n\n[general]\nLINE\n"},
    {"section_there", "[general]\nlive = true\n[window]\n", Placement::kInSection, "general",
     "[general]\nLINE\nlive = true\n[window]\n"},
    {"section_header_last", "x = 1\n[general]", Placement::kInSection, "general",
     "x = 1\n[general]\nLINE\n"},
    {"crlf_lines_kept", "a\r\nb\r\n", Placement::kEnd, "", "a\r\nb\r\nLINE\n"},
};

class ConfigEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(ConfigEdit, AddsTheLineOnceAndTakesItOutToTheSameBytes) {
  const EditCase& edit = GetParam();
  Addition added = AddLine(edit.before, "LINE", edit.where, edit.section);
  ASSERT_TRUE(added.ok) << added.problem;
  EXPECT_FALSE(added.already);
  EXPECT_EQ(added.bytes, edit.after);

  Addition again = AddLine(added.bytes, "LINE", edit.where, edit.section);
  EXPECT_TRUE(again.ok && again.already);
  EXPECT_EQ(again.bytes, added.bytes) << "added twice";

  std::string restored;
  ASSERT_TRUE(install::TakeOut(added.bytes, added.inserted, &restored));
  EXPECT_EQ(restored, edit.before);
}

INSTANTIATE_TEST_SUITE_P(Files, ConfigEdit, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigEditTakeOut, KeepsWhatTheUserAddedSinceAndRefusesALineGone) {
  Addition added = AddLine("a\n", "LINE", Placement::kEnd);
  std::string restored;
  // The user went on editing: their lines before and after palload's stay.
  ASSERT_TRUE(install::TakeOut("z\n" + added.bytes + "b\n", added.inserted, &restored));
  EXPECT_EQ(restored, "z\na\nb\n");
  // A line that only ends with palload's is not palload's.
  EXPECT_FALSE(install::TakeOut("a\nXLINE\n", added.inserted, &restored));
  EXPECT_FALSE(install::TakeOut("a\n", added.inserted, &restored));
  // The newline palload put before its line stays where a line of the user's follows.
  Addition joined = AddLine("a", "LINE", Placement::kEnd);
  ASSERT_TRUE(install::TakeOut(joined.bytes + "b\n", joined.inserted, &restored));
  EXPECT_EQ(restored, "a\nb\n");
}

TEST(ConfigEditProblems, NamesWhatCannotBeEditedSafelyAndPassesTheRest) {
  struct Case {
    std::string problem, bytes, section;
    bool yaml;
  };
  const Case cases[] = {
      {"import list", "import = [\"a.toml\"]\n[window]\n", "", false},
      {"import list", "[general]\nimport=[]\n", "general", false},
      {"", "[general]\nimport=[]\n", "", false},  // another table's key
      {"", "[window]\nimport = 1\n", "general", false},
      {"multi-line", "[x]\ny = \"\"\"\n[z]\n\"\"\"\n", "", false},
      {"import list", "# c\nimport:\n  - a.yml\n", "", true},
      {"", "window:\n  import: 1\n", "", true},  // not at the top level
      {"plain YAML mapping", "{colors: {}}\n", "", true},
      {"several YAML documents", "---\na: 1\n---\nb: 2\n", "", true},
      {"", "---\ncolors:\n  primary: {}\n", "", true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.bytes);
    std::string found = each.yaml ? install::YamlImportProblem(each.bytes)
                                  : install::TomlImportProblem(each.bytes, each.section);
    if (each.problem.empty()) {
      EXPECT_EQ(found, "");
    } else {
      EXPECT_NE(found.find(each.problem), std::string::npos) << found;
    }
  }
  EXPECT_NE(install::ContinuedLastLine("a: 1\nb: \\\n"), "");
  EXPECT_NE(install::ContinuedLastLine("x \\"), "");
  EXPECT_EQ(install::ContinuedLastLine("a \\\nb\n"), "");
}

TEST(ConfigEditRecords, EveryByteOfAFieldComesBack) {
  const std::vector<install::Record> records = {
      {"added", {"/home/a b/.bashrc", "line\twith tab\\ and\nnewline\n", ""}},
      {"file", {"/x"}},
  };
  std::vector<install::Record> read = install::ReadRecords(install::WriteRecords(records));
  ASSERT_EQ(read.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(read[i].kind, records[i].kind);
    EXPECT_EQ(read[i].fields, records[i].fields);
  }
}

}  // namespace

namespace {

TEST(ConfigEditKeys, SetsAKeyInItsSectionAndPutsTheOldLineBack) {
  struct Case {
    std::string before, after;
  };
  // Key K of [S] set to 1: replaced in place, added under the header, or in a section made.
  const Case cases[] = {
      {"# c\n[S]\nA=x\nK = 0 \n[T]\nK=9\n", "# c\n[S]\nA=x\nK=1\n[T]\nK=9\n"},
      {"[T]\nK=9\n[S]\nA=x\n", "[T]\nK=9\n[S]\nK=1\nA=x\n"},
      {"[T]\nK=9", "[T]\nK=9\n\n[S]\nK=1\n"},
      {"", "[S]\nK=1\n"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.before);
    install::KeyEdit edit = install::SetKey(each.before, "S", "K", "0");
    // A second value set over the first, as a second install sets it: the first line kept.
    install::KeyEdit again = install::SetKey(edit.bytes, "S", "K", "1");
    EXPECT_EQ(again.bytes, each.after);
    std::string restored = install::RestoreKey(again.bytes, "S", "K", edit.had, edit.old_line);
    std::string without;
    if (!edit.made.empty() && install::TakeOut(restored, edit.made, &without)) restored = without;
    EXPECT_EQ(restored, each.before);
  }
}

}  // namespace
