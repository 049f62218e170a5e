// Result records, counted texts and rounding as the worksheet functions use
// them. The release checks watch the blocks given back to the heap; the
// sanitizers of the native test build also catch a block read after it was
// released.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exports.h"
#include "heap_releases.h"
#include "results.h"

namespace {

using Blocks = std::vector<const void*>;

Blocks Sorted(Blocks blocks) {
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

std::u16string Counted(const XCHAR* text) {
    std::u16string out;
    for (size_t i = 1; i <= static_cast<size_t>(text[0]); ++i) out.push_back(static_cast<char16_t>(text[i]));
    return out;
}

std::u16string Format(const XCHAR* format, std::initializer_list<double> values) {
    XCHAR* text = FormatCountedTextValues(format, values.begin(), values.size());
    std::u16string out = Counted(text);
    // The buffer is terminated right after the counted characters.
    EXPECT_EQ(text[text[0] + 1], 0);
    std::free(text);
    return out;
}

TEST(RoundDecimal, RoundsHalfUpFromTheBinaryValue) {
    struct Case {
        double x;
        uint16_t n;
        double expected;
    } cases[] = {
        {2.5, 0, 3}, {-2.5, 0, -2}, {0.25, 1, 0.3}, {0.125, 2, 0.13}, {-0.125, 2, -0.12},
        {493.38123, 1, 493.4}, {3.94705, 2, 3.95}, {1234.5678, 0, 1235}, {-0.4, 0, 0.0},
    };
    for (const Case& c : cases) {
        const double got = RoundDecimal(c.x, c.n);
        EXPECT_EQ(std::memcmp(&got, &c.expected, sizeof got), 0) << c.x << " to " << c.n << " gives " << got;
    }
    EXPECT_EQ(RoundDecimal(std::numeric_limits<double>::infinity(), 1), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(RoundDecimal(std::nan(""), 2)));
}

TEST(FormatCountedText, FormatsTheConversionsTheAddinUses) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const XCHAR* format;
        std::initializer_list<double> values;
        const char16_t* expected;
    } cases[] = {
        {XLSTR("\u0010Vmin=%.1fV Icrms=%.3fA"), {248.94999999999, 0.0794999}, u"Vmin=248.9V Icrms=0.079A"},
        {XLSTR("\u0010L=%.1fuH,C=%.4fuF"), {-112.6, -1.0}, u"L=-112.6uH,C=-1.0000uF"},
        // Correct rounding from the exact binary value: 0.125 is a tie that
        // goes to even, 0.15 lies just below its decimal.
        {XLSTR("\u0010%.2f %.1f %.0f %.0f"), {0.125, 0.15, 2.5, 3.5}, u"0.12 0.1 2 4"},
        {XLSTR("\u0010%f"), {1.0 / 3}, u"0.333333"},
        {XLSTR("\u001080%%!"), {}, u"80%!"},
        {XLSTR("\u0010若是设计为CCM模式，请确定Io小于等于Ilimit_min的80%%!"), {},
         u"若是设计为CCM模式，请确定Io小于等于Ilimit_min的80%!"},
        {XLSTR("\u0010%.1f %.1f %.1f"), {inf, -inf, std::nan("")}, u"inf -inf nan"},
        {XLSTR("\u0010[%6.2f][%-6.1f][%+.1f][%07.2f][% .0f]"), {3.14159, 2.5, 1.0, -3.5, 7},
         u"[  3.14][2.5   ][+1.0][-003.50][ 7]"},
        {XLSTR("\u0010%.1f"), {-0.04}, u"-0.0"},
        // Unknown conversions are copied, not read.
        {XLSTR("\u0010%d %s %"), {1}, u"%d %s %"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.values), std::u16string(c.expected));
}

