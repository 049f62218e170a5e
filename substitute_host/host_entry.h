// The host's single entry, exported by the program as Excel exports it, and
// the one host it serves at a time.
#pragma once

#include "excel_api.h"

#if defined(_WIN32)
#define VHOST_PROGRAM_EXPORT extern "C" __declspec(dllexport)
#else
#define VHOST_PROGRAM_EXPORT extern "C" __attribute__((visibility("default")))
#endif

VHOST_PROGRAM_EXPORT int XLL_CALL MdCallBack12(int function, int count, LPXLOPER12* arguments,
                                               LPXLOPER12 result);

namespace vhost {
class Host;
// The host that MdCallBack12 serves; null when none is alive.
void SetActiveHost(Host* host);
}  // namespace vhost
