// The edits palload --install makes to a terminal's own configuration, on its bytes alone:
// one line added where that configuration reads it, and taken out again exactly, so that the
// file is byte for byte what it was. Touches no file.
#pragma once

#include <string>
#include <vector>

namespace install {

// Where the line goes.
enum class Placement {
  kEnd,  // last, so that it overrides what comes before (kitty, X resources, a shell)
  // Before the first [section] header: among the top-level keys of an INI or TOML file. Where
  // `section` is given and the file has its header, just after that header instead.
  kTop,
  // Just after the header of `section`; where there is none, the section and the line are
  // added at the end.
  kInSection,
};

struct Addition {
  bool ok = false;
  bool already = false;  // the line is there already, as a whole line: nothing added
  std::string bytes;     // the file's new bytes
  std::string inserted;  // exactly what was put in, to take out again
  std::string problem;   // when not ok: why the file cannot be edited safely
};

// `line` (no newline) added to `bytes` once.
Addition AddLine(const std::string& bytes, const std::string& line, Placement where,
                 const std::string& section = std::string());

// A key of an INI file's section set to a value: the line that set it before, where one did,
// and the section header made where there was none, to be put back as they were.
struct KeyEdit {
  std::string bytes;     // the file's new bytes
  bool had = false;      // the section set the key before
  std::string old_line;  // that line, without its newline
  std::string made;      // the header's text, inserted where the section was missing
};
KeyEdit SetKey(const std::string& bytes, const std::string& section, const std::string& key,
               const std::string& value);
// The key of `section` as it was before the first SetKey: its old line again where it `had`
// one, otherwise no line. Then a header SetKey `made`, where nothing is left under it.
std::string RestoreKey(const std::string& bytes, const std::string& section, const std::string& key,
                       bool had, const std::string& old_line);

// `bytes` without `inserted`, which AddLine gave, where it still stands at the start of a
// line; false (and `bytes` left) where it is no longer there.
bool TakeOut(const std::string& bytes, const std::string& inserted, std::string* out);

// Whether `line` is one of the lines of `bytes`, whole.
bool HasLine(const std::string& bytes, const std::string& line);

// Why a line cannot be added safely to a file of these kinds, or empty: a key `import` that
// the file has already (a second would be an error or replace the first), a file that is not
// a plain mapping, a last line continued onto the next.
std::string TomlImportProblem(const std::string& bytes, const std::string& section);
std::string YamlImportProblem(const std::string& bytes);
std::string ContinuedLastLine(const std::string& bytes);

// What --install did, kept so that --uninstall takes back exactly that: records of a kind
// and its fields, one a line, each field with backslash, tab and newline escaped.
struct Record {
  std::string kind;
  std::vector<std::string> fields;
};
std::string WriteRecords(const std::vector<Record>& records);
std::vector<Record> ReadRecords(const std::string& text);
// Whether a record of `kind` has `first` for its first field.
bool HasRecord(const std::vector<Record>& records, const std::string& kind,
               const std::string& first);

}  // namespace install