TEST(FormatCountedText, CutsAtFortyEightCharactersAndCountsExactly) {
    // A number with tens of digits before its point.
    const std::u16string text = Format(XLSTR("\u0010L=%.1fuH,C=%.4fuF"), {1e40, 2.0});
    EXPECT_EQ(text, u"L=10000000000000000303786028427003666890752.0uH,");
    EXPECT_EQ(text.size(), 48u);

    const std::u16string huge = Format(XLSTR("\u0010%.4f"), {-1.7976931348623157e308});
    EXPECT_EQ(huge.size(), 48u);
    EXPECT_EQ(huge.substr(0, 6), u"-17976");

    // A cut never leaves half of a surrogate pair.
    std::u16string format = u"\u0010";
    format += std::u16string(47, u'a');
    format += u"\U0001F600";
    std::basic_string<XCHAR> wide(format.begin(), format.end());
    EXPECT_EQ(Format(wide.c_str(), {}), std::u16string(47, u'a'));
}

TEST(FormatCountedText, AnEmptyTextHasCountZero) {
    EXPECT_EQ(Format(XLSTR("\u0010"), {}), u"");
    EXPECT_EQ(Format(XLSTR(""), {}), u"");
}

TEST(ResultRecords, CarryTheirKindAndTheDllFreeBit) {
    LPXLOPER12 number = SetNumberResult(NewResult(), 1.5);
    EXPECT_EQ(number->xltype, 0x4001u);
    EXPECT_EQ(number->val.num, 1.5);
    xlAutoFree12(number);

    LPXLOPER12 error = SetValueError(NewResult());
    EXPECT_EQ(error->xltype, 0x4010u);
    EXPECT_EQ(error->val.err, 15);
    xlAutoFree12(error);

    LPXLOPER12 text = SetTextResult(NewResult(), FormatCountedText(XLSTR("\u0010ok")));
    EXPECT_EQ(text->xltype, 0x4002u);
    EXPECT_EQ(Counted(text->val.str), u"ok");
    xlAutoFree12(text);

    LPXLOPER12 column = SetColumnResult(NewResult(), 1, 2, 3);
    EXPECT_EQ(column->xltype, 0x4040u);
    ASSERT_EQ(column->val.array.rows, 3);
    ASSERT_EQ(column->val.array.columns, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(column->val.array.lparray[i].xltype, xltypeNum);
        EXPECT_EQ(column->val.array.lparray[i].val.num, i + 1.0);
    }
    xlAutoFree12(column);
}

TEST(AutoFree, ReleasesTextsInsideArraysAndReferenceBlocks) {
    // An array whose elements own texts, as a record-returning function may
    // build one: every text, the element block and the record go back, each
    // once.
    auto* record = static_cast<LPXLOPER12>(std::malloc(sizeof(XLOPER12)));
    auto* elements = static_cast<LPXLOPER12>(std::calloc(2, sizeof(XLOPER12)));
    for (int i = 0; i < 2; ++i) {
        elements[i].xltype = xltypeStr;
        elements[i].val.str = FormatCountedText(XLSTR("\u0010x"));
    }
    record->xltype = xltypeMulti | xlbitDLLFree;
    record->val.array = {elements, 1, 2};
    const Blocks array = {record, elements, elements[0].val.str, elements[1].val.str};
    heap_releases::Start();
    xlAutoFree12(record);
    EXPECT_EQ(Sorted(heap_releases::Stop()), Sorted(array));

    auto* reference = static_cast<LPXLOPER12>(std::malloc(sizeof(XLOPER12)));
    reference->xltype = xltypeRef | xlbitDLLFree;
    reference->val.mref.lpmref = static_cast<XLMREF12*>(std::calloc(1, sizeof(XLMREF12)));
    const Blocks referenceBlocks = {reference, reference->val.mref.lpmref};
    heap_releases::Start();
    xlAutoFree12(reference);
    EXPECT_EQ(Sorted(heap_releases::Stop()), Sorted(referenceBlocks));

    heap_releases::Start();
    xlAutoFree12(nullptr);
    EXPECT_EQ(heap_releases::Stop(), Blocks{});
}

}  // namespace
