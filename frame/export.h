// Marks the two records the host looks up by name; everything else in a
// module stays internal.
#pragma once

#if defined(_WIN32)
#define ZANTH_EXPORT __declspec(dllexport)
#else
#define ZANTH_EXPORT __attribute__((visibility("default")))
#endif
