// A file the player keeps is written whole or not at all: never through a link, never half
// written at its name, whatever stops the write.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <windows.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "compat/crt/replace_file.h"
#include "support/temp_path.h"

namespace fs = std::filesystem;
using compat::ExistingName;

namespace {

class ReplaceFileTest : public ScratchFolderTest {
 protected:
  void TearDown() override {
    compat::SetFreeNameCallsForTesting(nullptr);
    ScratchFolderTest::TearDown();
  }
  static std::string Content(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // The names in the folder.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(root_)) names.insert(e.path().filename().string());
    return names;
  }
  static bool Write(const std::string& name, const std::string& text, ExistingName existing) {
    return compat::WriteWholeFile(name, text.data(), text.size(), existing);
  }
  // Runs `work` in a child process whose files may grow to `limit` bytes at most, and returns its
  // wait status.
  static int InChild(rlim_t limit, const std::function<int()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
      rlimit small{limit, limit};
      ::setrlimit(RLIMIT_FSIZE, &small);
      ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }
  // The number in the name of this process's next temporary file ("NAME.PID-N.new"). A child
  // forked now counts on from the same number: killed by the file size limit at its first byte,
  // it leaves its temporary file, and the number, behind.
  unsigned NextTemporaryNumber() {
    const int status = InChild(0, [] {
      std::signal(SIGXFSZ, SIG_DFL);
      Write("probe", "x", ExistingName::kReplace);
      return 0;
    });
    EXPECT_TRUE(WIFSIGNALED(status));
    for (const auto& e : fs::directory_iterator(root_)) {
      const std::string name = e.path().filename().string();
      if (!name.starts_with("probe.")) continue;
      fs::remove(e.path());
      return static_cast<unsigned>(std::stoul(name.substr(name.find('-') + 1)));
    }
    ADD_FAILURE() << "the killed child left no temporary file";
    return 0;
  }
  static std::string TemporaryName(const std::string& name, unsigned number) {
    return name + "." + std::to_string(::getpid()) + "-" + std::to_string(number) + ".new";
  }
};

TEST_F(ReplaceFileTest, ReplacesAFileOrALinkWithoutWritingThroughIt) {
  ASSERT_TRUE(Write("record", "first", ExistingName::kReplace));
  ASSERT_TRUE(Write("record", "second, longer", ExistingName::kReplace));
  EXPECT_EQ(Content("record"), "second, longer");

  Put("outside", "the player's own");
  fs::create_symlink("outside", "linked");
  fs::create_symlink("nowhere/at/all", "dangling");
  for (const char* name : {"linked", "dangling"}) {
    ASSERT_TRUE(Write(name, "new", ExistingName::kReplace)) << name;
    EXPECT_FALSE(fs::is_symlink(name)) << name;
    EXPECT_EQ(Content(name), "new") << name;
  }
  EXPECT_EQ(Content("outside"), "the player's own");
  EXPECT_FALSE(fs::exists("nowhere"));
  EXPECT_EQ(Names(), (std::set<std::string>{"record", "outside", "linked", "dangling"}));
}

// A picture takes a free name only: whatever has the name already is left exactly as it was.
TEST_F(ReplaceFileTest, KeepsWhateverHasTheNameAlready) {
  Put("outside", "the player's own");
  Put("taken", "an older picture");
  fs::create_symlink("outside", "linked");
  fs::create_symlink("nowhere", "dangling");
  fs::create_directory("folder");
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  for (const char* name : {"taken", "linked", "dangling", "folder", "fifo"}) {
    errno = 0;
    EXPECT_FALSE(Write(name, "new picture", ExistingName::kKeep)) << name;
    EXPECT_EQ(errno, EEXIST) << name;
  }
  EXPECT_EQ(Content("taken"), "an older picture");
  EXPECT_EQ(Content("outside"), "the player's own");
  EXPECT_EQ(fs::read_symlink("linked"), "outside");
  EXPECT_EQ(fs::read_symlink("dangling"), "nowhere");
  EXPECT_FALSE(fs::exists("nowhere"));
  EXPECT_TRUE(fs::is_empty("folder"));
  EXPECT_TRUE(Write("free", "new picture", ExistingName::kKeep));
  EXPECT_EQ(Content("free"), "new picture");
  EXPECT_EQ(Names(), (std::set<std::string>{"outside", "taken", "linked", "dangling", "folder", "fifo", "free"}));
  // A name in no folder, or in a folder that is a file.
  EXPECT_FALSE(Write("no_folder/x", "x", ExistingName::kReplace));
  EXPECT_FALSE(Write("taken/x", "x", ExistingName::kKeep));
}

// Every program that writes these files ignores the file size limit's signal from its start: a
// write past the limit fails instead of killing the program.
TEST_F(ReplaceFileTest, TheFileSizeSignalIsIgnoredFromTheStart) {
  struct sigaction current {};
  ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &current), 0);
  EXPECT_EQ(current.sa_handler, SIG_IGN);
}

