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
// Makes `host` the one MdCallBack12 serves, unless another host is; answers
// whether `host` is now the active one.
bool ClaimActiveHost(Host* host);
// Ends `host`'s turn as the active host, if it has it.
void ReleaseActiveHost(Host* host);
}  // namespace vhost
