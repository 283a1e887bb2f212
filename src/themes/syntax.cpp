#include "themes/syntax.h"

#include <string.h>

#include <vector>

namespace themes {

namespace {

// Deeper nesting than any theme has is refused before it can exhaust the stack.
constexpr int kMaxDepth = 32;

std::string Joined(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "/" + key;
}

// UTF-8 of a code point from a \u escape.
void AppendUtf8(unsigned long point, std::string* out) {
  if (point < 0x80) {
    *out += static_cast<char>(point);
  } else if (point < 0x800) {
    *out += static_cast<char>(0xC0 | point >> 6);
    *out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    *out += static_cast<char>(0xE0 | point >> 12);
    *out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (point >> 18 & 0x07));
    *out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
    *out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// The text read front to back, with the line number for the first problem found.
class Scanner {
 public:
  explicit Scanner(const std::string& text) : text_(text) {}
  explicit Scanner(std::string&& text) = delete;  // it keeps a reference

  bool AtEnd() const { return position_ >= text_.size(); }
  char Peek(size_t ahead = 0) const {
    return position_ + ahead < text_.size() ? text_[position_ + ahead] : '\0';
  }
  bool LooksAt(const char* word) const { return text_.compare(position_, strlen(word), word) == 0; }
  char Take() {
    char c = Peek();
    if (!AtEnd()) ++position_;
    if (c == '\n') ++line_;
    return c;
  }
  bool TakeIf(char c) {
    if (AtEnd() || Peek() != c) return false;
    Take();
    return true;
  }
  bool TakeWord(const char* word) {
    if (!LooksAt(word)) return false;
    for (size_t i = strlen(word); i > 0; --i) Take();
    return true;
  }
  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') Take();
  }
  void SkipToLineEnd() {
    while (!AtEnd() && Peek() != '\n') Take();
  }
  // The four hexadecimal digits of \uXXXX (or eight of \U), or false.
  bool TakeHex(int digits, unsigned long* value) {
    *value = 0;
    for (int i = 0; i < digits; ++i) {
      char c = Take();
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) return false;
      *value = *value * 16 + static_cast<unsigned long>(digit);
    }
    return *value <= 0x10FFFF;
  }
  // A string's characters after its opening quote, up to the closing one, with the
  // backslash escapes of JSON and TOML when `escapes`.
  bool QuotedString(char quote, bool escapes, std::string* out) {
    for (;;) {
      if (AtEnd() || Peek() == '\n') return Fail("a string is not closed");
      char c = Take();
      if (c == quote) return true;
      if (c != '\\' || !escapes) {
        *out += c;
        continue;
      }
      char escape = Take();
      unsigned long point;
      switch (escape) {
        case 'n':
          *out += '\n';
          break;
        case 't':
          *out += '\t';
          break;
        case 'r':
          *out += '\r';
          break;
        case 'b':
          *out += '\b';
          break;
        case 'f':
          *out += '\f';
          break;
        case '"':
        case '\\':
        case '/':
        case '\'':
          *out += escape;
          break;
        case 'u':
        case 'U':
          if (!TakeHex(escape == 'u' ? 4 : 8, &point)) return Fail("a bad \\u escape");
          AppendUtf8(point, out);
          break;
        default:
          return Fail(std::string("an unknown escape \\") + escape);
      }
    }
  }
  bool Fail(const std::string& what) {
    if (problem_.empty()) problem_ = "line " + std::to_string(line_) + ": " + what;
    return false;
  }
  const std::string& problem() const { return problem_; }

 private:
  const std::string& text_;
  size_t position_ = 0;
  int line_ = 1;
  std::string problem_;
};

bool IsBareKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

// TOML ----------------------------------------------------------------------------------------

class TomlReader {
 public:
  TomlReader(const std::string& text, Values* values) : in_(text), values_(values) {}

