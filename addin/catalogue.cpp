// Compile-time checks of the catalogue (catalogue.h) against the exported
// procedures (exports.h). A type text that does not match its procedure's
// signature would make Excel pass arguments that the function does not
// expect, which on 32-bit Windows corrupts Excel's stack; so every mismatch
// here stops the build.
//
// Checked for every row of both tables:
//   - column 0 (procedure) is the name of the C++ function listed for the row;
//   - column 1 (type text) spells that function's declared signature: result
//     first, then the arguments in order, B = double, H = uint16_t,
//     U = LPXLOPER12, F% = XCHAR*, optionally followed by '$' (thread-safe);
//   - every row is listed exactly once, in table order;
// and for every worksheet row, column 2 (function text) equals column 0.
// The signatures are taken with decltype, unevaluated: no definition is needed.
#include <cstdint>

#include "catalogue.h"
#include "exports.h"

namespace {

// The procedures of the catalogue, one entry per row in table order:
// X(row, procedure).
#define VOLTARYX_WORKSHEET_PROCEDURES(X) \
    X(0, ResistorParallel)               \
    X(1, Apermm2ToCmils)                 \
    X(2, CmilsToApermm2)                 \
    X(3, GetCin)                         \
    X(4, LClpft)                         \
    X(5, SkinDepth)                      \
    X(6, RacSine)                        \
    X(7, RacSquare)                      \
    X(8, IrmsTrapeziaWave)               \
    X(9, IrmsTriangulaWaveDCM)           \
    X(10, IrmsTriangulaWaveCCM)          \
    X(11, IrmsRectangularWave)           \
    X(12, WindingTemprise)               \
    X(13, CapStepdown)                   \
    X(14, IavStepdown)                   \
    X(15, GetVminIc)                     \
    X(16, ECDeltaTc)                     \
    X(17, ECDeltaTj)                     \
    X(18, ECLifeTime)                    \
    X(19, ECLifeTimeB)                   \
    X(20, Ltyp_buck_lnkpower)            \
    X(21, Ltyp_boostbuck_lnkpower)       \
    X(22, WidthConstaint)                \
    X(23, IConstaint)                    \
    X(24, PowerWorkWR)                   \
    X(25, PowerWork)                     \
    X(26, RTsa)                          \
    X(27, RCTTS)                         \
    X(28, RCSTT)                         \
    X(29, RCDT)                          \
    X(30, RCCT)                          \
    X(31, CR)                            \
    X(32, LR)                            \
    X(33, STA)                           \
    X(34, STB)                           \
    X(35, SQ)                            \
    X(36, DofC)

#define VOLTARYX_COMMAND_PROCEDURES(X) X(0, getVER)

// The type-text letters of one C++ parameter or result type. The primary
// template fails (its assertion is false once instantiated) for any type
// without a letter.
template <typename T>
struct TypeLetters {
    static_assert(sizeof(T) == 0,
                  "exports.h declares a parameter or result type that has no type-text letter "
                  "(allowed: double B, uint16_t H, LPXLOPER12 U, XCHAR* F%)");
    static constexpr const char* text = "";
};
template <>
struct TypeLetters<double> {
    static constexpr const char* text = "B";
};
template <>
struct TypeLetters<uint16_t> {
    static constexpr const char* text = "H";
};
template <>
struct TypeLetters<LPXLOPER12> {
    static constexpr const char* text = "U";
};
template <>
struct TypeLetters<XCHAR*> {
    static constexpr const char* text = "F%";
};

// Advances `cursor` over `letters` if the text continues with them.
constexpr bool Consume(const XCHAR*& cursor, const char* letters) {
    const XCHAR* p = cursor;
    for (; *letters != 0; ++letters, ++p) {
        if (*p != static_cast<XCHAR>(*letters)) return false;
    }
    cursor = p;
    return true;
}

// The signature of an exported procedure, from the type of a pointer to it.
// On 32-bit Windows the calling convention is part of that type, so only
// procedures declared XLL_CALL (__stdcall) match the specialisation; any
// other type reaches the primary template, whose assertion fails.
template <typename F>
struct Signature {
    static_assert(sizeof(F) == 0,
                  "an exported procedure is not declared as `R XLL_CALL Name(Args...)` in exports.h");
    static constexpr bool Matches(const XCHAR*) { return false; }
};
template <typename R, typename... Args>
struct Signature<R(XLL_CALL*)(Args...)> {
    // True when `typeText` is exactly the result letter, the argument letters
    // in order and an optional trailing '$'.
    static constexpr bool Matches(const XCHAR* typeText) {
        const XCHAR* cursor = typeText;
        bool matches = Consume(cursor, TypeLetters<R>::text);
        ((matches = matches && Consume(cursor, TypeLetters<Args>::text)), ...);
        if (matches && *cursor == XCHAR('$')) ++cursor;
        return matches && *cursor == 0;
    }
};

constexpr bool SameText(const XCHAR* a, const XCHAR* b) {
    for (; *a != 0 || *b != 0; ++a, ++b) {
        if (*a != *b) return false;
    }
    return true;
}

// Every cell holds a text: a row written with too few initialisers would
// leave null pointers, which the registration would pass to Excel.
template <int Rows, int Columns>
constexpr bool EveryCellHoldsText(const XCHAR* const (&table)[Rows][Columns]) {
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            if (table[row][column] == nullptr) return false;
        }
    }
    return true;
}
static_assert(EveryCellHoldsText(WorksheetFuncTable),
              "WorksheetFuncTable has a row with fewer than kWorksheetFuncColumns texts");
