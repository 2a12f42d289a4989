// Processes: this program's path, the process snapshot over /proc, starting another program
// and the string helpers the guard uses.
// CreateProcessA maps the command "Config.exe" to the configuration program
// `brisvane-config` in this program's own folder (other names are resolved as paths against the
// working directory); WaitForSingleObject on the process handle waits for it to end.
#pragma once

#include "compat/win32/kernel.h"

constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002u;
constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001u;
constexpr DWORD STARTF_FORCEONFEEDBACK = 0x00000040u;

struct PROCESSENTRY32 {
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  CHAR szExeFile[MAX_PATH];
};
using LPPROCESSENTRY32 = PROCESSENTRY32*;

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// This program's full path (module NULL); the length copied, 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
// The part after the last '\\' or '/'.
LPSTR PathFindFileNameA(LPCSTR path);

// A snapshot of the running processes: szExeFile is the file name of each one's executable.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL Process32First(HANDLE snapshot, LPPROCESSENTRY32 entry);
BOOL Process32Next(HANDLE snapshot, LPPROCESSENTRY32 entry);

// Starts the program named by the command line's first word; the rest are its arguments.
// FALSE with ERROR_FILE_NOT_FOUND when there is no such program.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// Copies at most length - 1 characters and always ends the copy with 0.
LPSTR lstrcpynA(LPSTR dest, LPCSTR source, int length);
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);
int lstrlenA(LPCSTR text);
