// An output stream to the debugger: every character reaches OutputDebugStringA at once.
#pragma once

#include <ostream>
#include <streambuf>

#include <windows.h>

class CDebugStreamBuf : public std::streambuf {
 protected:
  int_type overflow(int_type c) override;
  int sync() override;
};

class CDebugStream : public std::ostream {
 public:
  CDebugStream();

 private:
  CDebugStreamBuf m_Buf;
};
