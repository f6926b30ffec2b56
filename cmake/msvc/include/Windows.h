// Windows' file names are not case-sensitive, and code written there (Dear
// ImGui) includes <Windows.h>; Wine's header is windows.h.
#pragma once
#include <windows.h>
