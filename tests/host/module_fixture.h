// Fixtures that load the built module into a substitute host, as Excel loads
// it, and check at the end that every piece of host memory came back.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "host.h"
#include "text.h"

namespace host_tests {

inline std::u16string U16(const std::string& utf8) { return vhost::Utf8ToUtf16(utf8); }
inline std::string U8(const std::u16string& text) { return vhost::Utf16ToUtf8(text); }

// The folder part of a path, separator included.
inline std::u16string FolderOf(const std::u16string& path) {
    const size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1);
}

class LoadedModule : public ::testing::Test {
protected:
    void SetUp() override { LoadFrom(VOLTARYX_MODULE_PATH); }

    void LoadFrom(const std::string& path) {
        std::string error;
        ASSERT_TRUE(host.Load(path, error)) << error;
    }

    void TearDown() override {
        const vhost::Accounts accounts = host.GetAccounts();
        EXPECT_EQ(accounts.hostBlocksOutstanding, 0) << "host memory not given back";
        EXPECT_EQ(accounts.unknownFrees, 0) << "xlFree of memory the host never handed out";
    }

    vhost::Host host;
};

// The module opened as Excel opens an installed add-in.
class OpenModule : public LoadedModule {
protected:
    void SetUp() override {
        LoadedModule::SetUp();
        ASSERT_EQ(host.Open(), 1);
    }
};

}  // namespace host_tests
