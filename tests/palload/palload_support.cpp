#include "palload/palload_support.h"

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/palette_format.h"

extern char** environ;

namespace palload_test {

namespace fs = std::filesystem;

Rgb6 FileColor(int i) { return Rgb6{4 * i, 63 - 3 * i, (11 * i + 7) % 64}; }

// As paledit's F2 writes it.
std::string PaletteFileBytes(const Rgb6 colors[16]) {
  Pal_table table = {};
  for (int i = 0; i < 16; ++i) {
    table[i].r = static_cast<int16_t>(colors[i].r);
    table[i].g = static_cast<int16_t>(colors[i].g);
    table[i].b = static_cast<int16_t>(colors[i].b);
  }
  uint8_t bytes[kPaletteFileBytes];
  EncodePaletteFile(table, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

std::string TestPaletteFile() {
  Rgb6 colors[16];
  for (int i = 0; i < 16; ++i) colors[i] = FileColor(i);
  return PaletteFileBytes(colors);
}

int SlotOf(int vga) { return (vga & 0b1010) | (vga & 1) << 2 | (vga & 4) >> 2; }
int Scale(int six_bits) { return six_bits * 4 + six_bits / 16; }

Rgb8 SlotColor(int slot) {
  for (int vga = 0; vga < 16; ++vga) {
    if (SlotOf(vga) != slot) continue;
    Rgb6 color = FileColor(vga);
    return Rgb8{Scale(color.r), Scale(color.g), Scale(color.b)};
  }
  return Rgb8{-1, -1, -1};
}

std::string SlotHex(int slot) {
  Rgb8 color = SlotColor(slot);
  char text[8];
  snprintf(text, sizeof text, "#%02x%02x%02x", color.r, color.g, color.b);
  return text;
}

std::string ExpectedOsc4() {
  std::string out;
  for (int slot = 0; slot < 16; ++slot) {
    Rgb8 color = SlotColor(slot);
    char text[40];
    snprintf(text, sizeof text, "\x1b]4;%d;rgb:%02x/%02x/%02x\a", slot, color.r, color.g, color.b);
    out += text;
  }
  return out;
}

std::string ExpectedConsoleEscapes() {
  std::string out;
  for (int slot = 0; slot < 16; ++slot)
    out += "\x1b]P" + std::string(1, "0123456789abcdef"[slot]) + SlotHex(slot).substr(1);
  return out;
}

Folder::Folder() {
  std::string pattern = (fs::temp_directory_path() / "palload-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

Folder::~Folder() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

std::string Folder::Put(const std::string& name, const std::string& bytes) const {
  std::string file = (path_ / name).string();
  FILE* out = fopen(file.c_str(), "wb");
  if (out != nullptr) {
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
  }
  return file;
}

Ran RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
  Ran ran;
  std::vector<std::string> env_store;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    if (options.env.count(text.substr(0, text.find('='))) == 0) env_store.push_back(text);
  }
  for (const auto& [name, value] : options.env) env_store.push_back(name + "=" + value);
  std::vector<char*> args, envp;
  std::vector<std::string> arg_store = argv;
  for (std::string& arg : arg_store) args.push_back(arg.data());
  args.push_back(nullptr);
  for (std::string& entry : env_store) envp.push_back(entry.data());
  envp.push_back(nullptr);

  signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the test
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return ran;
  pid_t pid = fork();
  if (pid == 0) {
    if (options.own_session) setsid();
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    signal(SIGPIPE, SIG_DFL);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Feeds the input and reads both outputs together, so that no pipe fills and stops either.
  size_t written = 0;
  int to_child = in[1];
  if (options.input.empty()) {
    close(to_child);
    to_child = -1;
  }
  bool out_open = true, err_open = true;
  while (out_open || err_open || to_child >= 0) {
    struct pollfd fds[3] = {{out_open ? out[0] : -1, POLLIN, 0},
                            {err_open ? err[0] : -1, POLLIN, 0},
                            {to_child, POLLOUT, 0}};
    if (poll(fds, 3, 10000) <= 0) {
      kill(pid, SIGKILL);  // hung: the test fails on its output, not by waiting for ever
      break;
    }
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
      if (fds[i].revents == 0) continue;
      ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        (i == 0 ? ran.out : ran.err).append(buffer, static_cast<size_t>(count));
      } else {
        (i == 0 ? out_open : err_open) = false;
      }
    }
    if (to_child >= 0 && fds[2].revents != 0) {
      ssize_t count = fds[2].revents & POLLOUT ? write(to_child, options.input.data() + written,
                                                       options.input.size() - written)
                                               : -1;
      if (count > 0) written += static_cast<size_t>(count);
      if (count <= 0 || written == options.input.size()) {
        close(to_child);
        to_child = -1;
      }
    }
  }
  close(out[0]);
  close(err[0]);
  if (to_child >= 0) close(to_child);
  int status = 0;
  waitpid(pid, &status, 0);
  ran.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ran;
}

}  // namespace palload_test
