// The settings file: what reads as checked, and writes that never half-happen.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "app/settings.h"

namespace fs = std::filesystem;

namespace {

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quorvel-settings-" + std::to_string(::getpid()) + "-" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "Quorvel.ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(SettingsTest, WhatReadsAsChecked) {
  struct Case {
    const char* text;
    bool checked;
  };
  const Case cases[] = {
      {"[Init]\nAide=1\n", true},
      {"[Init]\r\nAide=1\r\n", true},
      {"[Init]\nAide=1,0\n", true},
      {"[Init]\nAide=10\n", true},
      {"[Init]\nAide=0\n", false},
      {"[Init]\nAide=\n", false},
      {"[Init]\nAide=true\n", false},
      {"[Other]\nAide=1\n", false},
      {"[init]\nAide=1\n", false},
      {"Aide=1\n", false},
      {"", false},
      {"\x01\xff garbage \x00 [Init", false},
      // Saved by a Windows editor: a UTF-8 byte-order mark, CR LF.
      {"\xEF\xBB\xBF[Init]\r\nAide=1\r\n", true},
      {"\xEF\xBB\xBF[Init]\nAide=0\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write(c.text);
    EXPECT_EQ(ReadAideSetting(path_), c.checked);
  }
}

TEST_F(SettingsTest, MissingFileReadsUnchecked) { EXPECT_FALSE(ReadAideSetting(path_)); }

TEST_F(SettingsTest, WritesTheExactTextAndLeavesNoTemporary) {
  ASSERT_TRUE(WriteAideSetting(path_, true));
  EXPECT_EQ(Read(), "[Init]\nAide=1\n");
  ASSERT_TRUE(WriteAideSetting(path_, false));
  EXPECT_EQ(Read(), "[Init]\nAide=0\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SettingsTest, UnwritableFolderIsReportedAndKeepsNothing) {
  const std::string missing = (dir_ / "no-such-folder" / "Quorvel.ini").string();
  EXPECT_FALSE(WriteAideSetting(missing, true));
  EXPECT_FALSE(fs::exists(missing));
  // A folder standing where the file should be: the rename fails, nothing is left.
  fs::create_directory(path_);
  EXPECT_FALSE(WriteAideSetting(path_, true));
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Only a regular file is read; anything else reads as a missing file, at once.
TEST_F(SettingsTest, WhatIsNotAFileReadsUnchecked) {
  ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);  // would block a plain open
  EXPECT_FALSE(ReadAideSetting(path_));
  fs::remove(path_);
  fs::create_symlink("/dev/zero", path_);
  EXPECT_FALSE(ReadAideSetting(path_));
  fs::remove(path_);
  fs::create_symlink("Quorvel.ini", path_);  // a link to itself
  EXPECT_FALSE(ReadAideSetting(path_));
  fs::remove(path_);
  // A link to a regular file reads that file.
  std::ofstream((dir_ / "autre.ini").string()) << "[Init]\nAide=1\n";
  fs::create_symlink("autre.ini", path_);
  EXPECT_TRUE(ReadAideSetting(path_));
}

// The temporary is a fresh name: a link already standing under any name
// beside the file is never written through.
TEST_F(SettingsTest, WritesNeverGoThroughALink) {
  const std::string other = (dir_ / "autre.txt").string();
  std::ofstream(other) << "precious";
  fs::create_symlink(other, path_ + ".tmp");
  ASSERT_TRUE(WriteAideSetting(path_, true));
  EXPECT_EQ(Read(), "[Init]\nAide=1\n");
  EXPECT_FALSE(fs::is_symlink(path_));
  std::ifstream in(other);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "precious");
  EXPECT_TRUE(fs::is_symlink(path_ + ".tmp"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);
  // The new file keeps the user's right to read it.
  EXPECT_NE(fs::status(path_).permissions() & fs::perms::owner_read, fs::perms::none);
}

}  // namespace
