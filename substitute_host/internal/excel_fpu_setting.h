// The x87 setting of Excel's calculation threads, for the callers that
// call the add-in as Excel does on Windows.
#pragma once

#include <cstdint>

namespace vhost {

// Excel's calculation threads run with the x87 unit at its Windows default,
// 53-bit precision (control word 0x27F); the runtime of our own programs
// resets the main thread to 64-bit precision at start. The C library's x87
// code computes in that precision, so each call runs at Excel's setting.
// Holds that setting for as long as it lives.
class ExcelFpuSetting {
public:
    ExcelFpuSetting() {
        __asm__ volatile("fnstcw %0" : "=m"(saved_));
        const uint16_t excel = 0x27F;
        __asm__ volatile("fldcw %0" : : "m"(excel) : "memory");
    }
    ~ExcelFpuSetting() { __asm__ volatile("fldcw %0" : : "m"(saved_) : "memory"); }
    ExcelFpuSetting(const ExcelFpuSetting&) = delete;
    ExcelFpuSetting& operator=(const ExcelFpuSetting&) = delete;

private:
    uint16_t saved_ = 0;
};

}  // namespace vhost