  bool Read(std::string* problem) {
    std::string table;
    for (;;) {
      SkipSpaceAndComments(true);
      if (in_.AtEnd()) return true;
      if (in_.TakeIf('[')) {
        bool array = in_.TakeIf('[');
        std::string path;
        if (!KeyPath(&path) || !in_.TakeIf(']') || (array && !in_.TakeIf(']'))) {
          return Failed(in_.Fail("a table header is not closed"), problem);
        }
        // Each [[name]] opens the next table of the list called name.
        table = array ? Joined(path, std::to_string(table_counts_[path]++)) : path;
      } else {
        std::string key;
        if (!KeyPath(&key) || !Expect('=') || !Value(Joined(table, key), 0)) {
          return Failed(false, problem);
        }
      }
      SkipSpaceAndComments(false);
      if (!in_.AtEnd() && !in_.TakeIf('\n')) {
        return Failed(in_.Fail("more after a value on its line"), problem);
      }
    }
  }

 private:
  bool Failed(bool, std::string* problem) {
    *problem = in_.problem();
    return false;
  }
  void SkipSpaceAndComments(bool newlines) {
    for (;;) {
      in_.SkipBlanks();
      if (in_.Peek() == '#') in_.SkipToLineEnd();
      if (in_.Peek() == '\r' && in_.Peek(1) == '\n') in_.Take();
      if (!newlines || in_.Peek() != '\n') return;
      in_.Take();
    }
  }
  bool Expect(char c) {
    in_.SkipBlanks();
    if (in_.TakeIf(c)) return true;
    return in_.Fail(std::string("'") + c + "' expected");
  }
  bool KeyPath(std::string* path) {
    for (;;) {
      in_.SkipBlanks();
      std::string key;
      char quote = in_.Peek();
      if (quote == '"' || quote == '\'') {
        in_.Take();
        if (!in_.QuotedString(quote, quote == '"', &key)) return false;
      } else {
        while (IsBareKeyChar(in_.Peek())) key += in_.Take();
        if (key.empty()) return in_.Fail("a key expected");
      }
      *path = Joined(*path, key);
      in_.SkipBlanks();
      if (!in_.TakeIf('.')) return true;
    }
  }
  bool Value(const std::string& path, int depth) {
    if (depth > kMaxDepth) return in_.Fail("nested too deeply");
    in_.SkipBlanks();
    char first = in_.Peek();
    if (first == '"' || first == '\'') {
      if (in_.LooksAt("\"\"\"") || in_.LooksAt("'''")) {
        return in_.Fail("multi-line strings are not read");
      }
      in_.Take();
      std::string text;
      if (!in_.QuotedString(first, first == '"', &text)) return false;
      (*values_)[path] = text;
      return true;
    }
    if (in_.TakeIf('[')) {
      for (int index = 0;; ++index) {
        SkipSpaceAndComments(true);
        if (in_.TakeIf(']')) return true;
        if (!Value(Joined(path, std::to_string(index)), depth + 1)) return false;
        SkipSpaceAndComments(true);
        if (in_.TakeIf(']')) return true;
        if (!in_.TakeIf(',')) return in_.Fail("',' or ']' expected in a list");
      }
    }
    if (in_.TakeIf('{')) {
      in_.SkipBlanks();
      if (in_.TakeIf('}')) return true;
      for (;;) {
        std::string key;
        if (!KeyPath(&key) || !Expect('=') || !Value(Joined(path, key), depth + 1)) return false;
        in_.SkipBlanks();
        if (in_.TakeIf('}')) return true;
        if (!in_.TakeIf(',')) return in_.Fail("',' or '}' expected in an inline table");
      }
    }
    // A number, a date or a boolean: kept as written.
    std::string word;
    while (!in_.AtEnd() && strchr(" \t\r\n,]}#", in_.Peek()) == nullptr) word += in_.Take();
    if (word.empty()) return in_.Fail("a value expected");
    (*values_)[path] = word;
    return true;
  }

  Scanner in_;
  Values* values_;
  std::map<std::string, int> table_counts_;
};

// JSON ----------------------------------------------------------------------------------------

class JsonReader {
 public:
  JsonReader(const std::string& text, Values* values) : in_(text), values_(values) {}

  bool Read(std::string* problem) {
    bool read = Value("", 0);
    if (read) {
      SkipSpaceAndComments();
      if (!in_.AtEnd()) read = in_.Fail("more after the end of the document");
    }
    if (!read) *problem = in_.problem();
    return read;
  }

