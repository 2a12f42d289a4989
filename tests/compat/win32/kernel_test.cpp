// Kernel objects: mutexes, named mutexes, waits, processes and the process snapshot.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

TEST(MutexTest, UnnamedMutexIsRecursiveAndOwnedByItsThread) {
  HANDLE m = CreateMutexA(nullptr, FALSE, nullptr);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(m, INFINITE), WAIT_OBJECT_0);
  DWORD other = 0, otherRelease = 1;
  std::thread([&] {
    other = WaitForSingleObject(m, 20);
    otherRelease = ReleaseMutex(m);
  }).join();
  EXPECT_EQ(other, WAIT_TIMEOUT);
  EXPECT_FALSE(otherRelease);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_FALSE(ReleaseMutex(m));
  std::thread([&] { other = WaitForSingleObject(m, 20); }).join();
  EXPECT_EQ(other, WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(m));
  EXPECT_FALSE(CloseHandle(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_FAILED);
}

TEST(MutexTest, NamedMutexReportsAnExistingHolder) {
  const std::string name = "Brisvane kernel test " + std::to_string(getpid());
  HANDLE first = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE second = CreateMutexA(nullptr, TRUE, name.c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(ReleaseMutex(first));
  EXPECT_TRUE(CloseHandle(first));
  HANDLE third = CreateMutexA(nullptr, TRUE, name.c_str());
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(third);
  CloseHandle(second);
}

TEST(InterlockedTest, CountsFromManyThreads) {
  LONG volatile count = 0;
  std::thread threads[4];
  for (auto& t : threads)
    t = std::thread([&] {
      for (int i = 0; i < 10000; ++i) {
        InterlockedIncrement(&count);
        InterlockedIncrement(&count);
        InterlockedDecrement(&count);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(count, 40000);
}

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("brisvane_process_" + std::to_string(getpid()));
    fs::create_directories(root_);
    old_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  fs::path root_, old_;
};

TEST_F(ProcessTest, StartedProgramIsWaitedForWithItsArguments) {
  {
    std::ofstream script("Tool.sh");
    script << "#!/bin/sh\nsleep 0.2\necho \"$1\" > out.txt\nexit 3\n";
  }
  fs::permissions("Tool.sh", fs::perms::owner_all);
  char command[] = ".\\tool.sh done";
  STARTUPINFOA startup{};
  startup.cb = 68;
  startup.dwFlags = STARTF_FORCEONFEEDBACK;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info));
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
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (entry.th32ProcessID == GetCurrentProcessId()) {
      found = true;
      EXPECT_STREQ(entry.szExeFile, PathFindFileNameA(path));
    }
  EXPECT_TRUE(found);
  EXPECT_TRUE(CloseHandle(snapshot));
  EXPECT_STREQ(PathFindFileNameA("C:\\games\\brisvane\\Brisvane.exe"), "Brisvane.exe");
}

TEST(StringsTest, BoundedCopiesAndConversions) {
  char out[5];
  lstrcpynA(out, "Brisvane", 5);
  EXPECT_STREQ(out, "Bris");
  const char* text = "今後エラー";
  wchar_t wide[16];
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 16), 6);
  EXPECT_EQ(wide[0], L'今');
  char back[32];
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, sizeof back, nullptr, nullptr),
            static_cast<int>(std::strlen(text)) + 1);
  EXPECT_STREQ(back, text);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, 3, nullptr, nullptr), 0);  // too small
}

}  // namespace
