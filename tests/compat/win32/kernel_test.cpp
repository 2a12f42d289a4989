// Kernel objects: mutexes, named mutexes, waits, processes and the process snapshot.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "compat/win32/debug_output.h"
#include "support/temp_path.h"

namespace fs = std::filesystem;

namespace {

TEST(MutexTest, UnnamedMutexIsRecursiveAndOwnedByItsThread) {
  HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
  ASSERT_NE(m, nullptr);
  // Both waits from the owning thread return at once: the mutex counts nested acquisitions instead
  // of deadlocking.
  EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);
  DWORD other = 0, otherRelease = 1;
  // A thread that does not own the mutex times out after 20 ms, and its ReleaseMutex fails.
  std::thread([&] {
    other = WaitForSingleObject(m, 20);
    otherRelease = ReleaseMutex(m);
  }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  EXPECT_FALSE(otherRelease);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  // Two acquisitions take exactly two releases, so a third release fails.
  EXPECT_FALSE(ReleaseMutex(m));
  // Once the count reaches zero, another thread can acquire the mutex.
  std::thread([&] { other = WaitForSingleObject(m, 20); }).join();
  EXPECT_EQ(other, WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(m));
  // After the close, the handle is dead: a second close fails and a wait returns WAIT_FAILED.
  EXPECT_FALSE(CloseHandle(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_FAILED);
}

TEST(MutexTest, NamedMutexReportsAnExistingHolder) {
  // The process id in the name keeps concurrent test runs from meeting on the same named mutex.
  const std::string name = "Brisvane kernel test " + std::to_string(getpid());
  HANDLE first = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // Creating an existing name still returns a handle, and it signals the clash through the last
  // error.
  HANDLE second = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(ReleaseMutex(first));
  EXPECT_TRUE(CloseHandle(first));
  // The second handle is still open here. Even so, the name reports as new once the holding handle
  // has been released and closed.
  HANDLE third = CreateMutexA(nullptr, TRUE, name.c_str());
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(third);
  CloseHandle(second);
}

// The named mutex's lock lives in a meeting folder of the user's own; these tests point the
// runtime and temporary folders at a scratch tree so that no other run's lock is touched.
class NamedMutexFolderTest : public ::testing::Test {
 protected:
  // Records whether each variable was set at all, so TearDown can restore an unset variable as
  // unset rather than as empty.
  void SetUp() override {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value ? value : "", value != nullptr});
    }
    root_ = fs::temp_directory_path() / ("brisvane_lockfolder_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "tmp");
    // With XDG_RUNTIME_DIR gone, the lock falls back to TMPDIR; folder_ is the path that fallback
    // is expected to use.
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
    folder_ = root_ / "tmp" / ("brisvane-" + std::to_string(getuid()));
    report_.clear();
    // report_ is static so the sink lambda needs no capture. Every debug message the runtime
    // writes during the test is appended to it.
    previousSink_ = compat::SetDebugOutputSinkForTesting([](const char* text) { report_ += text; });
  }
  void TearDown() override {
    compat::SetDebugOutputSinkForTesting(previousSink_);
    for (const Saved& s : saved_) {
      if (s.set) setenv(s.name, s.value.c_str(), 1);
      else unsetenv(s.name);
    }
    fs::remove_all(root_);
  }
  std::string Name() const { return "Brisvane lock folder test " + std::to_string(getpid()); }