 private:
  void SkipSpaceAndComments() {
    for (;;) {
      while (strchr(" \t\r\n", in_.Peek()) != nullptr && !in_.AtEnd()) in_.Take();
      if (in_.LooksAt("//")) {
        in_.SkipToLineEnd();
      } else if (in_.TakeWord("/*")) {
        while (!in_.AtEnd() && !in_.TakeWord("*/")) in_.Take();
      } else {
        return;
      }
    }
  }
  bool Value(const std::string& path, int depth) {
    if (depth > kMaxDepth) return in_.Fail("nested too deeply");
    SkipSpaceAndComments();
    if (in_.TakeIf('{')) {
      for (;;) {
        SkipSpaceAndComments();
        if (in_.TakeIf('}')) return true;
        std::string key;
        if (!in_.TakeIf('"')) return in_.Fail("a quoted key expected");
        if (!in_.QuotedString('"', true, &key)) return false;
        SkipSpaceAndComments();
        if (!in_.TakeIf(':')) return in_.Fail("':' expected after a key");
        if (!Value(Joined(path, key), depth + 1)) return false;
        SkipSpaceAndComments();
        if (in_.TakeIf('}')) return true;
        if (!in_.TakeIf(',')) return in_.Fail("',' or '}' expected in an object");
      }
    }
    if (in_.TakeIf('[')) {
      for (int index = 0;; ++index) {
        SkipSpaceAndComments();
        if (in_.TakeIf(']')) return true;
        if (!Value(Joined(path, std::to_string(index)), depth + 1)) return false;
        SkipSpaceAndComments();
        if (in_.TakeIf(']')) return true;
        if (!in_.TakeIf(',')) return in_.Fail("',' or ']' expected in a list");
      }
    }
    if (in_.TakeIf('"')) {
      std::string text;
      if (!in_.QuotedString('"', true, &text)) return false;
      (*values_)[path] = text;
      return true;
    }
    std::string word;
    while (!in_.AtEnd() && strchr("+-.0123456789eEtrufalsn", in_.Peek()) != nullptr) {
      word += in_.Take();
    }
    bool number = !word.empty() && strchr("-0123456789", word[0]) != nullptr &&
                  word.find_first_not_of("+-.0123456789eE") == std::string::npos;
    if (!number && word != "true" && word != "false" && word != "null") {
      return in_.Fail("a value expected");
    }
    (*values_)[path] = word;
    return true;
  }

  Scanner in_;
  Values* values_;
};

// Property lists --------------------------------------------------------------------------------

class PlistReader {
 public:
  PlistReader(const std::string& text, Values* values) : in_(text), values_(values) {}

  bool Read(std::string* problem) {
    bool read = Prolog() && in_.TakeWord("<plist") && SkipToTagEnd() && Element("", 0);
    if (read) {
      SkipSpaceAndComments();
      read = in_.TakeWord("</plist>") || in_.Fail("</plist> expected");
    }
    if (read) {
      SkipSpaceAndComments();
      if (!in_.AtEnd()) read = in_.Fail("more after </plist>");
    }
    if (!read) *problem = in_.problem().empty() ? "not a property list" : in_.problem();
    return read;
  }

