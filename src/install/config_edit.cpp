#include "install/config_edit.h"

#include <stddef.h>

namespace install {

namespace {

// Each line of `bytes` with where it starts; the last may lack its newline.
struct Line {
  size_t start, end;  // end: the newline's place, or the size
};
std::vector<Line> Lines(const std::string& bytes) {
  std::vector<Line> lines;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(Line{start, end});
    start = end + 1;
  }
  return lines;
}

// The line without the blanks around it, and without a carriage return.
std::string Trimmed(const std::string& bytes, const Line& line) {
  size_t start = line.start, end = line.end;
  while (start < end && (bytes[start] == ' ' || bytes[start] == '\t')) ++start;
  while (end > start &&
         (bytes[end - 1] == ' ' || bytes[end - 1] == '\t' || bytes[end - 1] == '\r')) {
    --end;
  }
  return bytes.substr(start, end - start);
}

bool IsHeader(const std::string& trimmed) { return !trimmed.empty() && trimmed[0] == '['; }

// The line that is `[section]`, or -1.
int HeaderOf(const std::string& bytes, const std::vector<Line>& lines, const std::string& section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string trimmed = Trimmed(bytes, lines[i]);
    if (trimmed.rfind("[" + section + "]", 0) == 0) return static_cast<int>(i);
  }
  return -1;
}

Addition Inserted(const std::string& bytes, size_t at, const std::string& text) {
  Addition addition;
  addition.ok = true;
  addition.inserted = text;
  addition.bytes = bytes.substr(0, at) + text + bytes.substr(at);
  return addition;
}

// What ends the file: a newline first where its last line lacks one.
Addition Appended(const std::string& bytes, const std::string& text) {
  bool joined = !bytes.empty() && bytes.back() != '\n';
  return Inserted(bytes, bytes.size(), (joined ? "\n" : "") + text);
}

Addition AfterHeader(const std::string& bytes, const Line& header, const std::string& line) {
  if (header.end == bytes.size()) return Appended(bytes, line + "\n");
  return Inserted(bytes, header.end + 1, line + "\n");
}

std::string Escaped(const std::string& field) {
  std::string out;
  for (char c : field) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Unescaped(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size()) {
      char next = field[++i];
      out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    } else {
      out += field[i];
    }
  }
  return out;
}

// Whether the trimmed line sets the key `key`, as `key = ` or `key: `.
bool SetsKey(const std::string& trimmed, const std::string& key, char separator) {
  if (trimmed.rfind(key, 0) != 0) return false;
  size_t at = key.size();
  while (at < trimmed.size() && (trimmed[at] == ' ' || trimmed[at] == '\t')) ++at;
  return at < trimmed.size() && trimmed[at] == separator;
}

