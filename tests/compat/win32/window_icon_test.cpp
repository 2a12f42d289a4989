// Window icons: the picture reader of icon resources, and the icons on a real X11 window
// (_NET_WM_ICON) for a class registered with numbered icons.
#include <gtest/gtest.h>
#include <unistd.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "compat/win32/icon.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the test framework's names.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A 32-bit TGA whose pixel (x, y) is (x, y, x + y, 200 + x) as red, green, blue, alpha.
std::string Tga(int w, int h, bool topDown, int depth = 32, int type = 2) {
  // The 18-byte header follows the TGA layout: byte 2 is the image type (2 uncompressed, 10
  // run-length), bytes 12 to 15 the little-endian width and height, byte 16 the bits per pixel,
  // and byte 17 has 8 alpha bits plus 0x20 when rows run top down.
  std::string b(18, '\0');
  b[2] = static_cast<char>(type);
  b[12] = static_cast<char>(w & 0xFF);
  b[13] = static_cast<char>(w >> 8);
  b[14] = static_cast<char>(h & 0xFF);
  b[15] = static_cast<char>(h >> 8);
  b[16] = static_cast<char>(depth);
  b[17] = static_cast<char>(8 | (topDown ? 0x20 : 0));
  for (int row = 0; row < h; ++row) {
    // Rows stored bottom up begin with the last row: with h = 3, row 0 holds y = 2.
    const int y = topDown ? row : h - 1 - row;
    for (int x = 0; x < w; ++x) {
      // Each pixel is stored blue, green, red, alpha, so reading it as RGBA gives (x, y, x + y,
      // 200 + x).
      b += static_cast<char>((x + y) & 0xFF);  // blue
      b += static_cast<char>(y & 0xFF);
      b += static_cast<char>(x & 0xFF);
      b += static_cast<char>((200 + x) & 0xFF);
    }
  }
  return b;
}

TEST(IconPicture, DecodesEitherRowOrderIntoTopDownRgba) {
  for (bool topDown : {false, true}) {
    compat::IconImage image;
    ASSERT_TRUE(compat::DecodeIconTga(Tga(5, 3, topDown), &image)) << topDown;
    ASSERT_EQ(image.width, 5);
    ASSERT_EQ(image.height, 3);
    // The offset is (y * width + x) * 4 = (2 * 5 + 4) * 4 = 56, where the expected values are red
    // 4, green 2, blue 6 and alpha 200 + 4 = 204.
    const std::uint8_t* p = &image.rgba[(2 * 5 + 4) * 4];  // (4, 2)
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 6);
    EXPECT_EQ(p[3], 204);
  }
}

TEST(IconPicture, RejectsWhatIsNotASmallUncompressedPictureWithAlpha) {
  std::string truncated = Tga(16, 16, false);
  // A 16 by 16 picture missing only its last byte.
  truncated.pop_back();
  std::string rightToLeft = Tga(4, 4, false);
  rightToLeft[17] = static_cast<char>(rightToLeft[17] | 0x10);
  std::string mapped = Tga(4, 4, false);
  mapped[1] = 1;
  std::string longId = Tga(4, 4, false);
  longId[0] = static_cast<char>(255);  // the id field would eat the pixels
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header only", Tga(4, 4, false).substr(0, 18)},
      {"one byte short", truncated},
      {"24-bit", Tga(4, 4, false, 24)},
      {"run-length", Tga(4, 4, false, 32, 10)},
      {"colour map", mapped},
      {"right to left", rightToLeft},
      {"no width", Tga(0, 4, false)},
      {"too wide", Tga(compat::kMaxIconSide + 1, 1, false)},
      {"id past the end", longId},
  };
  for (const auto& c : cases) {
    compat::IconImage image;
    // A width of 77 set before each call shows that a rejected picture leaves the output as it
    // was.
    image.width = 77;
    EXPECT_FALSE(compat::DecodeIconTga(c.bytes, &image)) << c.what;
    EXPECT_EQ(image.width, 77) << c.what;
  }
  compat::IconImage largest;
  // A square of exactly kMaxIconSide is accepted, so the limit is inclusive.
  EXPECT_TRUE(compat::DecodeIconTga(Tga(compat::kMaxIconSide, compat::kMaxIconSide, true), &largest));
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// One picture of a window's _NET_WM_ICON.
struct NetIcon {
  // firstPixel is the first pixel value cut to 32 bits, or 0 for a picture with no pixels.
  unsigned long width, height, firstPixel;
};

// The X11 window behind a window of the stand-in (the newest SDL window).
bool X11WindowOf(SDL_Window* sdl, Display** display, ::Window* window) {
  SDL_SysWMinfo info;
  // The version has to be filled in before SDL_GetWindowWMInfo will answer.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *display = info.info.x11.display;
  *window = info.info.x11.window;
  return true;
}

