// The debugger output stream: no put area, so every character reaches overflow.
#include "framework/platform/debug_stream.h"

CDebugStreamBuf::int_type CDebugStreamBuf::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char text[2] = {traits_type::to_char_type(c), '\0'};
  OutputDebugStringA(text);
  return c;
}

int CDebugStreamBuf::sync() { return 0; }

CDebugStream::CDebugStream() : std::ostream(nullptr) { rdbuf(&m_Buf); }
