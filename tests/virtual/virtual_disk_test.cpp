// The virtual PC's disk, which the tests of every file command stand on: it must refuse
// what DOS refuses, and its injected faults must show as DOS would show them.
#include "platform/files.h"
#include "virtual_fixture.h"

namespace {

using platform::kNoFile;

class VirtualDiskTest : public VirtualPcTest {};

TEST_F(VirtualDiskTest, FilesBehaveAsOnADosDisk) {
  pc().disk.current_directory = "C:\\PAL\\";
  platform::FileHandle file = platform::CreateFile("C:\\PAL\\New.Pal");
  ASSERT_NE(file, kNoFile);
  EXPECT_EQ(platform::WriteFile(file, "abcdef", 6), 6);
  EXPECT_TRUE(platform::CloseFile(file));
  EXPECT_FALSE(platform::CloseFile(file));
  ASSERT_NE(pc().disk.Find("NEW.PAL"), nullptr) << "names are found in either case";
  EXPECT_EQ(pc().disk.Find("new.pal")->name, "New.Pal") << "and kept as they were written";
  EXPECT_EQ(pc().disk.Find("NEW.PAL")->date, pc().disk.date);

  char back[8] = {};
  file = platform::OpenFile("NEW.PAL", platform::kOpenRead);
  EXPECT_EQ(platform::ReadFile(file, back, 4), 4);
  EXPECT_EQ(platform::ReadFile(file, back + 4, 4), 2);
  EXPECT_EQ(std::string(back, 6), "abcdef");
  EXPECT_EQ(platform::WriteFile(file, "x", 1), -1) << "opened for reading";
  platform::CloseFile(file);

  pc().disk.Add("RO.PAL", "keep").read_only = true;
  pc().disk.Add("DIR", "").directory = true;
  EXPECT_EQ(platform::OpenFile("RO.PAL", platform::kOpenReadWrite), kNoFile);
  EXPECT_EQ(platform::CreateFile("RO.PAL"), kNoFile);
  EXPECT_FALSE(platform::DeleteFile("RO.PAL"));
  EXPECT_FALSE(platform::ReplaceFile("NEW.PAL", "RO.PAL"));
  EXPECT_EQ(pc().disk.Find("RO.PAL")->bytes, "keep");
  EXPECT_EQ(platform::OpenFile("DIR", platform::kOpenRead), kNoFile);
  EXPECT_EQ(platform::CreateFile("A:NEW.PAL"), kNoFile) << "no other drive or directory";
  EXPECT_EQ(platform::OpenFile("C:\\OTHER\\NEW.PAL", platform::kOpenRead), kNoFile);

  pc().disk.Add("OLD.PAL", "old");
  EXPECT_TRUE(platform::ReplaceFile("NEW.PAL", "OLD.PAL"));
  EXPECT_EQ(pc().disk.Find("NEW.PAL"), nullptr);
  EXPECT_EQ(pc().disk.Find("OLD.PAL")->bytes, "abcdef");
  EXPECT_FALSE(platform::ReplaceFile("GONE.PAL", "OLD.PAL"));
  EXPECT_FALSE(platform::ReplaceFile("OLD.PAL", "A:OLD.PAL"));
  EXPECT_EQ(pc().disk.Find("OLD.PAL")->bytes, "abcdef");
  EXPECT_TRUE(platform::DeleteFile("old.pal"));
  EXPECT_FALSE(platform::DeleteFile("OLD.PAL"));

  EXPECT_EQ(CallsNamed({"CreateFile", "ReplaceFile"}),
            (std::vector<std::string>{"CreateFile C:\\PAL\\New.Pal", "CreateFile RO.PAL",
                                      "ReplaceFile NEW.PAL RO.PAL", "CreateFile A:NEW.PAL",
                                      "ReplaceFile NEW.PAL OLD.PAL",
                                      "ReplaceFile GONE.PAL OLD.PAL",
                                      "ReplaceFile OLD.PAL A:OLD.PAL"}));
}

TEST_F(VirtualDiskTest, InjectedFaults) {
  pc().disk.create_fails = true;
  EXPECT_EQ(platform::CreateFile("A.PAL"), kNoFile);
  pc().disk.create_fails = false;

  // The disk fills: a write takes what fits, the next takes nothing.
  pc().disk.free_bytes = 10;
  platform::FileHandle file = platform::CreateFile("A.PAL");
  EXPECT_EQ(platform::WriteFile(file, "0123456789abcdef", 16), 10);
  EXPECT_EQ(platform::WriteFile(file, "x", 1), 0);
  pc().disk.close_fails = true;
  EXPECT_FALSE(platform::CloseFile(file));
  EXPECT_EQ(pc().disk.Find("A.PAL")->bytes, "0123456789");
  EXPECT_EQ(platform::OpenFile("A.PAL", platform::kOpenRead), file) << "the handle is free again";
}

}  // namespace