 private:
  void SkipSpaceAndComments() {
    for (;;) {
      while (strchr(" \t\r\n", in_.Peek()) != nullptr && !in_.AtEnd()) in_.Take();
      if (!in_.TakeWord("<!--")) return;
      while (!in_.AtEnd() && !in_.TakeWord("-->")) in_.Take();
    }
  }
  // The XML declaration and the document type, either or both.
  bool Prolog() {
    for (;;) {
      SkipSpaceAndComments();
      if (in_.TakeWord("<?") || in_.TakeWord("<!DOCTYPE")) {
        if (!SkipToTagEnd()) return false;
      } else {
        return true;
      }
    }
  }
  bool SkipToTagEnd() {
    while (!in_.AtEnd() && in_.Peek() != '>') in_.Take();
    return in_.TakeIf('>') || in_.Fail("a tag is not closed");
  }
  // The name of the tag now opening, "<name>" or "<name/>"; `empty` for the second.
  bool OpenTag(std::string* name, bool* empty) {
    SkipSpaceAndComments();
    if (!in_.TakeIf('<')) return in_.Fail("a tag expected");
    while (IsBareKeyChar(in_.Peek())) *name += in_.Take();
    in_.SkipBlanks();
    *empty = in_.TakeIf('/');
    return in_.TakeIf('>') || in_.Fail("a tag is not closed");
  }
  // Character data up to </name>, its entities replaced.
  bool Text(const std::string& name, std::string* text) {
    const std::string close = "</" + name + ">";
    while (!in_.TakeWord(close.c_str())) {
      if (in_.AtEnd() || in_.Peek() == '<') return in_.Fail(close + " expected");
      char c = in_.Take();
      if (c != '&') {
        *text += c;
        continue;
      }
      static const char* const kEntities[][2] = {
          {"amp;", "&"}, {"lt;", "<"}, {"gt;", ">"}, {"quot;", "\""}, {"apos;", "'"}};
      bool known = false;
      for (const auto& entity : kEntities) {
        if (in_.TakeWord(entity[0])) {
          *text += entity[1];
          known = true;
          break;
        }
      }
      if (!known) return in_.Fail("an unknown entity");
    }
    return true;
  }
  bool Element(const std::string& path, int depth) {
    if (depth > kMaxDepth) return in_.Fail("nested too deeply");
    std::string name;
    bool empty;
    if (!OpenTag(&name, &empty)) return false;
    if (empty) {
      (*values_)[path] = name;  // <true/>, <false/>, an empty <dict/> or <array/>
      return true;
    }
    if (name == "dict") {
      for (;;) {
        SkipSpaceAndComments();
        if (in_.TakeWord("</dict>")) return true;
        std::string key_tag, key;
        if (!OpenTag(&key_tag, &empty)) return false;
        if (key_tag != "key" || empty) return in_.Fail("<key> expected in a dictionary");
        if (!Text("key", &key) || !Element(Joined(path, key), depth + 1)) return false;
      }
    }
    if (name == "array") {
      for (int index = 0;; ++index) {
        SkipSpaceAndComments();
        if (in_.TakeWord("</array>")) return true;
        if (!Element(Joined(path, std::to_string(index)), depth + 1)) return false;
      }
    }
    static const char* const kScalars[] = {"string", "real", "integer", "date", "data"};
    for (const char* scalar : kScalars) {
      if (name != scalar) continue;
      std::string text;
      if (!Text(name, &text)) return false;
      (*values_)[path] = text;
      return true;
    }
    return in_.Fail("<" + name + "> is not a property-list element");
  }

  Scanner in_;
  Values* values_;
};

// YAML ----------------------------------------------------------------------------------------

// A scalar as written after "key:" or "- ": quoted, or plain up to a comment.
bool YamlScalar(const std::string& text, std::string* value, std::string* problem) {
  std::string rest = Trimmed(text);
  if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) {
    size_t comment = rest.find(" #");
    *value = Trimmed(rest.substr(0, comment));
    if (!value->empty() && (*value)[0] == '#') value->clear();
    return true;
  }
  Scanner in(rest);
  char quote = in.Take();
  if (quote == '"' && !in.QuotedString('"', true, value)) {
    *problem = in.problem().substr(in.problem().find(": ") + 2);  // without its "line 1"
    return false;
  }
  // Single quotes double themselves.
  while (quote == '\'') {
    if (in.AtEnd()) {
      *problem = "a string is not closed";
      return false;
    }
    char c = in.Take();
    if (c == '\'' && !in.TakeIf('\'')) break;
    *value += c;
  }
  in.SkipBlanks();
  if (!in.AtEnd() && in.Peek() != '#') {
    *problem = "more after a quoted value";
    return false;
  }
  return true;
}

}  // namespace

std::string NextLine(const std::string& text, size_t* position) {
  size_t end = text.find('\n', *position);
  if (end == std::string::npos) end = text.size();
  std::string line = text.substr(*position, end - *position);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  *position = end + 1;
  return line;
}

