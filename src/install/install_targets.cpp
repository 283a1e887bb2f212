#include "install/install_targets.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/terminal/system/environment.h"
#include "platform/terminal/system/kept_keys.h"

namespace install {

namespace {

const char* const kTerminals[] = {
    "kitty",   "alacritty", "gnome-terminal", "tilix",  "xfce4-terminal",
    "konsole", "xterm",     "urxvt",          "st",     "foot",
    "ghostty", "wezterm",   "tmux",           "screen", "console"};

std::string Environment(const char* name) {
  const char* value = getenv(name);
  return value != nullptr ? value : "";
}

std::string Home() { return Environment("HOME"); }

// $XDG_CONFIG_HOME, as the terminals themselves take it: only an absolute path counts.
std::string ConfigHome() {
  std::string config = Environment("XDG_CONFIG_HOME");
  return !config.empty() && config[0] == '/' ? config : Home() + "/.config";
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// `argv` run with `input` on its standard input, its output kept in `output` where given and
// its errors with it where `quiet` is not set, else dropped: nothing it says reaches the tty,
// which paledit's full screen holds. The exit status, or -1 where it did not run.
int Run(const std::vector<std::string>& argv, const std::string& input, std::string* output,
        bool quiet) {
  int to_child[2], from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0) return -1;
  if (pipe2(from_child, O_CLOEXEC) != 0) {
    close(to_child[0]);
    close(to_child[1]);
    return -1;
  }
  pid_t child = fork();
  if (child == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    int errors = quiet ? open("/dev/null", O_WRONLY) : from_child[1];
    if (errors >= 0) dup2(errors, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  if (child < 0) {
    close(to_child[1]);
    close(from_child[0]);
    return -1;
  }
  // Small inputs only (X resources): the pipe holds them whole. A command that ends without
  // reading them (or was not found) raises no SIGPIPE, which paledit takes as a request to end.
  if (!input.empty()) {
    struct sigaction ignore = {}, previous;
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    ssize_t ignored = write(to_child[1], input.data(), input.size());
    (void)ignored;
    sigaction(SIGPIPE, &previous, nullptr);
  }
  close(to_child[1]);
  char buffer[4096];
  // A signal the caller handles (paledit's window size, say) does not cut the command short.
  for (ssize_t count; (count = read(from_child[0], buffer, sizeof buffer)) != 0;) {
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) break;
    if (output != nullptr) output->append(buffer, static_cast<size_t>(count));
  }
  close(from_child[0]);
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  if (waited != child) return -1;
  if (!WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

// The version a program prints first as major.minor ("alacritty 0.11.0", "foot version:
// 1.13.1"), as 100 * major + minor; -1 where it does not run or says none.
int VersionOf(const std::string& program) {
  std::string said;
  if (Run({program, "--version"}, "", &said, true) != 0) return -1;
  for (size_t at = 0; at < said.size(); ++at) {
    int major = 0, minor = 0;
    if (isdigit(static_cast<unsigned char>(said[at])) &&
        sscanf(said.c_str() + at, "%d.%d", &major, &minor) == 2) {
      return 100 * major + minor;
    }
  }
  return -1;
}

// The path in single quotes, for a shell.
std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A path written in a configuration's double quotes, where it can be: none of the characters
// that quoting would have to change.
bool Quotable(const std::string& path, std::string* problem) {
  if (path.find_first_of("\"\\\n") == std::string::npos) return true;
  *problem = "the path " + path + " holds a quote, a backslash or a newline";
  return false;
}

// palload itself, as the shell's start-up file runs it: where it is now, so that it is found
// without a PATH that holds it. From paledit's Alt-I, the palload installed beside paledit.
std::string PalloadPath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "palload";
  std::string program(path, static_cast<size_t>(length));
  std::string folder = program.substr(0, program.rfind('/') + 1);
  if (program.substr(folder.size()) == "palload") return program;
  return access((folder + "palload").c_str(), X_OK) == 0 ? folder + "palload" : "palload";
}

std::string OwnPalette(const std::string& terminal) {
  return ConfigHome() + "/palload/" + terminal + "-palette";
}

// The theme as palload reads it back: a palette file as such (applied as paledit leaves it),
// any other in kitty's lines, which keep eight bits and the text colours.
OwnFile PaletteCopy(const std::string& terminal, const themes::Theme& theme, bool six_bits) {
  // One name whatever the theme, so that the line that names it stays the same.
  return OwnFile{
      OwnPalette(terminal),
      themes::Write(six_bits ? themes::Format::kPal : themes::Format::kKitty, theme, "palload")};
}

// The shell's start-up file: zsh's own for zsh, bash's for every other shell.
std::string ShellStartup() {
  std::string shell = Environment("SHELL");
  std::string name = shell.substr(shell.rfind('/') + 1);
  if (name == "zsh") {
    std::string zdot = Environment("ZDOTDIR");
    return (zdot.empty() ? Home() : zdot) + "/.zshrc";
  }
  return Home() + "/.bashrc";
}

// A shell's file as it is parsed by that shell: one that does not parse has a line open
// (a quote, a here-document) that the new line would fall into.
std::string ShellProblem(const std::string& bytes, const std::string& path) {
  std::string continued = ContinuedLastLine(bytes);
  if (!continued.empty()) return continued;
  if (bytes.empty()) return std::string();
  std::string shell =
      path.size() >= 6 && path.compare(path.size() - 6, 6, ".zshrc") == 0 ? "zsh" : "bash";
  int parsed = Run({shell, "-n", path}, "", nullptr, true);
  if (parsed > 0) return "does not parse as " + shell + " reads it (" + shell + " -n " + path + ")";
  return std::string();
}

// The line of the shell's start-up file that applies the palette in `terminal` alone.
void ShellLine(const std::string& terminal, const std::string& test, const themes::Theme& theme,
               bool six_bits, Target* target) {
  OwnFile copy = PaletteCopy(terminal, theme, six_bits);
  Change change;
  change.path = ShellStartup();
  change.line = "if " + test + "; then " + ShellQuoted(PalloadPath()) + " " +
                ShellQuoted(copy.path) + "; fi  # palload --install " + terminal;
  change.check = ShellProblem;
  target->own.push_back(copy);
  target->changes.push_back(change);
  target->after = "Each new shell in " + terminal + " sets the palette as it starts.\n";
}

// X resources of the terminal's own class: color0 .. color15 and the text colours, none of
// them loose, where every X program would read them.
std::string ClassResources(const themes::Theme& theme, const std::string& class_name) {
  std::string exported = themes::Write(themes::Format::kXresources, theme, "palload");
  std::string out;
  for (size_t start = 0; start < exported.size();) {
    size_t end = exported.find('\n', start);
    if (end == std::string::npos) end = exported.size();
    std::string line = exported.substr(start, end - start);
    start = end + 1;
    if (line.rfind("*", 0) == 0) line = class_name + line;
    if (line.rfind("!", 0) == 0 || line.rfind(class_name + "*", 0) == 0) out += line + "\n";
  }
  return out;
}

void XResources(const std::string& terminal, const std::string& class_name,
                const themes::Theme& theme, Target* target) {
  OwnFile own{ConfigHome() + "/palload/" + terminal + ".Xresources",
              ClassResources(theme, class_name)};
  Change change;
  change.path = Home() + "/.Xresources";
  change.line = "#include \"" + own.path + "\"";
  change.check = [](const std::string& bytes, const std::string&) {
    return ContinuedLastLine(bytes);
  };
  target->own.push_back(own);
  target->changes.push_back(change);
  target->records.push_back(Record{"xrdb", {own.path}});
  if (!Environment("DISPLAY").empty()) {
    target->reloads.push_back(Reload{{"xrdb", "-merge", own.path},
                                     "loaded them into the X server (xrdb -merge)",
                                     "could not load them with xrdb -merge; new windows show "
                                     "them from the next login"});
  }
  target->after = "New " + terminal + " windows show the palette";
  target->after += Environment("DISPLAY").empty() ? " from the next login.\n" : ".\n";
}

bool Kitty(const themes::Theme& theme, Target* target, std::string* problem) {
  std::string folder = Environment("KITTY_CONFIG_DIRECTORY");
  if (folder.empty()) folder = ConfigHome() + "/kitty";
  OwnFile own{folder + "/palload.conf", themes::Write(themes::Format::kKitty, theme, "palload")};
  Change change;
  change.path = folder + "/kitty.conf";
  change.line = "include palload.conf";
  target->own.push_back(own);
  target->changes.push_back(change);
  (void)problem;
  // kitty's remote control, where it is on, recolours the windows open now as well.
  if (!Environment("KITTY_WINDOW_ID").empty()) {
    target->reloads.push_back(
        Reload{{"kitty", "@", "set-colors", "--all", "--configured", own.path},
               "set them in kitty's open windows too (remote control)",
               "windows open now keep their colours until kitty reloads its "
               "configuration (ctrl+shift+F5); remote control is off"});
  }
  target->after = "New kitty windows show the palette.\n";
  return true;
}

bool Alacritty(const themes::Theme& theme, Target* target, std::string* problem) {
  // Up to 0.12 alacritty reads YAML, from 0.13 TOML; one not here to ask is taken by the
  // configuration the user has.
  int version = VersionOf("alacritty");
  std::string config = ConfigHome();
  bool toml = version >= 13;
  if (version < 0) toml = !Exists(config + "/alacritty/alacritty.yml");
  const char* extension = toml ? ".toml" : ".yml";
  std::vector<std::string> candidates = {
      config + "/alacritty/alacritty" + std::string(extension),
      config + "/alacritty" + std::string(extension),
      Home() + "/.config/alacritty/alacritty" + std::string(extension),
      Home() + "/.alacritty" + std::string(extension)};
  std::string path = candidates[0];
  for (const std::string& candidate : candidates) {
    if (Exists(candidate)) {
      path = candidate;
      break;
    }
  }
  OwnFile own{config + "/alacritty/palload" + std::string(extension),
              themes::Write(toml ? themes::Format::kAlacritty : themes::Format::kAlacrittyYaml,
                            theme, "palload")};
  if (!Quotable(own.path, problem)) return false;
  Change change;
  change.path = path;
  if (!toml) {
    change.line = "import: [\"" + own.path + "\"]";
    change.check = [](const std::string& bytes, const std::string&) {
      return YamlImportProblem(bytes);
    };
  } else {
    change.line = "import = [\"" + own.path + "\"]";
    // From 0.14 the import list belongs in [general].
    std::string section = version >= 14 ? "general" : "";
    change.where = version >= 14 ? Placement::kInSection : Placement::kTop;
    change.section = section;
    change.check = [section](const std::string& bytes, const std::string&) {
      return TomlImportProblem(bytes, section);
    };
  }
  target->own.push_back(own);
  target->changes.push_back(change);
  target->after =
      "New alacritty windows show the palette, and open ones as alacritty rereads its "
      "configuration; colours set in " +
      path + " itself come after the import and win.\n";
  return true;
}

// foot's sections as the installed foot reads them: [cursor] and [colors] up to 1.22,
// [colors-dark] from 1.27; both where foot cannot say or is between.
std::string FootSections(const std::string& written, int version) {
  if (version < 0 || (version > 122 && version < 127)) return written;
  std::string out, section;
  for (size_t start = 0; start < written.size();) {
    size_t end = written.find('\n', start);
    if (end == std::string::npos) end = written.size();
    std::string line = written.substr(start, end - start + 1);
    start = end + 1;
    if (line.rfind("[", 0) == 0) section = line.substr(1, line.find(']') - 1);
    bool dark = section == "colors-dark";
    if (section.empty() || (version >= 127) == dark) out += line;
  }
  // The blank line before a dropped section would be left at the end.
  while (out.size() >= 2 && out.compare(out.size() - 2, 2, "\n\n") == 0) out.pop_back();
  return out;
}

bool Foot(const themes::Theme& theme, Target* target, std::string* problem) {
  std::string folder = ConfigHome() + "/foot";
  OwnFile own{
      folder + "/palload.ini",
      FootSections(themes::Write(themes::Format::kFoot, theme, "palload"), VersionOf("foot"))};
  if (!Quotable(own.path, problem)) return false;
  Change change;
  change.path = folder + "/foot.ini";
  change.line = "include=" + own.path;
  // Among the keys of [main], which are those before any section.
  change.where = Placement::kTop;
  change.section = "main";
  target->own.push_back(own);
  target->changes.push_back(change);
  target->after = "New foot windows show the palette.\n";
  return true;
}

bool Ghostty(const themes::Theme& theme, Target* target, std::string* problem) {
  std::string folder = ConfigHome() + "/ghostty";
  OwnFile own{folder + "/palload", themes::Write(themes::Format::kGhostty, theme, "palload")};
  if (!Quotable(own.path, problem)) return false;
  Change change;
  change.path = folder + "/config";
  // Read after the file that names it, so its colours win.
  change.line = "config-file = \"" + own.path + "\"";
  target->own.push_back(own);
  target->changes.push_back(change);
  target->after = "New ghostty windows show the palette.\n";
  return true;
}

void Console(const themes::Theme& theme, Target* target) {
  OwnFile own{ConfigHome() + "/palload/console.vtrgb",
              themes::Write(themes::Format::kSetvtrgb, theme, "palload")};
  std::string cmdline = themes::Write(themes::Format::kLinuxCmdline, theme, "palload");
  while (!cmdline.empty() && cmdline.back() == '\n') cmdline.pop_back();
  target->own.push_back(own);
  target->console = true;
  target->after =
      "The console's colours at boot take root, in one of two ways:\n"
      "- the kernel's arguments (palload --export linux-cmdline FILE prints them): add to\n"
      "  GRUB_CMDLINE_LINUX in /etc/default/grub, then run sudo update-grub:\n"
      "    " +
      cmdline +
      "\n"
      "- or setvtrgb (Debian's package kbd) at every boot, from a unit of systemd:\n"
      "    sudo install -D -m 644 " +
      ShellQuoted(own.path) +
      " /etc/palload/console.vtrgb\n"
      "    sudo tee /etc/systemd/system/palload-console.service <<'END'\n"
      "    [Service]\n"
      "    Type=oneshot\n"
      "    ExecStart=/usr/bin/setvtrgb /etc/palload/console.vtrgb\n"
      "    [Install]\n"
      "    WantedBy=multi-user.target\n"
      "    END\n"
      "    sudo systemctl enable palload-console.service\n";
  target->records.push_back(Record{
      "note",
      {"the console's boot settings, if you made them, stay: take the vt.default_ lines out of "
       "/etc/default/grub (then sudo update-grub), or sudo systemctl disable "
       "palload-console.service"}});
}

bool ReadSmallFile(const std::string& path, std::string* bytes) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[4096];
  for (size_t count; (count = fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes->append(buffer, count);
  fclose(file);
  return true;
}

// A dconf value as dconf prints it, without its newline; empty where it is not set.
std::string DconfRead(const std::string& key) {
  std::string value;
  if (Run({"dconf", "read", key}, "", &value, true) != 0) return std::string();
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

bool DconfWrite(const std::string& key, const std::string& value, std::string* problem) {
  std::string said;
  if (Run({"dconf", "write", key, value}, "", &said, false) == 0) return true;
  said = said.substr(0, said.find('\n'));
  *problem = "dconf could not write " + key + (said.empty() ? "" : ": " + said) +
             " (is there a session bus?)";
  return false;
}

// The strings of a dconf list: ['a', 'b'].
std::vector<std::string> DconfStrings(const std::string& list) {
  std::vector<std::string> strings;
  for (size_t open = list.find('\''); open != std::string::npos;) {
    size_t close = list.find('\'', open + 1);
    if (close == std::string::npos) break;
    strings.push_back(list.substr(open + 1, close - open - 1));
    open = list.find('\'', close + 1);
  }
  return strings;
}

// The keys and values of gnome-terminal's export, which knows them: its set_key lines.
std::vector<std::pair<std::string, std::string>> ProfileKeys(const themes::Theme& theme) {
  std::string script = themes::Write(themes::Format::kGnomeTerminal, theme, "palload");
  std::vector<std::pair<std::string, std::string>> keys;
  for (size_t start = 0; start < script.size();) {
    size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    std::string line = script.substr(start, end - start);
    start = end + 1;
    if (line.rfind("set_key ", 0) != 0) continue;
    size_t space = line.find(' ', 8);
    if (space == std::string::npos || line.size() < space + 3) continue;
    // The value is in double quotes, holding nothing that a shell would change.
    keys.emplace_back(line.substr(8, space - 8), line.substr(space + 2, line.size() - space - 3));
  }
  return keys;
}

// A profile called palload in a dconf list of profiles, made the default: gnome-terminal's
// and Tilix's. Updated where it is there already, never made twice; the list and the default
// as they were kept in the records, to be put back.
void DconfProfile(const std::string& base, const std::string& id_prefix,
                  const std::string& first_default, const std::vector<std::string>& skipped,
                  const themes::Theme& theme, const std::string& terminal, Target* target) {
  std::vector<std::pair<std::string, std::string>> keys;
  for (const auto& key : ProfileKeys(theme)) {
    bool skip = false;
    for (const std::string& each : skipped) skip = skip || each == key.first;
    if (!skip) keys.push_back(key);
  }
  target->settings = [base, id_prefix, first_default, keys, terminal](
                         std::vector<Record>* records, std::string* report, std::string* problem) {
    if (Run({"dconf", "help"}, "", nullptr, true) < 0) {
      *problem = "dconf is not installed (Debian's package dconf-cli); nothing was set in " +
                 terminal + "'s profiles";
      return false;
    }
    std::string list = DconfRead(base + "/list");
    std::string id;
    for (const std::string& each : DconfStrings(list)) {
      if (DconfRead(base + "/" + id_prefix + each + "/visible-name") == "'palload'") id = each;
    }
    bool made = id.empty();
    if (made) {
      std::string uuid;
      ReadSmallFile("/proc/sys/kernel/random/uuid", &uuid);
      while (!uuid.empty() && uuid.back() == '\n') uuid.pop_back();
      if (uuid.empty()) {
        *problem = "cannot make a profile's id";
        return false;
      }
      id = uuid;
    }
    // What the list and the default were before palload's first change.
    for (const char* key : {"/list", "/default"}) {
      if (HasRecord(*records, "dconf", base + key)) continue;
      std::string old = DconfRead(base + key);
      // With the profile's id, and the list that an unset one stands for.
      records->push_back(Record{
          "dconf",
          {base + key, old, old.empty() ? "unset" : "set", id, "['" + first_default + "']"}});
    }
    const std::string profile = base + "/" + id_prefix + id + "/";
    if (!HasRecord(*records, "dconf-profile", profile)) {
      records->push_back(Record{"dconf-profile", {profile}});
    }
    for (const auto& [key, value] : keys) {
      if (!DconfWrite(profile + key, value, problem)) return false;
    }
    if (made) {
      std::vector<std::string> ids = DconfStrings(list);
      // A list never written holds only the default profile, which must stay.
      if (ids.empty()) ids.push_back(first_default);
      ids.push_back(id);
      std::string written = "[";
      for (size_t i = 0; i < ids.size(); ++i) written += (i ? ", '" : "'") + ids[i] + "'";
      if (!DconfWrite(base + "/list", written + "]", problem)) return false;
    }
    if (!DconfWrite(base + "/default", "'" + id + "'", problem)) return false;
    *report += std::string("  ") + (made ? "made" : "updated") + " the profile palload (" +
               profile + ") and made it the default\n";
    return true;
  };
  target->after = "New " + terminal + " windows open with the profile palload.\n";
}

// The keys of a theme's export that sit under its `section` header, as key and value.
std::vector<std::pair<std::string, std::string>> ExportedKeys(const std::string& written,
                                                              const std::string& section) {
  std::vector<std::pair<std::string, std::string>> keys;
  bool in = false;
  for (size_t start = 0; start < written.size();) {
    size_t end = written.find('\n', start);
    if (end == std::string::npos) end = written.size();
    std::string line = written.substr(start, end - start);
    start = end + 1;
    if (line.rfind("[", 0) == 0) in = line == "[" + section + "]";
    size_t equals = line.find('=');
    if (in && equals != std::string::npos && line[0] != '#') {
      keys.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
  }
  return keys;
}

// xfce4-terminal's colours are keys of its own settings, read again as they change: those of
// its colour scheme, set in [Configuration] of terminalrc.
void Xfce4Terminal(const themes::Theme& theme, Target* target) {
  std::string path = ConfigHome() + "/xfce4/terminal/terminalrc";
  for (const auto& [key, value] :
       ExportedKeys(themes::Write(themes::Format::kXfce4Terminal, theme, "palload"), "Scheme")) {
    if (key.rfind("Name", 0) == 0) continue;
    target->keys.push_back(KeyChange{path, "Configuration", key, value});
  }
  target->after = "xfce4-terminal shows the palette in its windows, new and open.\n";
}

// Konsole: a colour scheme of palload's own, named by the default profile's ColorScheme=;
// where there is no default profile, one of palload's own made the default.
bool Konsole(const themes::Theme& theme, Target* target, std::string* problem) {
  std::string data = Environment("XDG_DATA_HOME");
  if (data.empty() || data[0] != '/') data = Home() + "/.local/share";
  const std::string folder = data + "/konsole";
  target->own.push_back(OwnFile{folder + "/palload.colorscheme",
                                themes::Write(themes::Format::kKonsole, theme, "palload")});
  const std::string konsolerc = ConfigHome() + "/konsolerc";
  std::string bytes, profile;
  if (ReadSmallFile(konsolerc, &bytes)) {
    for (const auto& [key, value] : ExportedKeys(bytes + "\n", "Desktop Entry")) {
      if (key == "DefaultProfile") profile = value;
    }
  }
  if (profile.find('/') != std::string::npos || profile == "." || profile == "..") {
    *problem = konsolerc + " names a default profile, " + profile + ", outside Konsole's folder";
    return false;
  }
  if (profile.empty() || profile == "palload.profile") {
    target->own.push_back(OwnFile{folder + "/palload.profile",
                                  "[Appearance]\nColorScheme=palload\n\n[General]\n"
                                  "Name=palload\nParent=FALLBACK/\n"});
    target->keys.push_back(
        KeyChange{konsolerc, "Desktop Entry", "DefaultProfile", "palload.profile"});
  } else if (Exists(folder + "/" + profile)) {
    target->keys.push_back(
        KeyChange{folder + "/" + profile, "Appearance", "ColorScheme", "palload"});
  } else {
    // A profile of the system's: the user's own copy of it, which Konsole takes first, names
    // the scheme; --uninstall removes the copy, and the system's is the default again.
    std::string system;
    for (const char* shared : {"/usr/local/share/konsole/", "/usr/share/konsole/"}) {
      if (system.empty()) ReadSmallFile(shared + profile, &system);
    }
    if (system.empty()) {
      *problem = konsolerc + " names the default profile " + profile +
                 ", which is in no folder of Konsole's";
      return false;
    }
    target->own.push_back(OwnFile{folder + "/" + profile,
                                  SetKey(system, "Appearance", "ColorScheme", "palload").bytes});
  }
  target->after = "New Konsole windows show the palette.\n";
  return true;
}

// tmux keeps a palette for its panes, pane-colours (from 3.3): set in a file of palload's
// own that tmux's configuration sources, and in the server running now.
bool Tmux(const themes::Theme& theme, Target* target, std::string* problem) {
  int version = VersionOf("tmux");
  if (version >= 0 && version < 303) return false;  // the shell's line instead
  std::string own_path = ConfigHome() + "/palload/tmux.conf";
  if (!Quotable(own_path, problem)) return false;
  std::string own = "# The 16 colours palload installed for tmux's panes.\n";
  for (int slot = 0; slot < 16; ++slot) {
    char line[64];
    snprintf(line, sizeof line, "set -g pane-colours[%d] \"#%02x%02x%02x\"\n", slot,
             theme.slots[slot].red, theme.slots[slot].green, theme.slots[slot].blue);
    own += line;
  }
  // The theme's own text and background, as the panes' default style.
  std::string style;
  auto hex = [](const themes::Rgb8& color) {
    char text[8];
    snprintf(text, sizeof text, "#%02x%02x%02x", color.red, color.green, color.blue);
    return std::string(text);
  };
  if (theme.has_foreground) style += "fg=" + hex(theme.foreground);
  if (theme.has_background) style += (style.empty() ? "bg=" : ",bg=") + hex(theme.background);
  if (!style.empty()) own += "set -g window-style \"" + style + "\"\n";
  target->own.push_back(OwnFile{own_path, own});
  Change change;
  // tmux reads ~/.tmux.conf, or its folder under XDG_CONFIG_HOME where that one is missing.
  change.path = Home() + "/.tmux.conf";
  if (!Exists(change.path) && Exists(ConfigHome() + "/tmux/tmux.conf")) {
    change.path = ConfigHome() + "/tmux/tmux.conf";
  }
  change.line = "source-file \"" + own_path + "\"";
  change.check = [](const std::string& bytes, const std::string&) {
    return ContinuedLastLine(bytes);
  };
  target->changes.push_back(change);
  if (!Environment("TMUX").empty()) {
    target->reloads.push_back(Reload{{"tmux", "source-file", own_path},
                                     "set them in the tmux server running now",
                                     "could not set them in the tmux server running now"});
    target->records.push_back(Record{"tmux", {own_path}});
  }
  target->after = "New tmux panes show the palette.\n";
  return true;
}

// The X resource names a file of them sets.
std::vector<std::string> ResourceNames(const std::string& bytes) {
  std::vector<std::string> names;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    start = end + 1;
    size_t colon = line.find(':');
    if (line.empty() || line[0] == '!' || line[0] == '#' || colon == std::string::npos) continue;
    names.push_back(line.substr(0, colon));
  }
  return names;
}

}  // namespace

bool IsKnownTerminal(const char* name) {
  for (const char* terminal : kTerminals) {
    if (strcmp(name, terminal) == 0) return true;
  }
  return false;
}

std::string TerminalNames() {
  std::string names;
  const int count = static_cast<int>(sizeof kTerminals / sizeof kTerminals[0]);
  for (int i = 0; i < count; ++i) {
    names += (i == 0 ? "" : i == count - 1 ? " or " : ", ") + std::string(kTerminals[i]);
  }
  return names;
}

std::string DetectTerminal() {
  // A multiplexer keeps a palette of its own for each pane, and its panes outlive the window.
  if (term::FindMultiplexer() == term::Multiplexer::kTmux) return "tmux";
  if (term::FindMultiplexer() == term::Multiplexer::kScreen) return "screen";
  // The program holding the terminal's other side says it best: a variable may have been
  // inherited from another terminal that started this one.
  char program[64];
  if (term::FindTerminalProgram(program, sizeof program)) {
    const struct {
      const char* program;
      const char* terminal;
    } kPrograms[] = {{"kitty", "kitty"},
                     {"alacritty", "alacritty"},
                     {"xterm", "xterm"},
                     {"urxvt", "urxvt"},
                     {"rxvt-unicode", "urxvt"},
                     {"urxvtd", "urxvt"},
                     {"st", "st"},
                     {"stterm", "st"},
                     {"foot", "foot"},
                     {"ghostty", "ghostty"},
                     {"gnome-terminal-", "gnome-terminal"},
                     {"tilix", "tilix"},
                     {"konsole", "konsole"},
                     {"xfce4-terminal", "xfce4-terminal"},
                     {"wezterm-gui", "wezterm"}};
    for (const auto& known : kPrograms) {
      if (strcmp(program, known.program) == 0) return known.terminal;
    }
  }
  if (!Environment("KITTY_WINDOW_ID").empty()) return "kitty";
  if (!Environment("TILIX_ID").empty()) return "tilix";
  if (!Environment("KONSOLE_VERSION").empty()) return "konsole";
  if (!Environment("GNOME_TERMINAL_SCREEN").empty()) return "gnome-terminal";
  if (!Environment("ALACRITTY_WINDOW_ID").empty() || !Environment("ALACRITTY_SOCKET").empty() ||
      !Environment("ALACRITTY_LOG").empty()) {
    return "alacritty";
  }
  if (!Environment("WEZTERM_PANE").empty() || Environment("TERM_PROGRAM") == "WezTerm") {
    return "wezterm";
  }
  if (!Environment("GHOSTTY_RESOURCES_DIR").empty() || Environment("TERM") == "xterm-ghostty") {
    return "ghostty";
  }
  std::string term = Environment("TERM");
  if (term == "linux") return "console";
  if (term == "foot" || term.rfind("foot-", 0) == 0) return "foot";
  if (term == "st" || term.rfind("st-", 0) == 0) return "st";
  if (term.rfind("rxvt-unicode", 0) == 0) return "urxvt";
  if (term == "xterm-kitty") return "kitty";
  if (term == "alacritty") return "alacritty";
  if (!Environment("XTERM_VERSION").empty()) return "xterm";
  return std::string();
}

std::string StateFolder() {
  std::string state = Environment("XDG_STATE_HOME");
  if (state.empty() || state[0] != '/') state = Home() + "/.local/state";
  return state + "/palload";
}

std::string OnlyInstalled() {
  DIR* folder = opendir(StateFolder().c_str());
  if (folder == nullptr) return std::string();
  std::string only;
  int count = 0;
  const std::string suffix = ".installed";
  while (dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      only = name.substr(0, name.size() - suffix.size());
      ++count;
    }
  }
  closedir(folder);
  return count == 1 ? only : std::string();
}

bool PlanTarget(const std::string& terminal, const themes::Theme& theme, bool six_bits,
                Target* target, std::string* problem) {
  if (Home().empty() || Home()[0] != '/') {
    *problem = "HOME is not set to a folder, where the terminals keep their configuration";
    return false;
  }
  if (terminal == "kitty") return Kitty(theme, target, problem);
  if (terminal == "alacritty") return Alacritty(theme, target, problem);
  if (terminal == "foot") return Foot(theme, target, problem);
  if (terminal == "ghostty") return Ghostty(theme, target, problem);
  if (terminal == "xterm" || terminal == "urxvt") {
    if (!Quotable(ConfigHome(), problem)) return false;
    XResources(terminal, terminal == "xterm" ? "XTerm" : "URxvt", theme, target);
    return true;
  }
  // Terminals without a configuration that holds colours: the shell's start-up file applies
  // the palette in each new shell of that terminal alone.
  if (terminal == "st") {
    ShellLine(terminal, "[ \"${TERM%%-*}\" = st ]", theme, six_bits, target);
    return true;
  }
  if (terminal == "wezterm") {
    ShellLine(terminal, "[ \"$TERM_PROGRAM\" = WezTerm ]", theme, six_bits, target);
    return true;
  }
  if (terminal == "tmux" && Tmux(theme, target, problem)) return true;
  if (!problem->empty()) return false;
  if (terminal == "tmux") {
    ShellLine(terminal, "[ -n \"$TMUX\" ]", theme, six_bits, target);
    return true;
  }
  if (terminal == "screen") {
    ShellLine(terminal, "[ -n \"$STY\" ]", theme, six_bits, target);
    return true;
  }
  if (terminal == "console") {
    Console(theme, target);
    return true;
  }
  if (terminal == "xfce4-terminal") {
    Xfce4Terminal(theme, target);
    return true;
  }
  if (terminal == "konsole") return Konsole(theme, target, problem);
  if (terminal == "gnome-terminal") {
    // gnome-terminal's profiles are each under a colon and the id, Tilix's under the id.
    DconfProfile("/org/gnome/terminal/legacy/profiles:", ":",
                 "b1dcc9dd-5262-4d8d-a863-c897e6d979b9", {}, theme, terminal, target);
    return true;
  }
  if (terminal == "tilix") {
    DconfProfile("/com/gexperts/Tilix/profiles", "", "2b7c4080-0ddd-46c5-8f23-563fd3ba789d",
                 {"bold-color-same-as-fg"}, theme, terminal, target);
    return true;
  }
  *problem = "no terminal called \"" + terminal + "\"; palload installs for " + TerminalNames();
  return false;
}

std::vector<std::string> RunReloads(const Target& target) {
  std::vector<std::string> said;
  for (const Reload& reload : target.reloads) {
    said.push_back(Run(reload.argv, "", nullptr, true) == 0 ? reload.done : reload.failed);
  }
  return said;
}

std::vector<std::string> UndoReloads(const std::vector<Record>& records) {
  std::vector<std::string> said;
  // The profile palload made goes, then the list and the default are as they were.
  for (const Record& record : records) {
    if (record.kind == "dconf-profile" && !record.fields.empty()) {
      Run({"dconf", "reset", "-f", record.fields[0]}, "", nullptr, true);
      said.push_back("removed the profile palload (" + record.fields[0] +
                     ") and put back the default profile");
    }
  }
  for (const Record& record : records) {
    if (record.kind != "dconf" || record.fields.size() < 5) continue;
    const std::string& key = record.fields[0];
    const std::string& id = record.fields[3];
    std::string now = DconfRead(key);
    bool put_back = true;
    if (key.size() >= 5 && key.compare(key.size() - 5, 5, "/list") == 0) {
      // Profiles the user made since stay: only palload's leaves the list, which is then
      // written as it was where it is the same again.
      std::vector<std::string> left;
      for (const std::string& each : DconfStrings(now)) {
        if (each != id) left.push_back(each);
      }
      std::vector<std::string> was =
          DconfStrings(record.fields[2] == "set" ? record.fields[1] : record.fields[4]);
      if (left != was) {
        put_back = false;
        std::string written = "[";
        for (size_t i = 0; i < left.size(); ++i) written += (i ? ", '" : "'") + left[i] + "'";
        Run({"dconf", "write", key, written + "]"}, "", nullptr, true);
      }
    } else if (now != "'" + id + "'") {
      put_back = false;  // the user chose another default since
    }
    if (!put_back) continue;
    if (record.fields[2] == "set") {
      Run({"dconf", "write", key, record.fields[1]}, "", nullptr, true);
    } else {
      Run({"dconf", "reset", key}, "", nullptr, true);
    }
  }
  // The server running now forgets the colours palload gave it.
  for (const Record& record : records) {
    if (record.kind == "tmux" && !Environment("TMUX").empty() &&
        Run({"tmux", "set", "-gu", "pane-colours"}, "", nullptr, true) == 0 &&
        Run({"tmux", "set", "-gu", "window-style"}, "", nullptr, true) == 0) {
      said.push_back("took the colours out of the tmux server running now");
    }
  }
  if (Environment("DISPLAY").empty()) {
    for (const Record& record : records) {
      if (record.kind == "xrdb") {
        said.push_back(
            "without DISPLAY, the X server keeps palload's resources until the next "
            "login");
        break;
      }
    }
    return said;
  }
  for (const Record& record : records) {
    if (record.kind != "xrdb" || record.fields.empty()) continue;
    // The server's resources, less the ones palload's file set: xrdb has no way to take back
    // a merge of some of them.
    std::string own, loaded;
    if (!ReadSmallFile(record.fields[0], &own)) continue;
    if (Run({"xrdb", "-query"}, "", &loaded, true) != 0) continue;
    std::vector<std::string> names = ResourceNames(own);
    std::string kept;
    for (size_t start = 0; start < loaded.size();) {
      size_t end = loaded.find('\n', start);
      if (end == std::string::npos) end = loaded.size();
      std::string line = loaded.substr(start, end - start);
      start = end + 1;
      std::string name = line.substr(0, line.find(':'));
      bool ours = false;
      for (const std::string& each : names) ours = ours || each == name;
      if (!ours && !line.empty()) kept += line + "\n";
    }
    if (Run({"xrdb", "-nocpp", "-load", "-"}, kept, nullptr, true) == 0) {
      said.push_back("took palload's resources out of the X server");
    }
  }
  return said;
}

}  // namespace install
