// The DirectX version check, the debug stream, the runtime's random numbers and the worker
// thread.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "compat/win32/dxdiag.h"
#include "compat/win32/version_info.h"
#include "framework/platform/debug_stream.h"
#include "framework/platform/dx_version.h"
#include "framework/thread/thread.h"
#include "support/started_threads.h"

namespace {

TEST(DxVersionTest, DiagnosticProviderAnswersNineZeroC) {
  DWORD version = 0;
  char text[16];
  ASSERT_EQ(GetDXVersion(&version, text, sizeof text), S_OK);
  // The major version is in the upper 16 bits and 3 is in the lower bits, which the text shows as
  // 9.0c.
  EXPECT_EQ(version, 0x90003u);
  EXPECT_STREQ(text, "9.0c");
  EXPECT_GE(version, 0x90000u);  // enough to start
}

TEST(DxVersionTest, TextIsOptionalAndBounded) {
  DWORD version = 0;
  char text[4] = {'x', 'x', 'x', 'x'};
  // Length 0 writes nothing. Length 3 keeps two characters and the terminator, and a null version
  // or a null text still fills the other output.
  EXPECT_EQ(GetDXVersion(&version, text, 0), S_OK);
  EXPECT_EQ(text[0], 'x');  // length 0: nothing written
  EXPECT_EQ(GetDXVersion(nullptr, text, 3), S_OK);
  EXPECT_STREQ(text, "9.");
  EXPECT_EQ(GetDXVersion(&version, nullptr, 10), S_OK);
  EXPECT_EQ(version, 0x90003u);
}

TEST(DxVersionTest, FileVersionFallbackFindsNothingHere) {
  DWORD major = 7, minor = 7;
  char letter = 'q';
  // With no system files to read, the fallback still returns S_OK, with both numbers at 0 and the
  // letter a space.
  EXPECT_EQ(GetDirectXVersionViaFileVersions(&major, &minor, &letter), S_OK);
  EXPECT_EQ(major, 0u);
  EXPECT_EQ(minor, 0u);
  EXPECT_EQ(letter, ' ');
  std::uint64_t version = 0;
  // A null path or a null output gives E_INVALIDARG. A file whose version cannot be read gives
  // E_FAIL.
  EXPECT_EQ(GetFileVersion(nullptr, &version), E_INVALIDARG);
  EXPECT_EQ(GetFileVersion("/usr/lib/d3d9.dll", nullptr), E_INVALIDARG);
  EXPECT_EQ(GetFileVersion("/usr/lib/d3d9.dll", &version), E_FAIL);
}

TEST(DxVersionTest, VersionsCompareAsUnsigned64BitValues) {
  struct Case {
    std::uint64_t a, b;
    int result;
  };
  // MakeInt64 packs four 16-bit parts with the most significant first, so the leftmost differing
  // part decides. 0xFFFF in the top part compares as larger because the compare is unsigned.
  for (const Case c : {Case{MakeInt64(4, 8, 0, 400), MakeInt64(4, 7, 0, 700), 1},
                       Case{MakeInt64(4, 2, 0, 95), MakeInt64(4, 2, 0, 95), 0},
                       Case{MakeInt64(6, 0, 0, 0), MakeInt64(0xFFFF, 0, 0, 0), -1},
                       Case{MakeInt64(5, 1, 2600, 881), MakeInt64(5, 1, 2600, 901), -1}})
    EXPECT_EQ(CompareLargeInts(c.a, c.b), c.result);
}

std::string g_debugOutput;
int g_debugCalls = 0;
// Stands in as the debug output sink. The call count shows that CDebugStream sends one character
// per call.
void CaptureDebug(const char* text) {
  g_debugOutput += text;
  ++g_debugCalls;
}

TEST(DebugStreamTest, EveryCharacterReachesTheDebuggerAtOnce) {
  auto previous = compat::SetDebugOutputSinkForTesting(CaptureDebug);
  g_debugOutput.clear();
  g_debugCalls = 0;
  {
    CDebugStream out;
    out << "Joystick " << 42;
    EXPECT_EQ(g_debugOutput, "Joystick 42");  // before any flush
    out << std::endl;
    EXPECT_TRUE(out.good());
  }
  // 11 calls come from the characters of "Joystick 42" and one from the newline of endl.
  EXPECT_EQ(g_debugCalls, 12);
  g_debugCalls = 0;
  {
    CDebugStream out;
    out << '\n' << std::flush;
  }
  // The flush itself sends nothing more.
  EXPECT_EQ(g_debugCalls, 1);
  compat::SetDebugOutputSinkForTesting(previous);
}

// rand() as the game's own code calls it, through <windows.h> and <cstdlib> alike.
TEST(RuntimeRandomTest, FollowsTheWindowsRuntimeSequence) {
  // srand(1) must give the Windows runtime's sequence. Over 100000 draws, seed 12345 must reach
  // both ends of 0 to RAND_MAX.
  srand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int value : expected) EXPECT_EQ(rand(), value);
  std::srand(12345);
  int low = 32767, high = 0;
  for (int i = 0; i < 100000; ++i) {
    const int r = std::rand();
    low = std::min(low, r);
    high = std::max(high, r);
  }
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, RAND_MAX);
  EXPECT_EQ(RAND_MAX, 32767);
}

