// cmake --install into a prefix of the test's own: the three programs and their manual pages,
// each page found by man under that prefix and rendered without a warning.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "palload/palload_support.h"

namespace {

namespace fs = std::filesystem;
using palload_test::Folder;
using palload_test::Ran;
using palload_test::RunProgram;

TEST(Install, ThePrefixGetsTheProgramsAndTheirManualPages) {
  Folder prefix;
  ASSERT_FALSE(prefix.path().empty());
  Ran installed =
      RunProgram({CMAKE_BINARY, "--install", BUILD_DIR, "--prefix", prefix.path().string()});
  ASSERT_EQ(installed.code, 0) << installed.out << installed.err;

  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(prefix.path())) {
    if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), prefix.path()).string());
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{
                       "bin/colorbar", "bin/paledit", "bin/palload", "share/man/man1/colorbar.1",
                       "share/man/man1/paledit.1", "share/man/man1/palload.1"}));
  for (const char* program : {"colorbar", "paledit", "palload"}) {
    struct stat info;
    ASSERT_EQ(stat((prefix.path() / "bin" / program).c_str(), &info), 0) << program;
    EXPECT_EQ(info.st_mode & 0111, 0111u) << program << " is not executable";
  }
  EXPECT_EQ(RunProgram({(prefix.path() / "bin/palload").string(), "--help"}).code, 0);

  palload_test::RunOptions options;
  options.env["MANWIDTH"] = "80";
  options.env["MANPAGER"] = "cat";
  // A locale the machine lacks would make man complain on standard error.
  options.env["LC_ALL"] = "C.UTF-8";
  for (const char* page : {"colorbar", "paledit", "palload"}) {
    SCOPED_TRACE(page);
    std::string manpath = (prefix.path() / "share/man").string();
    Ran shown = RunProgram({MAN_BINARY, "--warnings", "-M", manpath, page}, options);
    EXPECT_EQ(shown.code, 0);
    EXPECT_EQ(shown.err, "") << "man or groff warned";
    std::string title = page;
    std::transform(title.begin(), title.end(), title.begin(), ::toupper);
    EXPECT_EQ(shown.out.rfind(title + "(1)", 0), 0u) << shown.out.substr(0, 200);
    EXPECT_NE(shown.out.find("NAME\n       " + std::string(page) + " "), std::string::npos)
        << shown.out.substr(0, 400);
  }
}

}  // namespace
