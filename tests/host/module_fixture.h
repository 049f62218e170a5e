// Fixtures that load the built module into a substitute host, as Excel loads
// it, and check at the end that every piece of host memory came back.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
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

// True when `text` has the shape of `pattern`: in the pattern 'A' stands for
// an upper-case letter, 'a' for a lower-case one, '9' for a digit, '_' for a
// space or a digit, and every other character for itself.
inline bool HasShape(const std::string& text, const std::string& pattern) {
    if (text.size() != pattern.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        switch (pattern[i]) {
            case 'A': if (!(c >= 'A' && c <= 'Z')) return false; break;
            case 'a': if (!(c >= 'a' && c <= 'z')) return false; break;
            case '9': if (!digit) return false; break;
            case '_': if (!digit && c != ' ') return false; break;
            default: if (c != pattern[i]) return false;
        }
    }
    return true;
}

// The greeting's line with the build's date and time as the compiler writes
// them (Mmm dd yyyy, hh:mm:ss), without its line feed.
constexpr char kBuildLineShape[] = "build date: Aaa _9 9999, time: 99:99:99";
inline bool IsBuildLine(const std::string& line) { return HasShape(line, kBuildLineShape); }

// The add-in asks Excel to open its companion workbook only when the file is
// there; it never reads it, so any file will do.
inline void PlaceCompanionWorkbook(const std::filesystem::path& folder) {
    std::ofstream(folder / "Voltaryx.xlam") << "companion workbook";
}

// A copy of the built module alone in a new folder under the temporary
// folder, removed again at the end.
class ModuleCopy {
public:
    explicit ModuleCopy(const std::string& name) {
        folder_ = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(std::random_device{}()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        const std::filesystem::path module(VOLTARYX_MODULE_PATH);
        path_ = (folder_ / module.filename()).string();
        std::filesystem::copy_file(module, path_);
    }
    ~ModuleCopy() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    ModuleCopy(const ModuleCopy&) = delete;
    ModuleCopy& operator=(const ModuleCopy&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    const std::string& Path() const { return path_; }

private:
    std::filesystem::path folder_;
    std::string path_;
};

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

// A copy of the module with its companion workbook beside it, as installed.
class ModuleBesideWorkbook : public LoadedModule {
protected:
    void SetUp() override {
        PlaceCompanionWorkbook(copy.Folder());
        LoadFrom(copy.Path());
    }
    void TearDown() override {
        LoadedModule::TearDown();
        host.Unload();
    }

    ModuleCopy copy{"voltaryx-installed"};
};

class OpenModuleBesideWorkbook : public ModuleBesideWorkbook {
protected:
    void SetUp() override {
        ModuleBesideWorkbook::SetUp();
        ASSERT_EQ(host.Open(), 1);
    }
};

}  // namespace host_tests