  struct Saved {
    const char* name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
  fs::path root_, folder_;
  compat::DebugOutputSink previousSink_ = nullptr;
  static inline std::string report_;
};

TEST_F(NamedMutexFolderTest, TheFallbackFolderIsMadeForThisUserAloneAndHoldsTheLock) {
  HANDLE first = CreateMutexA(nullptr, TRUE, Name().c_str());
  ASSERT_NE(first, nullptr) << report_;
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  struct stat st {};
  ASSERT_EQ(lstat(folder_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The folder must allow its owner alone (mode 0700), and that owner must be the effective user.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
  HANDLE second = CreateMutexA(nullptr, TRUE, Name().c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  CloseHandle(second);
  CloseHandle(first);
  // A successful create writes nothing to the debug output.
  EXPECT_EQ(report_, "");
}

TEST_F(NamedMutexFolderTest, AMissingRuntimeFolderIsReportedAndNoLockIsMade) {
  // The runtime folder now points at a path that does not exist. The runtime must report it rather
  // than create it.
  setenv("XDG_RUNTIME_DIR", (root_ / "gone").c_str(), 1);
  EXPECT_EQ(CreateMutexA(nullptr, TRUE, Name().c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_NE(report_.find("cannot make the folder " + (root_ / "gone").string()), std::string::npos) << report_;
  EXPECT_FALSE(fs::exists(root_ / "gone"));
}

// A fallback name that somebody else made first, or made into something else, is refused: the
// lock is not made in it, nothing is written there, and the report names the folder.
TEST_F(NamedMutexFolderTest, AFallbackFolderThatIsNotThisUsersOwnIsRefused) {
  struct Case {
    const char* what;
    std::function<bool()> make;  // false: cannot be set up here
    const char* reason;
  };
  const Case cases[] = {
      {"a link to a folder of the user's own",
       [&] {
         // The link's target is a proper owner-only folder, yet the link in the fallback name must
         // still be refused.
         fs::create_directory(root_ / "elsewhere");
         fs::permissions(root_ / "elsewhere", fs::perms::owner_all, fs::perm_options::replace);
         fs::create_directory_symlink(root_ / "elsewhere", folder_);
         return true;
       },
       "is a link or a file"},
      {"a file", [&] { return std::ofstream(folder_).good(); }, "is a link or a file"},
      {"a folder open to everybody",
       [&] {
         fs::create_directory(folder_);
         // perms::all is mode 777, which is the mode the expected report quotes.
         fs::permissions(folder_, fs::perms::all, fs::perm_options::replace);
         return true;
       },
       "is open to other users (mode 777"},
      {"a folder of another user",
       [&] {
         fs::create_directory(folder_);
         fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace);
         return chown(folder_.c_str(), 65534, 65534) == 0;  // only root can give it away
       },
       "belongs to user 65534"},
  };
  for (const Case& c : cases) {
    // Each case starts with nothing at either path and an empty report, so the checks below see
    // only this case's output.
    fs::remove_all(folder_);
    fs::remove_all(root_ / "elsewhere");
    report_.clear();
    if (!c.make()) {
      std::printf("skipped: %s (cannot be made by this user)\n", c.what);
      continue;
    }
    EXPECT_EQ(CreateMutexA(nullptr, TRUE, Name().c_str()), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << c.what;
    // A space after the folder path shows the report names the folder itself, not some path inside
    // it.
    EXPECT_NE(report_.find(folder_.string() + " "), std::string::npos) << c.what << ": " << report_;
    EXPECT_NE(report_.find(c.reason), std::string::npos) << c.what << ": " << report_;
    // Checks the refused folder and the link's target, so no lock file has been written through
    // either of them.
    for (const fs::path& place : {folder_, root_ / "elsewhere"}) {
      if (fs::is_directory(place)) {
        EXPECT_TRUE(fs::is_empty(place)) << c.what;
      }
    }
  }
}

TEST(InterlockedTest, CountsFromManyThreads) {
  LONG volatile count = 0;
  std::thread threads[4];
  for (auto& t : threads)
    t = std::thread([&] {
      // Each iteration nets +1, so 4 threads times 10000 gives 40000. Any lost update would leave
      // the count short.
      for (int i = 0; i < 10000; ++i) {
        InterlockedIncrement(&count);
        InterlockedIncrement(&count);
        InterlockedDecrement(&count);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(count, 40000);
}

using ProcessTest = ScratchFolderTest;

TEST_F(ProcessTest, StartedProgramIsWaitedForWithItsArguments) {
  {
    // The script is written as Tool.sh but started as .\tool.sh. The start therefore has to match
    // case and backslashes to find it.
    std::ofstream script("Tool.sh");
    script << "#!/bin/sh\nsleep 0.2\necho \"$1\" > out.txt\nexit 3\n";
  }
  fs::permissions("Tool.sh", fs::perms::owner_all);
  // A writable array, because CreateProcessA takes a modifiable command line.
  char command[] = ".\\tool.sh done";
  STARTUPINFOA startup{};
  startup.cb = 68;
  startup.dwFlags = STARTF_FORCEONFEEDBACK;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
  // The script sleeps 0.2 s before exiting, so the wait has to block until the child ends. Exit
  // code 3 and the word in out.txt show that the exit status and the argument came through.
  EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 3u);
  std::ifstream out("out.txt");
  std::string word;
  out >> word;
  EXPECT_EQ(word, "done");
  EXPECT_TRUE(CloseHandle(info.hThread));
  EXPECT_TRUE(CloseHandle(info.hProcess));
}

TEST_F(ProcessTest, MissingProgramFailsWithoutStartingAnything) {
  for (const char* name : {"Config.exe", "nothing_here.exe"}) {
    char command[64];
    // Copies the name into a writable buffer for the same reason as the command line above.
    std::snprintf(command, sizeof command, "%s", name);
    STARTUPINFOA startup{};
    startup.cb = 68;
    PROCESS_INFORMATION info{};
    EXPECT_FALSE(CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
        << name;  // there is no configuration program beside the test program
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  }
}

TEST(ProcessSnapshotTest, ListsThisProcessUnderItsExecutableName) {
  char path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32 entry;
  entry.dwSize = 296;
  bool found = false;
  // Walks every snapshot entry and compares this process's entry with the file-name part of its
  // own module path.
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (entry.th32ProcessID == GetCurrentProcessId()) {
      found = true;
      EXPECT_STREQ(entry.szExeFile, PathFindFileNameA(path));
    }
  EXPECT_TRUE(found);
  EXPECT_TRUE(CloseHandle(snapshot));
  // PathFindFileNameA returns what follows the last backslash.
  EXPECT_STREQ(PathFindFileNameA("C:\\games\\brisvane\\Brisvane.exe"), "Brisvane.exe");
}

TEST(StringsTest, BoundedCopiesAndConversions) {
  char out[5];
  // The count includes the terminating zero, so 5 leaves room for 4 characters.
  lstrcpynA(out, "Brisvane", 5);
  EXPECT_STREQ(out, "Bris");
  const char* text = "今後エラー";
  wchar_t wide[16];
  // A length of -1 counts the terminator, so five characters give 6 wide characters.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 16), 6);
  EXPECT_EQ(wide[0], L'今');
  char back[32];
  // Converting back yields strlen(text) + 1 bytes, the same bytes as the input.
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, sizeof back, nullptr, nullptr),
            static_cast<int>(std::strlen(text)) + 1);
  EXPECT_STREQ(back, text);
  // A 3-byte buffer cannot hold the result, and the call returns 0 rather than a partial count.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, 3, nullptr, nullptr), 0);  // too small
}

}  // namespace
