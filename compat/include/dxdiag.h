// The DirectX diagnostic provider (see compat/win32/dxdiag.h).
#pragma once
#include <windows.h>
#include "compat/win32/dxdiag.h"
