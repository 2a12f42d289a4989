// The Windows types keep the 32-bit sizes and sign rules that the game's arithmetic relies on.
#include <windows.h>

#include <gtest/gtest.h>

TEST(WinTypes, SizesAndResultCodes) {
  static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(HRESULT) == 4);
  static_assert(sizeof(LARGE_INTEGER) == 8);
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_EQ(static_cast<DWORD>(E_OUTOFMEMORY), 0x8007000Eu);
  EXPECT_TRUE(IsEqualIID(IID_IUnknown, IID_IUnknown));
}