static_assert(EveryCellHoldsText(CommandFuncTable),
              "CommandFuncTable has a row with fewer than kCommandFuncColumns texts");

// Every row of a table listed once, in order: the listed rows are 0, 1, 2, ...
template <int N>
constexpr bool ListedInOrder(const int (&rows)[N]) {
    for (int i = 0; i < N; ++i) {
        if (rows[i] != i) return false;
    }
    return true;
}

#define VOLTARYX_LISTED_ROW(row, name) row,

constexpr int kListedWorksheetRows[] = {VOLTARYX_WORKSHEET_PROCEDURES(VOLTARYX_LISTED_ROW)};
constexpr int kListedCommandRows[] = {VOLTARYX_COMMAND_PROCEDURES(VOLTARYX_LISTED_ROW)};
constexpr int kCommandFuncRows = static_cast<int>(sizeof CommandFuncTable / sizeof CommandFuncTable[0]);

static_assert(sizeof kListedWorksheetRows / sizeof kListedWorksheetRows[0] == kWorksheetFuncRows,
              "the procedure list must name every row of WorksheetFuncTable exactly once");
static_assert(ListedInOrder(kListedWorksheetRows),
              "the procedure list must name the rows of WorksheetFuncTable once each, in table order");
static_assert(sizeof kListedCommandRows / sizeof kListedCommandRows[0] == kCommandFuncRows,
              "the procedure list must name every row of CommandFuncTable exactly once");
static_assert(ListedInOrder(kListedCommandRows),
              "the procedure list must name the rows of CommandFuncTable once each, in table order");

#define VOLTARYX_CHECK_WORKSHEET_ROW(row, name)                                                     \
    static_assert(SameText(WorksheetFuncTable[row][0], XLSTR(#name)),                               \
                  "WorksheetFuncTable row " #row ": the procedure text is not \"" #name "\"");      \
    static_assert(Signature<decltype(&name)>::Matches(WorksheetFuncTable[row][1]),                 \
                  "WorksheetFuncTable row " #row ": the type text does not match the signature of " \
                  #name " in exports.h");                                                           \
    static_assert(SameText(WorksheetFuncTable[row][2], WorksheetFuncTable[row][0]),                \
                  "WorksheetFuncTable row " #row ": the function text differs from the procedure " \
                  #name);

#define VOLTARYX_CHECK_COMMAND_ROW(row, name)                                                       \
    static_assert(SameText(CommandFuncTable[row][0], XLSTR(#name)),                                 \
                  "CommandFuncTable row " #row ": the procedure text is not \"" #name "\"");        \
    static_assert(Signature<decltype(&name)>::Matches(CommandFuncTable[row][1]),                   \
                  "CommandFuncTable row " #row ": the type text does not match the signature of "   \
                  #name " in exports.h");

VOLTARYX_WORKSHEET_PROCEDURES(VOLTARYX_CHECK_WORKSHEET_ROW)
VOLTARYX_COMMAND_PROCEDURES(VOLTARYX_CHECK_COMMAND_ROW)

#undef VOLTARYX_CHECK_COMMAND_ROW
#undef VOLTARYX_CHECK_WORKSHEET_ROW
#undef VOLTARYX_LISTED_ROW
#undef VOLTARYX_COMMAND_PROCEDURES
#undef VOLTARYX_WORKSHEET_PROCEDURES

}  // namespace