// The line of `section` that sets `key`, or -1; `header` the section's header line, or -1.
int KeyLine(const std::string& bytes, const std::vector<Line>& lines, const std::string& section,
            const std::string& key, int* header) {
  *header = HeaderOf(bytes, lines, section);
  if (*header < 0) return -1;
  for (size_t i = static_cast<size_t>(*header) + 1; i < lines.size(); ++i) {
    std::string trimmed = Trimmed(bytes, lines[i]);
    if (IsHeader(trimmed)) break;
    if (SetsKey(trimmed, key, '=')) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

KeyEdit SetKey(const std::string& bytes, const std::string& section, const std::string& key,
               const std::string& value) {
  KeyEdit edit;
  const std::string line = key + "=" + value;
  std::vector<Line> lines = Lines(bytes);
  int header = -1;
  int at = KeyLine(bytes, lines, section, key, &header);
  if (at >= 0) {
    edit.had = true;
    edit.old_line = bytes.substr(lines[at].start, lines[at].end - lines[at].start);
    edit.bytes = bytes.substr(0, lines[at].start) + line + bytes.substr(lines[at].end);
    return edit;
  }
  if (header < 0) {
    Addition added = AddLine(bytes, line, Placement::kInSection, section);
    edit.bytes = added.bytes;
    // The header, with the newlines before it: what is left once the key is gone again.
    edit.made = added.inserted.substr(0, added.inserted.size() - line.size() - 1);
    return edit;
  }
  edit.bytes = AfterHeader(bytes, lines[header], line).bytes;
  return edit;
}

std::string RestoreKey(const std::string& bytes, const std::string& section, const std::string& key,
                       bool had, const std::string& old_line) {
  std::vector<Line> lines = Lines(bytes);
  int header = -1;
  int at = KeyLine(bytes, lines, section, key, &header);
  if (at < 0) return bytes;
  if (had) return bytes.substr(0, lines[at].start) + old_line + bytes.substr(lines[at].end);
  size_t end = lines[at].end < bytes.size() ? lines[at].end + 1 : lines[at].end;
  return bytes.substr(0, lines[at].start) + bytes.substr(end);
}

bool HasLine(const std::string& bytes, const std::string& line) {
  for (const Line& each : Lines(bytes)) {
    size_t end = each.end;
    if (end > each.start && bytes[end - 1] == '\r') --end;
    if (bytes.compare(each.start, end - each.start, line) == 0 && end - each.start == line.size()) {
      return true;
    }
  }
  return false;
}

Addition AddLine(const std::string& bytes, const std::string& line, Placement where,
                 const std::string& section) {
  if (HasLine(bytes, line)) {
    Addition addition;
    addition.ok = addition.already = true;
    addition.bytes = bytes;
    return addition;
  }
  std::vector<Line> lines = Lines(bytes);
  int header = section.empty() ? -1 : HeaderOf(bytes, lines, section);
  switch (where) {
    case Placement::kEnd:
      return Appended(bytes, line + "\n");
    case Placement::kTop:
      if (header >= 0) return AfterHeader(bytes, lines[header], line);
      for (const Line& each : lines) {
        if (IsHeader(Trimmed(bytes, each))) return Inserted(bytes, each.start, line + "\n");
      }
      return Appended(bytes, line + "\n");
    case Placement::kInSection:
      if (header >= 0) return AfterHeader(bytes, lines[header], line);
      // A blank line before the new section, as a person would leave one.
      return Appended(bytes, (bytes.empty() ? "[" : "\n[") + section + "]\n" + line + "\n");
  }
  return Addition();
}

bool TakeOut(const std::string& bytes, const std::string& inserted, std::string* out) {
  if (inserted.empty()) return false;
  for (size_t at = bytes.find(inserted); at != std::string::npos;
       at = bytes.find(inserted, at + 1)) {
    if (inserted[0] == '\n' || at == 0 || bytes[at - 1] == '\n') {
      // The newline palload put before its line goes with it only where nothing has been
      // written after: otherwise it now ends the user's line before theirs.
      size_t from = inserted[0] == '\n' && at + inserted.size() != bytes.size() ? at + 1 : at;
      *out = bytes.substr(0, from) + bytes.substr(at + inserted.size());
      return true;
    }
  }
  return false;
}

std::string ContinuedLastLine(const std::string& bytes) {
  size_t end = bytes.size();
  if (end > 0 && bytes[end - 1] == '\n') --end;
  if (end > 0 && bytes[end - 1] == '\r') --end;
  if (end > 0 && bytes[end - 1] == '\\') {
    return "ends in a line continued by a backslash, onto which a new line would be joined";
  }
  return std::string();
}

std::string TomlImportProblem(const std::string& bytes, const std::string& section) {
  if (bytes.find("\"\"\"") != std::string::npos || bytes.find("'''") != std::string::npos) {
    return "holds multi-line strings, inside which a line cannot be told from a key";
  }
  std::string table;  // "" for the top level
  int number = 0;
  for (const Line& line : Lines(bytes)) {
    ++number;
    std::string trimmed = Trimmed(bytes, line);
    if (IsHeader(trimmed)) {
      size_t close = trimmed.find(']');
      table = close == std::string::npos ? trimmed : trimmed.substr(1, close - 1);
      continue;
    }
    if (table == section && SetsKey(trimmed, "import", '=')) {
      return "has an import list of its own already (line " + std::to_string(number) +
             "), which a second would break";
    }
  }
  return std::string();
}

std::string YamlImportProblem(const std::string& bytes) {
  int number = 0, documents = 0;
  bool first = true;
  for (const Line& line : Lines(bytes)) {
    ++number;
    std::string trimmed = Trimmed(bytes, line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    if (trimmed.rfind("---", 0) == 0 && ++documents > 1) {
      return "holds several YAML documents";
    }
    if (first && (trimmed[0] == '{' || trimmed[0] == '[')) {
      return "is not a plain YAML mapping, to which a key could be added";
    }
    first = false;
    bool top_level = bytes[line.start] != ' ' && bytes[line.start] != '\t';
    if (top_level && SetsKey(trimmed, "import", ':')) {
      return "has an import list of its own already (line " + std::to_string(number) +
             "), which a second would break";
    }
  }
  return std::string();
}

bool HasRecord(const std::vector<Record>& records, const std::string& kind,
               const std::string& path) {
  for (const Record& record : records) {
    if (record.kind == kind && !record.fields.empty() && record.fields[0] == path) return true;
  }
  return false;
}

std::string WriteRecords(const std::vector<Record>& records) {
  std::string out;
  for (const Record& record : records) {
    out += Escaped(record.kind);
    for (const std::string& field : record.fields) out += "\t" + Escaped(field);
    out += "\n";
  }
  return out;
}

std::vector<Record> ReadRecords(const std::string& text) {
  std::vector<Record> records;
  for (const Line& line : Lines(text)) {
    std::string row = text.substr(line.start, line.end - line.start);
    if (row.empty()) continue;
    Record record;
    size_t start = 0;
    for (bool first = true;; first = false) {
      size_t tab = row.find('\t', start);
      std::string field =
          Unescaped(row.substr(start, tab == std::string::npos ? tab : tab - start));
      if (first) {
        record.kind = field;
      } else {
        record.fields.push_back(field);
      }
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    records.push_back(record);
  }
  return records;
}

}  // namespace install
