// Many copies of the Linux module loaded into one process at once, as a
// host that loads an add-in per workbook or a long-lived test process may
// load it. Each copy is a file of its own (an in-memory file here), so the
// loader maps it anew, with thread-local storage of its own: a module whose
// thread-locals claimed the C library's small static reserve would fail to
// load after a couple of hundred copies ("cannot allocate memory in static
// TLS block"). Each copy also runs its lifecycle, whose host calls make and
// release temporaries through those thread-locals.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "excel_api.h"

namespace {

constexpr int kCopies = 300;

int g_hostCalls = 0;

// A host that answers every call with failure, as one without a workbook
// open might: the lifecycle still makes its temporaries and lets them go.
int XLL_CALL RefusingHost(int, int, LPXLOPER12*, LPXLOPER12) {
    ++g_hostCalls;
    return xlretFailed;
}

TEST(ManyCopies, ThreeHundredCopiesLoadAndRunInOneProcess) {
    std::ifstream file(VOLTARYX_MODULE_PATH, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    std::vector<void*> modules;
    std::vector<int> files;
    for (int i = 0; i < kCopies; ++i) {
        const int fd = memfd_create(("Voltaryx-copy-" + std::to_string(i) + ".so").c_str(), 0);
        ASSERT_GE(fd, 0);
        files.push_back(fd);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        void* module = dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << "copy " << i + 1 << ": " << dlerror();
        modules.push_back(module);
        using Setter = void(XLL_CALL*)(int(XLL_CALL*)(int, int, LPXLOPER12*, LPXLOPER12));
        auto setter = reinterpret_cast<Setter>(dlsym(module, "SetExcel12EntryPt"));
        auto open = reinterpret_cast<int(XLL_CALL*)()>(dlsym(module, "xlAutoOpen"));
        auto close = reinterpret_cast<int(XLL_CALL*)()>(dlsym(module, "xlAutoClose"));
        ASSERT_TRUE(setter && open && close);
        setter(&RefusingHost);
        const int before = g_hostCalls;
        open();
        close();
        EXPECT_GT(g_hostCalls, before) << "copy " << i + 1;
    }
    for (void* module : modules) dlclose(module);
    for (int fd : files) close(fd);
}

}  // namespace