class Worker : public CThread {
 public:
  void Run() override {
    // Run waits for release, so the test can see THREAD_RUNNING before it lets the thread finish.
    // built shows that Run's work is visible after the thread ends.
    started = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    built = 7;
  }
  // Exposes the thread handle to the priority test.
  std::uintptr_t Handle() const { return m_Thread; }
  std::atomic<bool> started{false};
  std::atomic<bool> release{false};
  int built = 0;
};

TEST(WorkerThreadTest, StatesRunIdleRunningFinished) {
  Worker worker;
  EXPECT_EQ(worker.GetState(), THREAD_IDLE);
  // A return of -1 is treated as failure to start.
  EXPECT_NE(worker.Start(), static_cast<std::uintptr_t>(-1));
  EXPECT_EQ(worker.GetState(), THREAD_RUNNING);
  worker.release = true;
  ASSERT_TRUE(StartedThreadsEnded());
  EXPECT_EQ(worker.GetState(), THREAD_FINISHED);
  EXPECT_EQ(worker.built, 7);
}

TEST(WorkerThreadTest, RaisingThePriorityOfARunningThenAFinishedThreadIsSafe) {
  Worker worker;
  worker.Start();
  HANDLE handle = reinterpret_cast<HANDLE>(worker.Handle());
  worker.SetPriority(THREAD_PRIORITY_HIGHEST);
  EXPECT_EQ(GetThreadPriority(handle), THREAD_PRIORITY_HIGHEST);
  // Setting the same priority again while the thread runs is accepted.
  worker.SetPriority(THREAD_PRIORITY_HIGHEST);
  worker.release = true;
  ASSERT_TRUE(StartedThreadsEnded());
  EXPECT_EQ(worker.GetState(), THREAD_FINISHED);
  // Once the thread has ended its handle has closed itself.
  EXPECT_FALSE(SetThreadPriority(handle, THREAD_PRIORITY_NORMAL));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

class Instant : public CThread {
 public:
  void Run() override {}
};

TEST(WorkerThreadTest, RunThatReturnsAtOnceFinishesWithoutTheOwner) {
  Instant worker;
  worker.Start();
  const int state = worker.GetState();
  // Run returns at once, so the thread may already be done when the state is read. Either state is
  // accepted.
  EXPECT_TRUE(state == THREAD_RUNNING || state == THREAD_FINISHED);
  ASSERT_TRUE(StartedThreadsEnded());
  EXPECT_EQ(worker.GetState(), THREAD_FINISHED);
}

}  // namespace

namespace {

// A diagnostic provider that knows the major and minor version but has no letter property.
class PartialContainer : public IDxDiagContainer {
 public:
  // root_ decides the level: a root hands out one child, and a child has none.
  explicit PartialContainer(bool root) : root_(root) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs_; }
  // Starts at 1 and deletes itself when the count reaches 0, as COM reference counting requires.
  ULONG Release() override {
    const ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }
  HRESULT GetNumberOfChildContainers(DWORD*) override { return E_NOTIMPL; }
  HRESULT EnumChildContainerNames(DWORD, LPWSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT GetChildContainer(LPCWSTR, IDxDiagContainer** child) override {
    *child = root_ ? new PartialContainer(false) : nullptr;
    return root_ ? S_OK : E_INVALIDARG;
  }
  HRESULT GetNumberOfProps(DWORD*) override { return E_NOTIMPL; }
  HRESULT EnumPropNames(DWORD, LPWSTR, DWORD) override { return E_NOTIMPL; }
  // Every property but the letter answers the unsigned 9, so major and minor read as 9 while the
  // letter lookup fails.
  HRESULT GetProp(LPCWSTR name, VARIANT* value) override {
    if (std::wstring(name) == L"szDirectXVersionLetter") return E_INVALIDARG;
    value->vt = VT_UI4;
    value->ulVal = 9;
    return S_OK;
  }

 private:
  bool root_;
  ULONG refs_ = 1;
};

class PartialProvider : public IDxDiagProvider {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }
  // Accepts only init parameters whose dwSize is 16.
  HRESULT Initialize(DXDIAG_INIT_PARAMS* params) override { return params->dwSize == 16 ? S_OK : E_INVALIDARG; }
  HRESULT GetRootContainer(IDxDiagContainer** root) override {
    *root = new PartialContainer(true);
    return S_OK;
  }

