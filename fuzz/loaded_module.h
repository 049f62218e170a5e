// The built module loaded into the substitute host once per fuzzing
// process, and opened as Excel opens an installed add-in.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "host.h"

namespace fuzzing {

inline vhost::Host& LoadedModule() {
    static vhost::Host* host = [] {
        auto* h = new vhost::Host();
        std::string error;
        if (!h->Load(VOLTARYX_MODULE_PATH, error)) {
            std::fprintf(stderr, "cannot load %s: %s\n", VOLTARYX_MODULE_PATH, error.c_str());
            std::exit(1);
        }
        h->RecordCalls(false);
        if (h->Open() != 1) Violated("xlAutoOpen did not answer 1");
        return h;
    }();
    return *host;
}

// Every piece of host memory handed to the module came back, and nothing
// else was handed back.
inline void CheckHostMemory(const vhost::Host& host) {
    const vhost::Accounts accounts = host.GetAccounts();
    FUZZ_CHECK(accounts.hostBlocksOutstanding == 0, "host memory not given back");
    FUZZ_CHECK(accounts.unknownFrees == 0, "xlFree of memory the host never handed out");
}

}  // namespace fuzzing
