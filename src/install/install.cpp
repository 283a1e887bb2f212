// palload --install: for each terminal, the change a careful user would make by hand, and the
// same change every time. palload's own file, named for palload, holds the colours; one line
// added to the terminal's own configuration reads it; a second install rewrites the colours in
// that file and adds nothing. What was done is kept in a state file, so that --uninstall takes
// back exactly that and leaves each configuration byte for byte as it was.
#include "install/install.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "install/config_edit.h"
#include "install/install_targets.h"

namespace install {

namespace {

constexpr int kFailed = 1;
constexpr char kBackupSuffix[] = ".palload-backup";

std::string StatePath(const std::string& terminal) {
  return StateFolder() + "/" + terminal + ".installed";
}

// The bytes of `path`; `exists` false where there is no file. False, with why, where there is
// one that cannot be read.
bool ReadWhole(const std::string& path, std::string* bytes, bool* exists, std::string* problem) {
  bytes->clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *exists = false;
    if (errno == ENOENT) return true;
    *problem = "cannot read " + path + ": " + strerror(errno);
    return false;
  }
  *exists = true;
  char buffer[65536];
  for (;;) {
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      *problem = "cannot read " + path + ": " + strerror(errno);
      close(fd);
      return false;
    }
    if (count == 0) break;
    bytes->append(buffer, static_cast<size_t>(count));
  }
  close(fd);
  return true;
}

// The file a name leads to: a link's target, so that a linked configuration (a dotfiles
// manager's) is changed where it lives and the link stays.
bool Resolved(const std::string& path, std::string* target, std::string* problem) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
    *target = path;
    return true;
  }
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) {
    *problem = path + " is a link that leads nowhere (" + strerror(errno) + ")";
    return false;
  }
  *target = resolved;
  free(resolved);
  return true;
}

// Why `path` (an existing file, or where one will be made) cannot be written, or empty.
std::string Unwritable(const std::string& path) {
  std::string target, problem;
  if (!Resolved(path, &target, &problem)) return problem;
  struct stat info;
  if (stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return path + " is not a regular file";
    // A file that nobody may write stays as it is for root too, who could.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return path + " is read-only";
    if (access(target.c_str(), W_OK) != 0) return "cannot write " + path + ": " + strerror(errno);
  }
  return std::string();
}

// Every missing folder above `path` made, each recorded so that --uninstall takes it away.
bool MakeFolders(const std::string& path, std::vector<Record>* records, std::string* problem) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0755) == 0) {
      records->push_back(Record{"folder", {folder}});
    } else if (errno != EEXIST) {
      *problem = "cannot make the folder " + folder + ": " + strerror(errno);
      return false;
    }
  }
  return true;
}

// `bytes` put in place of `path` whole or not at all: written beside it, flushed to the disk,
// then renamed over it. A link is followed; a new file gets `mode`, an old one keeps its own.
bool WriteAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                     std::string* problem) {
  std::string target;
  if (!Resolved(path, &target, problem)) return false;
  struct stat info;
  if (stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;
  std::string folder = target.substr(0, target.rfind('/') + 1);
  std::string written = folder + ".palload-XXXXXX";
  std::vector<char> name(written.begin(), written.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    *problem = "cannot write beside " + path + ": " + strerror(errno);
    return false;
  }
  bool complete = fchmod(fd, mode) == 0;
  for (size_t at = 0; complete && at < bytes.size();) {
    ssize_t count = write(fd, bytes.data() + at, bytes.size() - at);
    if (count < 0 && errno == EINTR) continue;
    complete = count > 0;
    if (complete) at += static_cast<size_t>(count);
  }
  complete = complete && fsync(fd) == 0;
  int error = errno;
  complete = close(fd) == 0 && complete;
  if (complete && rename(name.data(), target.c_str()) == 0) {
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
    return true;
  }
  if (complete) error = errno;
  unlink(name.data());
  *problem = "cannot write " + path + ": " + strerror(error) + "; it is as it was";
  return false;
}

// What the state file says was done for `terminal`; empty where nothing was.
std::vector<Record> ReadState(const std::string& terminal) {
  std::string bytes, problem;
  bool exists = false;
  if (!ReadWhole(StatePath(terminal), &bytes, &exists, &problem)) return {};
  return ReadRecords(bytes);
}

struct Planned {
  const Change* change;
  std::string bytes;  // the file's bytes now
  bool exists;
  Addition addition;
};

// The terminal named, or the one palload runs in; false, having said why, where neither.
bool ChosenTerminal(const char* named, std::string* name, Said* said) {
  if (named != nullptr) {
    *name = named;
    return true;
  }
  *name = DetectTerminal();
  if (!name->empty()) return true;
  said->errors +=
      "palload: cannot tell which terminal this is; name it: palload --install "
      "TERMINAL FILE, TERMINAL one of: " +
      TerminalNames() + "\n";
  return false;
}

}  // namespace

