#include "host_entry.h"

#include <atomic>

#include "host.h"

namespace vhost {
namespace {
std::atomic<Host*> g_active{nullptr};
}

void SetActiveHost(Host* host) { g_active.store(host); }

}  // namespace vhost

int XLL_CALL MdCallBack12(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    vhost::Host* host = vhost::g_active.load();
    if (host == nullptr) return xlretFailed;
    return host->Serve(function, count, arguments, result);
}
