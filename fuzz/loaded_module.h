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

// The loaded module with a few cells of every kind on its sheet.
inline vhost::Host& SheetHost() {
    static vhost::Host& host = []() -> vhost::Host& {
        vhost::Host& h = LoadedModule();
        // A few cells of every kind, one of them not calculated yet.
        h.SetCell(0, 0, vhost::Value::Number(1000));
        h.SetCell(1, 0, vhost::Value::Number(2200));
        h.SetCell(2, 0, vhost::Value::Text(u"4700"));
        h.SetCell(0, 1, vhost::Value::Error(xlerrNA));
        h.SetCell(1, 1, vhost::Value::Boolean(true));
        h.SetCell(2, 1, vhost::Value::Number(-1));
        return h;
    }();
    return host;
}

// Every piece of host memory handed to the module came back, and nothing
// else was handed back.
inline void CheckHostMemory(const vhost::Host& host) {
    const vhost::Accounts accounts = host.GetAccounts();
    FUZZ_CHECK(accounts.hostBlocksOutstanding == 0, "host memory not given back");
    FUZZ_CHECK(accounts.unknownFrees == 0, "xlFree of memory the host never handed out");
}

}  // namespace fuzzing