bool IsTerminalName(const char* name) { return IsKnownTerminal(name); }
std::string TerminalList() { return TerminalNames(); }

int Install(const char* named, const themes::Theme& theme, bool six_bits,
            const std::function<int(const themes::Theme&)>& apply_now, Said* said) {
  std::string terminal;
  if (!ChosenTerminal(named, &terminal, said)) return kFailed;
  Target target;
  std::string problem;
  if (!PlanTarget(terminal, theme, six_bits, &target, &problem)) {
    said->errors += "palload: " + problem + "\n";
    return kFailed;
  }

  // Everything is looked at before anything is changed: one file that cannot be changed
  // safely leaves them all as they are.
  std::vector<Planned> planned;
  for (const Change& change : target.changes) {
    Planned plan{&change, std::string(), false, Addition()};
    std::string why = Unwritable(change.path);
    if (why.empty()) ReadWhole(change.path, &plan.bytes, &plan.exists, &why);
    // A file that reads palload's already is left as it is, whatever else it holds.
    if (why.empty() && change.check && !HasLine(plan.bytes, change.line)) {
      std::string found = change.check(plan.bytes, change.path);
      if (!found.empty()) why = change.path + " " + found;
    }
    if (why.empty()) {
      plan.addition = AddLine(plan.bytes, change.line, change.where, change.section);
      if (!plan.addition.ok) why = change.path + " " + plan.addition.problem;
    }
    if (!why.empty()) {
      said->errors += "palload: " + why + "; nothing was changed\n";
      return kFailed;
    }
    planned.push_back(plan);
  }
  // The keys, file by file, each set on what the one before left.
  struct KeyPlan {
    std::string path, before, after;
    bool exists = false;
    std::vector<std::pair<const KeyChange*, KeyEdit>> edits;
  };
  std::vector<KeyPlan> key_plans;
  for (const KeyChange& change : target.keys) {
    KeyPlan* plan = nullptr;
    for (KeyPlan& each : key_plans) plan = each.path == change.path ? &each : plan;
    if (plan == nullptr) {
      key_plans.push_back(KeyPlan());
      plan = &key_plans.back();
      plan->path = change.path;
      std::string why = Unwritable(change.path);
      if (why.empty()) ReadWhole(change.path, &plan->before, &plan->exists, &why);
      if (!why.empty()) {
        said->errors += "palload: " + why + "; nothing was changed\n";
        return kFailed;
      }
      plan->after = plan->before;
    }
    KeyEdit edit = SetKey(plan->after, change.section, change.key, change.value);
    plan->after = edit.bytes;
    plan->edits.emplace_back(&change, edit);
  }
  for (const OwnFile& own : target.own) {
    std::string why = Unwritable(own.path);
    if (!why.empty()) {
      said->errors += "palload: " + why + "; nothing was changed\n";
      return kFailed;
    }
  }

  std::vector<Record> records = ReadState(terminal);
  std::string report;
  auto fail = [&](const std::string& why) {
    // What was done so far stays recorded, so that --uninstall still takes it back.
    std::string ignored;
    MakeFolders(StatePath(terminal), &records, &ignored);
    WriteAtomically(StatePath(terminal), WriteRecords(records), 0644, &ignored);
    said->errors += "palload: " + why + "\n";
    if (!report.empty()) {
      said->errors += "palload: done before that:\n" + report +
                      "To take it back: palload --uninstall " + terminal + "\n";
    }
    return kFailed;
  };
  for (const OwnFile& own : target.own) {
    if (!MakeFolders(own.path, &records, &problem)) return fail(problem);
    if (!WriteAtomically(own.path, own.bytes, 0644, &problem)) return fail(problem);
    if (!HasRecord(records, "file", own.path)) records.push_back(Record{"file", {own.path}});
    report += "  wrote " + own.path + "\n";
  }
  for (const Planned& plan : planned) {
    const std::string& path = plan.change->path;
    if (plan.addition.already) {
      report += "  " + path + " reads it already\n";
      continue;
    }
    if (!MakeFolders(path, &records, &problem)) return fail(problem);
    std::string backup = path + kBackupSuffix;
    struct stat info;
    if (plan.exists && lstat(backup.c_str(), &info) != 0) {
      // Made once, before the first change: the file as the user had it.
      if (!WriteAtomically(backup, plan.bytes, 0600, &problem)) return fail(problem);
      records.push_back(Record{"backup", {backup}});
      report += "  kept a copy of " + path + " as " + backup + "\n";
    }
    if (!WriteAtomically(path, plan.addition.bytes, 0644, &problem)) return fail(problem);
    records.push_back(Record{"added", {path, plan.addition.inserted, plan.exists ? "" : "made"}});
    report += "  added to " + path + " the line: " + plan.change->line + "\n";
  }
  for (const KeyPlan& plan : key_plans) {
    if (plan.after == plan.before) {
      report += "  " + plan.path + " has these colours already\n";
      continue;
    }
    if (!MakeFolders(plan.path, &records, &problem)) return fail(problem);
    std::string backup = plan.path + kBackupSuffix;
    struct stat info;
    if (plan.exists && lstat(backup.c_str(), &info) != 0) {
      if (!WriteAtomically(backup, plan.before, 0600, &problem)) return fail(problem);
      records.push_back(Record{"backup", {backup}});
      report += "  kept a copy of " + plan.path + " as " + backup + "\n";
    }
    if (!WriteAtomically(plan.path, plan.after, 0644, &problem)) return fail(problem);
    if (!plan.exists && !HasRecord(records, "created", plan.path)) {
      records.push_back(Record{"created", {plan.path}});
    }
    std::string names;
    for (const auto& [change, edit] : plan.edits) {
      // The line as it was before palload's first change is the one to put back.
      bool recorded = false;
      for (const Record& record : records) {
        recorded =
            recorded ||
            (record.kind == "key" && record.fields.size() == 5 && record.fields[0] == plan.path &&
             record.fields[1] == change->section && record.fields[2] == change->key);
      }
      if (!recorded) {
        records.push_back(Record{
            "key",
            {plan.path, change->section, change->key, edit.had ? "had" : "", edit.old_line}});
      }
      if (!edit.made.empty()) records.push_back(Record{"made", {plan.path, edit.made}});
      names += (names.empty() ? "" : ", ") + change->key;
    }
    report += "  set in " + plan.path + ": " + names + "\n";
  }
  for (const Record& record : target.records) {
    if (!HasRecord(records, record.kind, record.fields.empty() ? "" : record.fields[0])) {
      records.push_back(record);
    }
  }
  if (target.settings && !target.settings(&records, &report, &problem)) return fail(problem);
  if (!MakeFolders(StatePath(terminal), &records, &problem) ||
      !WriteAtomically(StatePath(terminal), WriteRecords(records), 0644, &problem)) {
    return fail(problem);
  }
  if (target.console) {
    int applied = apply_now(theme);
    report += applied == 0 ? "  set the palette of this console now\n"
                           : "  could not set the palette of this console now\n";
  }
  for (const std::string& said : RunReloads(target)) report += "  " + said + "\n";

  said->out += "palload: installed the palette for " + terminal + ":\n" + report + target.after +
               "To take it back: palload --uninstall " + terminal + "\n";
  return 0;
}

