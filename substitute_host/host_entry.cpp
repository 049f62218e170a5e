/*
 * Passes the add-in's host calls to the active host through one atomic pointer, which a host can
 * claim only while it is null and which only its holder can clear.
 */
#include "host_entry.h"

#include <atomic>

#include "host.h"

namespace vhost {
namespace {
std::atomic<Host*> g_active{nullptr};
}

bool ClaimActiveHost(Host* host) {
    Host* none = nullptr;
    return g_active.compare_exchange_strong(none, host);
}

void ReleaseActiveHost(Host* host) {
    Host* expected = host;
    g_active.compare_exchange_strong(expected, nullptr);
}

}  // namespace vhost

int XLL_CALL MdCallBack12(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    vhost::Host* host = vhost::g_active.load();
    if (host == nullptr) return xlretFailed;
    return host->Serve(function, count, arguments, result);
}