// A write that fails in the middle (here past a file size limit, as a full disk fails it) leaves
// the older file whole and no temporary file behind, whichever way the name is taken.
TEST_F(ReplaceFileTest, AWriteThatFailsMidwayLeavesTheOldFileWhole) {
  const std::string old(100, 'o');
  const std::string picture(5000, 'p');
  for (ExistingName existing : {ExistingName::kReplace, ExistingName::kKeep}) {
    Put("kept", old);
    const int status = InChild(1000, [&] {
      const bool ok = Write("kept", picture, existing);
      const int error = errno;
      const bool fresh = Write("fresh", picture, existing);
      return !ok && !fresh && error == EFBIG ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "the child was killed: " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Content("kept"), old);
    EXPECT_EQ(Names(), std::set<std::string>{"kept"});
  }
}

// A writer killed at any moment of the write: the name holds the older file or none, never a
// part of the new one. The kill here is the file size limit's own signal, which stops the writer
// in the middle of its bytes, at the same point in every run.
TEST_F(ReplaceFileTest, AWriterKilledMidwayLeavesTheNameAsItWas) {
  const std::string old(100, 'o');
  const std::string picture(5000, 'p');
  for (ExistingName existing : {ExistingName::kReplace, ExistingName::kKeep}) {
    for (const fs::path& entry : fs::directory_iterator(root_)) fs::remove(entry);
    Put("kept", old);
    const int status = InChild(1000, [&] {
      std::signal(SIGXFSZ, SIG_DFL);
      Write("kept", picture, existing);
      return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(Content("kept"), old);
    // Beside it the killed writer's part of a picture, in its temporary file only.
    const std::set<std::string> names = Names();
    ASSERT_EQ(names.size(), 2u);
    const std::string temp = *names.begin() == "kept" ? *names.rbegin() : *names.begin();
    EXPECT_TRUE(temp.starts_with("kept.") && temp.ends_with(".new")) << temp;
    EXPECT_EQ(fs::file_size(temp), 1000u);
  }
}

// What stands at the next temporary names (a link to the player's file, a link to nothing,
// another writer's temporary file) is passed over untouched, and the file is written under a
// name that is free.
TEST_F(ReplaceFileTest, TakenTemporaryNamesArePassedOver) {
  Put("outside", "the player's own");
  const unsigned next = NextTemporaryNumber();
  const std::string linked = TemporaryName("record", next), dangling = TemporaryName("record", next + 1),
                    other = TemporaryName("record", next + 2);
  fs::create_symlink("outside", linked);
  fs::create_symlink("nowhere", dangling);
  Put(other, "another writer's half-written record");
  ASSERT_TRUE(Write("record", "new", ExistingName::kReplace));
  EXPECT_EQ(Content("record"), "new");
  EXPECT_EQ(Content("outside"), "the player's own");
  EXPECT_EQ(fs::read_symlink(linked), "outside");
  EXPECT_EQ(fs::read_symlink(dangling), "nowhere");
  EXPECT_FALSE(fs::exists("nowhere"));
  EXPECT_EQ(Content(other), "another writer's half-written record");
  EXPECT_EQ(Names(), (std::set<std::string>{"record", "outside", linked, dangling, other}));
}

// A replaced regular file gives the new one its permission bits, whatever the umask; a new file,
// or one written in place of a link, gets 0666 less the umask, and the link's target is left as
// it was.
TEST_F(ReplaceFileTest, AReplacedFileKeepsItsPermissionBits) {
  // The umask of the process is put back however the test ends.
  struct Umask {
    mode_t old = ::umask(022);
    ~Umask() { ::umask(old); }
  } umask022;
  struct Case {
    const char* name;
    int oldMode;  // -1: no file at the name
    mode_t want;
  };
  const Case cases[] = {{"private", 0600, 0600}, {"group", 0640, 0640}, {"shared", 0664, 0664}, {"new", -1, 0644}};
  for (const Case& c : cases) {
    if (c.oldMode >= 0) {
      Put(c.name, "old");
      ASSERT_EQ(::chmod(c.name, static_cast<mode_t>(c.oldMode)), 0);
    }
    ASSERT_TRUE(Write(c.name, "new", ExistingName::kReplace)) << c.name;
    struct stat st {};
    ASSERT_EQ(::lstat(c.name, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.want) << c.name;
    EXPECT_EQ(Content(c.name), "new");
  }
  Put("outside", "the player's own");
  ASSERT_EQ(::chmod("outside", 0600), 0);
  fs::create_symlink("outside", "linked");
  ASSERT_TRUE(Write("linked", "new", ExistingName::kReplace));
  struct stat st {};
  ASSERT_EQ(::lstat("linked", &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ASSERT_EQ(::stat("outside", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(Content("outside"), "the player's own");
}

// A file system without the no-replace rename: a hard link takes the free name and the temporary
// name goes, so that only the new name is left; a taken name is kept as it was.
TEST_F(ReplaceFileTest, WithoutTheNoReplaceRenameAHardLinkTakesTheName) {
  static int error = 0;
  const compat::FreeNameCalls calls{[](const char*, const char*) {
                                      errno = error;
                                      return -1;
                                    },
                                    ::unlink};
  compat::SetFreeNameCallsForTesting(&calls);
  for (int reason : {EINVAL, ENOSYS}) {
    error = reason;
    for (const fs::path& entry : fs::directory_iterator(root_)) fs::remove(entry);
    ASSERT_TRUE(Write("picture", "new picture", ExistingName::kKeep)) << reason;
    EXPECT_EQ(Content("picture"), "new picture");
    EXPECT_EQ(fs::hard_link_count("picture"), 1u);
    EXPECT_EQ(Names(), std::set<std::string>{"picture"});
    errno = 0;
    EXPECT_FALSE(Write("picture", "another picture", ExistingName::kKeep));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(Content("picture"), "new picture");
    EXPECT_EQ(Names(), std::set<std::string>{"picture"});
  }
}

// Once the hard link is made the name holds the whole file: a temporary name that cannot be
// removed then leaves the write successful, and is named on standard error as a second name of
// the file, not left there without a word.
TEST_F(ReplaceFileTest, ATemporaryNameThatCannotBeRemovedAfterTheLinkIsReported) {
  const compat::FreeNameCalls calls{[](const char*, const char*) {
                                      errno = EINVAL;
                                      return -1;
                                    },
                                    [](const char*) {
                                      errno = EIO;
                                      return -1;
                                    }};
  compat::SetFreeNameCallsForTesting(&calls);
  testing::internal::CaptureStderr();
  const bool written = Write("picture", "new picture", ExistingName::kKeep);
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(written);
  EXPECT_EQ(Content("picture"), "new picture");
  const std::set<std::string> names = Names();
  ASSERT_EQ(names.size(), 2u);
  const std::string temp = *names.rbegin();
  EXPECT_EQ(*names.begin(), "picture");
  EXPECT_TRUE(fs::equivalent("picture", temp)) << temp;
  EXPECT_NE(said.find("picture is written, but its temporary file " + temp), std::string::npos) << said;
  EXPECT_NE(said.find(std::strerror(EIO)), std::string::npos) << said;
}

}  // namespace
