// Declared with the rest of the Windows subset.
#pragma once
#include <windows.h>
