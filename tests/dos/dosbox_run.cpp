/*
 * Builds a throwaway folder with the DOS programs, the caller's files and the key scripts, boots
 * DOSBox on it as drive C:, and reads back the state dump left there. RunInDosbox drives it all:
 * it writes KEYS.BIN and AHEAD.BIN through WriteWords, turns the run into DOSBox command-line
 * commands, and has Spawn wait for the process. The dump is read only after a zero exit status;
 * otherwise the tail of the log goes into the error text. Log, dump and folder contents must be
 * collected before the folder is removed at the end.
 */
#include "dos/dosbox_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace dostest {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTimeLimitSeconds = "30";

// Key 0x1C0D becomes the bytes 0D 1C. An empty list still creates the file, with length zero.
void WriteWords(const fs::path& path, const std::vector<platform::Keystroke>& words) {
  std::ofstream out(path, std::ios::binary);
  for (platform::Keystroke word : words) {
    out.put(static_cast<char>(word & 0xFF));  // the PC's byte order
    out.put(static_cast<char>(word >> 8));
  }
}

std::string LastLines(const fs::path& path, int count) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string tail;
  // With 25 lines and a count of 10 this starts at index 15. The comparison comes first because
  // the unsigned subtraction would wrap for a shorter log.
  for (size_t i = lines.size() > static_cast<size_t>(count) ? lines.size() - count : 0;
       i < lines.size(); ++i) {
    tail += lines[i] + "\n";
  }
  return tail;
}

// Runs `argv` with `extra_env` added, standard output and error into `log`; its exit status.
int Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
          const fs::path& log) {
  // The added entries precede the inherited ones, so a lookup that stops at the first match finds
  // the run's HOME and not the user's.
  std::vector<std::string> env_strings = extra_env;
  for (char** e = environ; *e != nullptr; ++e) env_strings.push_back(*e);
  std::vector<char*> args, env;
  // The pointers borrow the strings' own buffers, so both string lists must be complete before
  // this and stay unchanged until the spawn returns.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env_strings) env.push_back(const_cast<char*>(e.c_str()));
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the opening of descriptor 1, so that standard error joins the log.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid;
  int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by a signal has no exit status and counts as -1, like a failed spawn.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string VgaDump::TextAt(int row, int column, int count) const {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += static_cast<char>(platform::CellCharacter(screen[row - 1][column - 1 + i]));
  }
  return text;
}

bool RunInDosbox(const DosRun& run, VgaDump* dump, std::string* error,
                 std::map<std::string, std::string>* folder_after) {
  std::string pattern = (fs::temp_directory_path() / "paledit-dosbox-XXXXXX").string();
  // mkdtemp replaces the X's in place, so afterwards the string holds the real folder name.
  if (mkdtemp(pattern.data()) == nullptr) {
    *error = "cannot make a temporary folder";
    return false;
  }
  const fs::path dir = pattern;
  for (const char* file : {DOS_PROGRAM_DIR "/PALEDIT.COM", DOS_PROGRAM_DIR "/COLORBAR.COM",
                           DOS_TOOL_DIR "/RUNKEYS.COM", DOS_TOOL_DIR "/SETPAL.COM",
                           DOS_TOOL_DIR "/STAGE.COM", DOS_TOOL_DIR "/ERRWIN.COM",
                           DOS_TOOL_DIR "/FILETEST.COM", DOS_TOOL_DIR "/CRITERR.COM",
                           DOS_TOOL_DIR "/MEMTEST.COM"}) {
    fs::copy_file(file, dir / fs::path(file).filename());
  }
  for (const DosRun::HostFile& file : run.files) {
    const fs::path path = dir / file.path;
    // "SUB/A.PAL" creates SUB, while "SUB/" creates the directory itself and is then done. The
    // path must not be empty, since its last character is read.
    fs::create_directories(file.path.back() == '/' ? path : path.parent_path());
    if (file.path.back() == '/') continue;
    // The temporary stream closes at the end of this statement, so no later write disturbs the
    // modification time set below.
    std::ofstream(path, std::ios::binary) << file.bytes;
    if (file.modified != 0) {
      const struct timespec times[2] = {{file.modified, 0}, {file.modified, 0}};
      utimensat(AT_FDCWD, path.c_str(), times, 0);
    }
  }
  WriteWords(dir / "KEYS.BIN", run.keys);
  WriteWords(dir / "AHEAD.BIN", run.type_ahead);

  // timeout ends DOSBox after the limit, kills it 5 seconds later if it is still there, and
  // reports an expired limit as 124.
  std::vector<std::string> argv = {"timeout",
                                   "-k",
                                   "5",
                                   kTimeLimitSeconds,
                                   DOSBOX_BINARY,
                                   "-conf",
                                   DOSBOX_CONFIG,
                                   "-c",
                                   "mount c \"" + dir.string() + "\"",
                                   "-c",
                                   "c:"};
  for (const std::string& command : run.before) {
    argv.push_back("-c");
    argv.push_back(command);
  }
  argv.push_back("-c");
  argv.push_back("RUNKEYS.COM " + run.program);
  argv.push_back("-c");
  argv.push_back("exit");
  // DOSBox keeps its own settings under HOME: give it the run's folder.
  const fs::path log = dir / "dosbox.log";
  int status =
      Spawn(argv, {"HOME=" + dir.string(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, log);

  bool ok = false;
  std::ifstream in(dir / "DUMP.BIN", std::ios::binary);
  if (status != 0) {
    *error = status == 124 ? std::string("DOSBox ran out of its ") + kTimeLimitSeconds + " s"
                           : "DOSBox ended with status " + std::to_string(status);
  } else if (!in) {
    *error = "RUNKEYS.COM wrote no DUMP.BIN";
  } else if (!in.read(reinterpret_cast<char*>(dump), sizeof(VgaDump))) {
    *error = "DUMP.BIN is shorter than a dump";
  } else {
    ok = true;
  }
  if (!ok) *error += "; DOSBox said:\n" + LastLines(log, 10);
  // Filled after failed runs too, and it includes the copied programs, the key files and the log.
  if (folder_after != nullptr) {
    folder_after->clear();
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << file.rdbuf();
      (*folder_after)[fs::relative(entry.path(), dir).string()] = bytes.str();
    }
  }
  // With an error code passed in, a failed removal neither throws nor changes the result.
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return ok;
}

}  // namespace dostest
