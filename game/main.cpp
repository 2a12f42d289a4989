// The program's start on Linux: hands over to WinMain as the system would, with a "show normal"
// command. The command line is not read.
#include <windows.h>

#include "game/win_main.h"

int main() {
  char commandLine[] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL);
}
