// Checks shared by the tests of the worksheet functions: exact comparison of
// doubles and of the records that the record-returning functions answer.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "excel_api.h"
#include "exports.h"

namespace function_tests {

inline uint64_t DoubleBits(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Bit for bit; any NaN matches an expected NaN (the sign of a NaN made by
// the arithmetic differs between processors).
inline void ExpectSameDouble(double expected, double actual) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << "got " << actual;
    } else {
        EXPECT_EQ(DoubleBits(expected), DoubleBits(actual))
            << "expected " << testing::PrintToString(expected) << ", got "
            << testing::PrintToString(actual);
    }
}

// The characters of a counted text, as many as its first element says.
inline std::u16string CountedText(const XCHAR* counted) {
    std::u16string text;
    for (XCHAR i = 1; i <= counted[0]; ++i) {
        text.push_back(static_cast<char16_t>(counted[i]));
    }
    return text;
}

enum class Kind { Number, Error, Text };

struct Expected {
    Kind kind;
    double number;
    const char16_t* text;
};

inline Expected Number(double value) { return {Kind::Number, value, nullptr}; }
inline Expected ValueError() { return {Kind::Error, 0, nullptr}; }
inline Expected Text(const char16_t* text) { return {Kind::Text, 0, text}; }

// Checks a scalar result record and hands it back for release.
inline void ExpectResult(const Expected& expected, LPXLOPER12 record) {
    ASSERT_NE(record, nullptr);
    switch (expected.kind) {
        case Kind::Number:
            EXPECT_EQ(record->xltype, xltypeNum | xlbitDLLFree);
            if (record->xltype == (xltypeNum | xlbitDLLFree)) {
                ExpectSameDouble(expected.number, record->val.num);
            }
            break;
        case Kind::Error:
            EXPECT_EQ(record->xltype, xltypeErr | xlbitDLLFree);
            if (record->xltype == (xltypeErr | xlbitDLLFree)) {
                EXPECT_EQ(record->val.err, xlerrValue);
            }
            break;
        case Kind::Text:
            EXPECT_EQ(record->xltype, xltypeStr | xlbitDLLFree);
            if (record->xltype == (xltypeStr | xlbitDLLFree)) {
                EXPECT_EQ(std::u16string(expected.text), CountedText(record->val.str));
            }
            break;
    }
    xlAutoFree12(record);
}

}  // namespace function_tests
