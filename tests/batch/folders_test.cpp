// SPDX-License-Identifier: GPL-3.0-or-later
// A folder walk with -r reports everything it cannot read, never writes
// through a link inside the output folder, and takes a user's file with a
// partial result's name for the input it is. Run as an unprivileged user
// (nobody, when the tests run as root, whom no permission stops).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch_support.h"

namespace {

const std::string BATCH = QUORVANT_BATCH_PATH;

// The command as a user without privileges.
std::vector<std::string> unprivileged(std::vector<std::string> args) {
  if (geteuid() == 0)
    args.insert(args.begin(),
                {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  return args;
}

class Folders : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("quorvant-folders-test");
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    photos = dir + "/photos";
    out = dir + "/out";
    folder(photos);
    folder(out);
  }
  void TearDown() override {
    std::filesystem::permissions(photos + "/locked", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(dir);
  }

  // A folder anyone may write into, whatever the umask.
  void folder(const std::string& path) {
    ASSERT_EQ(mkdir(path.c_str(), 0777), 0);
    ASSERT_EQ(chmod(path.c_str(), 0777), 0);
  }

  // A PNG, whatever its name.
  void image(const std::string& path, unsigned seed) {
    vips_write(picture(16, 12, 3, seed), dir + "/made.png");
    ASSERT_EQ(rename((dir + "/made.png").c_str(), path.c_str()), 0);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  }

  std::string dir, photos, out;
  std::error_code ignored;
};

// A folder 17 deep with names of 250 bytes: its path is longer than the
// 4,096 bytes a path may have, so it is made one folder at a time.
std::string deep_folder(const std::string& root) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  std::string path = root;
  for (int depth = 0; depth < 17 && fd >= 0; ++depth) {
    const std::string name(250, char('a' + depth));
    mkdirat(fd, name.c_str(), 0777);
    fchmodat(fd, name.c_str(), 0777, 0);
    const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
    path += "/" + name;
  }
  if (fd >= 0) close(fd);
  return path;
}

TEST_F(Folders, WhatTheWalkCannotReadFails) {
  image(photos + "/a.png", 1);
  image(photos + "/secret.png", 2);
  ASSERT_EQ(chmod((photos + "/secret.png").c_str(), 0), 0);
  folder(photos + "/locked");
  image(photos + "/locked/b.png", 3);
  ASSERT_EQ(chmod((photos + "/locked").c_str(), 0), 0);
  const std::string deep = deep_folder(photos);
  ASSERT_GT(deep.size(), 4096u);
  // A user's own photo with a name like a partial result's.
  image(photos + "/.quorvant-partial-AbCdEf", 4);

  const CommandRun run =
      run_command(unprivileged({BATCH, "-t", "0.3", "-r", "-o", out, photos}), NO_GIMP, dir);
  EXPECT_EQ(run.exit_status, 1) << run.output << run.errors;
  EXPECT_EQ(line_of(run.output, photos + "/secret.png"),
            photos + "/secret.png: FAILED: cannot read it: Permission denied")
      << run.output;
  EXPECT_EQ(line_of(run.output, photos + "/locked"),
            photos + "/locked: FAILED: cannot open the folder: Permission denied")
      << run.output;
  EXPECT_TRUE(contains(run.output, "FAILED: cannot read it: File name too long")) << run.output;
  EXPECT_TRUE(contains(line_of(run.output, photos + "/.quorvant-partial-AbCdEf"), " -> "))
      << run.output;
  EXPECT_TRUE(contains(run.output, "2 of 5 files done, 3 failed, in ")) << run.output;
  EXPECT_TRUE(exists(out + "/a.png"));
}

// The output folder holds a link (made by someone else, or by the user long
// ago) where a subfolder of the results goes: that file fails, and nothing
// is written where the link leads.
TEST_F(Folders, NoResultGoesThroughALinkInTheOutputFolder) {
  folder(photos + "/trip");
  image(photos + "/trip/b.png", 5);
  image(photos + "/a.png", 6);
  const std::string elsewhere = dir + "/elsewhere";
  folder(elsewhere);
  ASSERT_EQ(symlink(elsewhere.c_str(), (out + "/trip").c_str()), 0);

  const CommandRun run =
      run_command(unprivileged({BATCH, "-t", "0.3", "-r", "-o", out, photos}), NO_GIMP, dir);
  EXPECT_EQ(run.exit_status, 1) << run.output << run.errors;
  EXPECT_EQ(line_of(run.output, photos + "/trip/b.png"),
            photos + "/trip/b.png: FAILED: " + out +
                "/trip is a link; results are not written through links inside the output folder")
      << run.output << run.errors;
  EXPECT_TRUE(folder_names(elsewhere).empty()) << run.output << run.errors;
  EXPECT_TRUE(exists(out + "/a.png"));
}

}  // namespace

// The output folder, and each folder below it, is there after a run only
// if a result went into it; one that was there before stays.
TEST_F(Folders, OnlyFoldersAResultWentIntoAreLeft) {
  image(photos + "/a.png", 1);
  folder(photos + "/bad");
  // A PNG cut short: an image by its first bytes, so it is taken and fails.
  image(photos + "/bad/broken.png", 2);
  ASSERT_EQ(truncate((photos + "/bad/broken.png").c_str(), 60), 0);
  const std::string fresh = dir + "/fresh/results";

  const CommandRun every_file_fails = run_command(
      unprivileged({BATCH, "-t", "0.3", "-o", fresh, photos + "/bad/broken.png"}), NO_GIMP, dir);
  EXPECT_EQ(every_file_fails.exit_status, 1) << every_file_fails.output;
  EXPECT_FALSE(exists(dir + "/fresh")) << "made for no result";

  const CommandRun some_fail =
      run_command(unprivileged({BATCH, "-t", "0.3", "-r", "-o", fresh, photos}), NO_GIMP, dir);
  EXPECT_EQ(some_fail.exit_status, 1) << some_fail.output;
  EXPECT_TRUE(exists(fresh + "/a.png")) << some_fail.output;
  EXPECT_FALSE(exists(fresh + "/bad")) << "made for a file that failed";

  const CommandRun into_a_folder_there = run_command(
      unprivileged({BATCH, "-t", "0.3", "-o", out, photos + "/bad/broken.png"}), NO_GIMP, dir);
  EXPECT_EQ(into_a_folder_there.exit_status, 1);
  EXPECT_TRUE(exists(out));
}