std::vector<NetIcon> ReadNetIcons(Display* display, ::Window window) {
  std::vector<NetIcon> icons;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom netWmIcon = XInternAtom(display, "_NET_WM_ICON", False);
  // Xlib hands back format-32 property data as an array of long, which is why it is read as
  // unsigned long below; up to 1 << 20 items are asked for.
  if (XGetWindowProperty(display, window, netWmIcon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) != Success || !data)
    return icons;
  const auto* v = reinterpret_cast<const unsigned long*>(data);
  // The property is a run of pictures, each a width, a height and then width * height pixels: a 32
  // and a 16 picture give 2 + 1024 + 2 + 256 = 1284 values.
  for (unsigned long i = 0; i + 2 <= count;) {
    const unsigned long w = v[i], h = v[i + 1];
    // The loop stops at a picture that claims more pixels than remain; count - i - 2 cannot wrap,
    // because the loop condition keeps i + 2 <= count.
    if (w * h > count - i - 2) break;
    icons.push_back({w, h, w * h != 0 ? v[i + 2] & 0xFFFFFFFFul : 0});
    i += 2 + w * h;
  }
  XFree(data);
  return icons;
}

class WindowIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display: " << SDL_GetError();
    if (std::string(SDL_GetCurrentVideoDriver()) != "x11") GTEST_SKIP() << "not an X11 display";
    // mkdtemp replaces the XXXXXX in place and makes the folder.
    char pattern[] = "/tmp/brisvane-icons-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_EQ(system(("mkdir -p " + folder_ + "/data/icon").c_str()), 0);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    ASSERT_EQ(chdir(folder_.c_str()), 0);
  }
  void TearDown() override {
    // SetUp can skip before recording either folder, so TearDown undoes only the steps that took
    // place.
    if (!oldCwd_.empty()) {
      EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
    }
    if (!folder_.empty()) {
      EXPECT_EQ(system(("rm -rf " + folder_).c_str()), 0);
    }
  }
  void WriteIcon(int id, int size) {
    // The picture is named by its resource number and written bottom up, size by size.
    std::ofstream(folder_ + "/data/icon/" + std::to_string(id) + ".tga", std::ios::binary) << Tga(size, size, false);
  }
  // A window of a class registered with these icon resources; its X11 icons.
  std::vector<NetIcon> IconsOfNewWindow(const char* className, int icon, int smallIcon) {
    WNDCLASSEXA wc{};
    wc.cbSize = 48;
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    if (icon) wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(icon));
    if (smallIcon) wc.hIconSm = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(smallIcon));
    wc.lpszClassName = className;
    EXPECT_NE(RegisterClassExA(&wc), 0);
    HWND hwnd = CreateWindowExA(0, className, className, WS_CAPTION | WS_SYSMENU, 0, 0, 200, 150, GetDesktopWindow(),
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(hwnd, nullptr);
    std::vector<NetIcon> icons;
    Display* display = nullptr;
    ::Window window = 0;
    SDL_Window* sdl = nullptr;
    // SDL window ids are tried from 1 to 999, and the window with the highest id found is taken.
    for (Uint32 id = 1; id < 1000; ++id) {
      if (SDL_Window* w = SDL_GetWindowFromID(id)) sdl = w;  // the newest
    }
    // With no SDL window, or one not on X11, the list stays empty.
    if (sdl && X11WindowOf(sdl, &display, &window)) icons = ReadNetIcons(display, window);
    DestroyWindow(hwnd);
    UnregisterClassA(className, nullptr);
    return icons;
  }

  std::string folder_, oldCwd_;
};

TEST_F(WindowIconTest, TheClassIconsReachTheRealWindowLargeAndSmall) {
  WriteIcon(107, 32);
  WriteIcon(108, 16);
  const std::vector<NetIcon> icons = IconsOfNewWindow("IconBoth", 107, 108);
  ASSERT_EQ(icons.size(), 2u);
  // The large icon comes first and the small one second.
  EXPECT_EQ(icons[0].width, 32u);
  EXPECT_EQ(icons[0].height, 32u);
  EXPECT_EQ(icons[1].width, 16u);
  EXPECT_EQ(icons[1].height, 16u);
  EXPECT_EQ(icons[0].firstPixel, 0xC8000000ul) << "pixel (0, 0): alpha 200, black, as 0xAARRGGBB";
}

TEST_F(WindowIconTest, MissingPicturesLeaveTheWindowWithoutIconsButStillMadeOne) {
  WriteIcon(108, 16);
  // Only picture 108 exists, so only the small icon reaches the window.
  const std::vector<NetIcon> onlySmall = IconsOfNewWindow("IconSmall", 107, 108);
  ASSERT_EQ(onlySmall.size(), 1u);
  EXPECT_EQ(onlySmall[0].width, 16u);
  // The helper still expects a window here; it simply has no icons when neither picture exists or
  // no icon is asked for.
  EXPECT_TRUE(IconsOfNewWindow("IconMissing", 109, 110).empty());
  EXPECT_TRUE(IconsOfNewWindow("IconNone", 0, 0).empty());
}

}  // namespace
