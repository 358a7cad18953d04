// The calling convention of every function that crosses the host boundary:
// the gauge routines, module init and deinit, element, string and mouse
// callbacks, and the host's service operations. The 32-bit Windows host calls
// them as __stdcall; where that convention does not exist (x86-64) the macro
// is empty and the platform's one convention applies.
#pragma once

#if defined(_WIN32) && defined(__i386__)
#define ZANTH_CALL __stdcall
#else
#define ZANTH_CALL
#endif