 private:
  ULONG refs_ = 1;
};

// Hands the caller a new PartialProvider with its single reference.
HRESULT CreatePartialProvider(REFIID, void** object) {
  *object = static_cast<IDxDiagProvider*>(new PartialProvider);
  return S_OK;
}

TEST(DxVersionTest, WithoutTheLetterTheFileVersionsDecide) {
  // RegisterComClass returns the factory it replaces, which is put back at the end.
  const compat::ComFactory real = compat::RegisterComClass(CLSID_DxDiagProvider, CreatePartialProvider);
  ASSERT_NE(real, nullptr);
  DWORD major = 0, minor = 0;
  char letter = ' ';
  // The missing letter fails the whole lookup. The major found before the failure is still
  // written.
  EXPECT_EQ(GetDirectXVersionViaDxDiag(&major, &minor, &letter), E_FAIL);
  EXPECT_EQ(major, 9u);  // what was found stays
  DWORD version = 1;
  char text[8];
  EXPECT_EQ(GetDXVersion(&version, text, sizeof text), S_OK);
  EXPECT_EQ(version, 0u);  // no system files here: start-up would refuse to run
  EXPECT_STREQ(text, "0.0");
  compat::RegisterComClass(CLSID_DxDiagProvider, real);
}

}  // namespace

namespace {

// One test row: a file name and its four version parts, with the most significant first.
struct FileVersion {
  const char* file;
  WORD w, x, y, z;
};

TEST(DxVersionTest, FileVersionRowsDecideTheFallback) {
  struct Case {
    std::vector<FileVersion> files;
    DWORD major, minor;
    char letter;
  };
  // Each case lists the files present in the system folder and the major, minor and letter that
  // the fallback must derive from them.
  const Case cases[] = {
      {{{"ddraw.dll", 4, 6, 0, 436}}, 6, 1, ' '},
      {{{"ddraw.dll", 4, 6, 0, 435}, {"dplayx.dll", 4, 6, 3, 518}}, 6, 1, 'a'},
      {{{"ddraw.dll", 6, 0, 0, 0}}, 7, 0, ' '},  // passes rows 1 to 10, never the 4 / 5 rows
      {{{"ddraw.dll", 5, 1, 2600, 0}, {"d3d8.dll", 5, 1, 2600, 901}}, 8, 1, 'a'},
      {{{"ddraw.dll", 4, 8, 0, 400}, {"d3d8.dll", 4, 8, 1, 900}}, 8, 1, ' '},
      {{{"ddraw.dll", 4, 8, 0, 400}, {"mpg2splt.ax", 6, 3, 1, 885}, {"dpnet.dll", 5, 2, 3677, 134}}, 8, 2, ' '},
      {{{"d3d9.dll", 0, 0, 0, 1}}, 9, 0, ' '},
      {{{"d3drg8x.dll", 4, 4, 0, 69}}, 0, 0, ' '},
  };
  char folder[MAX_PATH];
  GetSystemDirectoryA(folder, MAX_PATH);
  for (const Case& c : cases) {
    compat::ClearFileVersionsForTesting();
    for (const FileVersion& f : c.files)
      compat::SetFileVersionForTesting((std::string(folder) + "\\" + f.file).c_str(), MAKELONG(f.x, f.w),
                                       MAKELONG(f.z, f.y));
    DWORD major = 99, minor = 99;
    char letter = '?';
    EXPECT_EQ(GetDirectXVersionViaFileVersions(&major, &minor, &letter), S_OK);
    EXPECT_EQ(major, c.major) << c.files[0].file << " " << c.files.size();
    EXPECT_EQ(minor, c.minor) << c.files[0].file << " " << c.files.size();
    EXPECT_EQ(letter, c.letter) << c.files[0].file << " " << c.files.size();
  }
  compat::ClearFileVersionsForTesting();
}

TEST(DxVersionTest, GetFileVersionReadsTheRootBlock) {
  // The two words are read back as one 64-bit value, equal to MakeInt64(5, 1, 2600, 881).
  compat::SetFileVersionForTesting("C:\\x\\d3d8.dll", MAKELONG(1, 5), MAKELONG(881, 2600));
  std::uint64_t version = 0;
  EXPECT_EQ(GetFileVersion("C:\\x\\d3d8.dll", &version), S_OK);
  EXPECT_EQ(version, MakeInt64(5, 1, 2600, 881));
  compat::ClearFileVersionsForTesting();
}

}  // namespace