int Uninstall(const char* named) {
  std::string terminal;
  if (named != nullptr) {
    terminal = named;
  } else {
    terminal = DetectTerminal();
    if (terminal.empty()) terminal = OnlyInstalled();
    if (terminal.empty()) {
      fprintf(stderr,
              "palload: cannot tell which terminal this is; name it: palload --uninstall "
              "TERMINAL, TERMINAL one of: %s\n",
              TerminalNames().c_str());
      return kFailed;
    }
  }
  std::vector<Record> records = ReadState(terminal);
  if (records.empty()) {
    printf("palload: nothing is installed for %s; nothing was changed\n", terminal.c_str());
    return 0;
  }

  // The lines taken out first, each file checked before any is changed.
  struct Restored {
    std::string path, bytes;
    bool made;
  };
  std::vector<Restored> restored;
  std::string report, problem;
  for (const Record& record : records) {
    if (record.kind != "added" || record.fields.size() < 3) continue;
    const std::string& path = record.fields[0];
    std::string bytes;
    bool exists = false;
    if (!ReadWhole(path, &bytes, &exists, &problem)) {
      fprintf(stderr, "palload: %s; nothing was changed\n", problem.c_str());
      return kFailed;
    }
    std::string without;
    if (!exists || !TakeOut(bytes, record.fields[1], &without)) {
      report += "  " + path + " no longer has palload's line; left as it is\n";
      continue;
    }
    std::string why = Unwritable(path);
    if (!why.empty()) {
      fprintf(stderr, "palload: %s; nothing was changed\n", why.c_str());
      return kFailed;
    }
    restored.push_back(Restored{path, without, record.fields[2] == "made"});
  }
  // The keys palload set, file by file: each line as it was, then a header it made.
  std::vector<Restored> keyed;
  for (const Record& record : records) {
    if (record.kind != "key" || record.fields.size() != 5) continue;
    bool seen = false;
    for (const Restored& file : keyed) seen = seen || file.path == record.fields[0];
    if (seen) continue;
    Restored file{record.fields[0], std::string(), HasRecord(records, "created", record.fields[0])};
    bool exists = false;
    std::string why = Unwritable(file.path);
    if (why.empty()) ReadWhole(file.path, &file.bytes, &exists, &why);
    if (!why.empty()) {
      fprintf(stderr, "palload: %s; nothing was changed\n", why.c_str());
      return kFailed;
    }
    for (auto each = records.rbegin(); each != records.rend(); ++each) {
      if (each->kind == "key" && each->fields.size() == 5 && each->fields[0] == file.path) {
        file.bytes = RestoreKey(file.bytes, each->fields[1], each->fields[2],
                                each->fields[3] == "had", each->fields[4]);
      }
    }
    for (const Record& made : records) {
      std::string without;
      if (made.kind == "made" && made.fields.size() == 2 && made.fields[0] == file.path &&
          TakeOut(file.bytes, made.fields[1], &without)) {
        file.bytes = without;
      }
    }
    keyed.push_back(file);
  }
  restored.insert(restored.end(), keyed.begin(), keyed.end());
  for (const std::string& said : UndoReloads(records)) report += "  " + said + "\n";
  for (const Restored& file : restored) {
    if (file.made && file.bytes.empty()) {
      if (unlink(file.path.c_str()) != 0) {
        fprintf(stderr, "palload: cannot remove %s: %s\n", file.path.c_str(), strerror(errno));
        return kFailed;
      }
      report += "  removed " + file.path + ", which palload had made\n";
    } else if (!WriteAtomically(file.path, file.bytes, 0644, &problem)) {
      fprintf(stderr, "palload: %s\n", problem.c_str());
      return kFailed;
    } else {
      report += "  put back " + file.path + " as it was\n";
    }
  }
  // Then palload's own files, the backups that now say no more than the files do, and the
  // folders palload made, the deepest first.
  std::vector<std::string> folders;
  for (auto record = records.rbegin(); record != records.rend(); ++record) {
    if (record->fields.empty()) continue;
    const std::string& path = record->fields[0];
    if (record->kind == "file") {
      if (unlink(path.c_str()) == 0) report += "  removed " + path + "\n";
    } else if (record->kind == "backup") {
      std::string original = path.substr(0, path.size() - strlen(kBackupSuffix));
      std::string kept, now;
      bool kept_exists = false, now_exists = false;
      if (ReadWhole(path, &kept, &kept_exists, &problem) &&
          ReadWhole(original, &now, &now_exists, &problem) && kept_exists && now_exists &&
          kept == now) {
        unlink(path.c_str());
      } else if (kept_exists) {
        report += "  kept " + path + ", the file as it was before palload's first change\n";
      }
    } else if (record->kind == "folder") {
      folders.push_back(path);
    } else if (record->kind == "note") {
      report += "  " + path + "\n";
    }
  }
  if (unlink(StatePath(terminal).c_str()) != 0 && errno != ENOENT) {
    fprintf(stderr, "palload: cannot remove %s: %s\n", StatePath(terminal).c_str(),
            strerror(errno));
    return kFailed;
  }
  rmdir(StateFolder().c_str());
  for (const std::string& folder : folders) rmdir(folder.c_str());  // only where it is empty
  printf("palload: took back the palette installed for %s:\n%s", terminal.c_str(), report.c_str());
  return fflush(stdout) == 0 ? 0 : kFailed;
}

}  // namespace install