std::string Trimmed(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return std::string();
  return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

bool ParseIni(const std::string& text, Values* values, std::string* problem) {
  std::string section;
  int number = 0;
  for (size_t position = 0; position < text.size();) {
    std::string line = Trimmed(NextLine(text, &position));
    ++number;
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      if (line.back() != ']') {
        *problem = "line " + std::to_string(number) + ": a section header is not closed";
        return false;
      }
      section = Trimmed(line.substr(1, line.size() - 2));
      continue;
    }
    size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0) {
      *problem = "line " + std::to_string(number) + ": neither [section] nor key=value";
      return false;
    }
    (*values)[Joined(section, Trimmed(line.substr(0, equals)))] = Trimmed(line.substr(equals + 1));
  }
  return true;
}

bool ParseToml(const std::string& text, Values* values, std::string* problem) {
  return TomlReader(text, values).Read(problem);
}

bool ParseJson(const std::string& text, Values* values, std::string* problem) {
  return JsonReader(text, values).Read(problem);
}

bool ParsePlist(const std::string& text, Values* values, std::string* problem) {
  return PlistReader(text, values).Read(problem);
}

bool ParseYaml(const std::string& text, Values* values, std::string* problem) {
  struct Open {
    size_t indent;  // of the key that opened it
    std::string path;
    int items;     // "- " entries so far
    bool is_item;  // opened by "- ", not by a key
  };
  std::vector<Open> open;
  int number = 0;
  auto fail = [&](const std::string& what) {
    *problem = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  for (size_t position = 0; position < text.size();) {
    std::string line = NextLine(text, &position);
    ++number;
    size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) continue;
    std::string content = line.substr(indent);
    if (content[0] == '#' || Trimmed(content).empty()) continue;
    if (content[0] == '\t') return fail("a tab in the indentation");
    if (indent == 0 && (content.rfind("---", 0) == 0 || content.rfind("...", 0) == 0)) continue;
    if (content[0] == '&' || content[0] == '*' || content[0] == '!' || content[0] == '|' ||
        content[0] == '>') {
      return fail("anchors, tags and block scalars are not read");
    }
    // A list may stand at its key's own indentation.
    bool list_item = content == "-" || content.rfind("- ", 0) == 0;
    while (!open.empty() &&
           (open.back().indent > indent ||
            (open.back().indent == indent && (!list_item || open.back().is_item)))) {
      open.pop_back();
    }
    std::string parent = open.empty() ? std::string() : open.back().path;
    // A list item: a scalar, or the first key of a mapping that goes on below it.
    if (list_item) {
      if (open.empty()) return fail("a list at the top level");
      std::string item = Joined(parent, std::to_string(open.back().items++));
      size_t rest = content.find_first_not_of(' ', 1);
      if (rest == std::string::npos) {
        open.push_back(Open{indent, item, 0, true});
        continue;
      }
      content = content.substr(rest);
      if (content.find(": ") == std::string::npos && content.back() != ':') {
        std::string value;
        if (!YamlScalar(content, &value, problem)) return fail(*problem);
        (*values)[item] = value;
        continue;
      }
      open.push_back(Open{indent, item, 0, true});
      indent += rest;
      parent = item;
    }
    std::string key;
    size_t after;
    if (content[0] == '"' || content[0] == '\'') {
      size_t close = content.find(content[0], 1);
      if (close == std::string::npos) return fail("a key's quotes are not closed");
      key = content.substr(1, close - 1);
      after = close + 1;
    } else {
      after = content.find(": ");
      if (after == std::string::npos && content.back() == ':') after = content.size() - 1;
      if (after == std::string::npos) return fail("\"key: value\" expected");
      key = Trimmed(content.substr(0, after));
    }
    after = content.find_first_not_of(' ', after);
    if (after == std::string::npos || content[after] != ':') return fail("':' expected");
    std::string value;
    if (!YamlScalar(content.substr(after + 1), &value, problem)) return fail(*problem);
    std::string path = Joined(parent, key);
    if (value.empty()) {
      open.push_back(Open{indent, path, 0, false});
    } else {
      (*values)[path] = value;
    }
  }
  return true;
}

}  // namespace themes
