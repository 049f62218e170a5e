// The substitute host calls a procedure through a trampoline compiled for
// its shape, and compiles trampolines only for the shapes the add-in
// registers: every row of the catalogue must find one, and a shape no row
// has is refused rather than called through a wrong function type.
#include <gtest/gtest.h>

#include "catalogue.h"
#include "text.h"
#include "type_text.h"
#include "typed_call.h"

namespace {

std::u16string Text(const XCHAR* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return vhost::FromXchars(text, n);
}

vhost::Trampoline For(const std::u16string& typeText) {
    const auto signature = vhost::ParseTypeText(typeText);
    return signature ? vhost::TrampolineFor(*signature) : nullptr;
}

TEST(Trampolines, EveryRegisteredShapeHasOne) {
    for (int row = 0; row < kWorksheetFuncRows; ++row) {
        EXPECT_NE(nullptr, For(Text(WorksheetFuncTable[row][kTypeTextColumn])))
            << vhost::Utf16ToUtf8(Text(WorksheetFuncTable[row][kProcedureColumn]));
    }
    EXPECT_NE(nullptr, For(Text(CommandFuncTable[0][kTypeTextColumn])));
}

TEST(Trampolines, ShapesNoRowHasAreRefused) {
    for (const char16_t* typeText : {u"BH", u"HB", u"BBBBBBBBB", u"UUUU", u"F%B", u"BU"}) {
        EXPECT_EQ(nullptr, For(typeText)) << vhost::Utf16ToUtf8(typeText);
    }
}

}  // namespace
