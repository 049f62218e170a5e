// Compile-time checks of the catalogue (catalogue.h) against the exports of
// the module (Voltaryx.def, listed for the compiler in module_exports.h) and
// their declarations (exports.h). A type text that does not match its
// procedure's signature would make Excel pass arguments that the function
// does not expect, which on 32-bit Windows corrupts Excel's stack; so every
// mismatch here stops the build.
//
// Checked:
//   - every cell of both tables holds a text;
//   - column 0 (procedure) of every row of both tables names an export, and
//     no procedure has two rows;
//   - every export is declared in exports.h as `R XLL_CALL Name(Args...)`,
//     and when a row names it, that row's column 1 (type text) spells the
//     declared signature: result first, then the arguments in order,
//     B = double, H = uint16_t, U = LPXLOPER12, F% = XCHAR*, optionally
//     followed by '$' (thread-safe);
//   - column 2 (function text) of every worksheet row equals column 0.
// Rows are found by their procedure's name, so a row is written in the table
// alone. The signatures are taken with decltype, unevaluated: no definition
// is needed.
#include <cstdint>

#include "catalogue.h"
#include "exports.h"
#include "module_exports.h"

namespace {

// The type-text letters of one C++ parameter or result type; null for a type
// without a letter.
template <typename T>
struct TypeLetters {
    static constexpr const char* text = nullptr;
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
    if (letters == nullptr) return false;
    const XCHAR* p = cursor;
    for (; *letters != 0; ++letters, ++p) {
        if (*p != static_cast<XCHAR>(*letters)) return false;
    }
    cursor = p;
    return true;
}

constexpr bool SameText(const XCHAR* a, const XCHAR* b) {
    for (; *a != 0 || *b != 0; ++a, ++b) {
        if (*a != *b) return false;
    }
    return true;
}

// The row of `table` whose procedure is `name`, or -1.
template <int Rows, int Columns>
constexpr int FindRow(const XCHAR* const (&table)[Rows][Columns], const XCHAR* name) {
    for (int row = 0; row < Rows; ++row) {
        if (SameText(table[row][0], name)) return row;
    }
    return -1;
}

// The signature of an exported procedure, from the type of a pointer to it.
// On 32-bit Windows the calling convention is part of that type, so only
// procedures declared XLL_CALL (__stdcall) match the specialisation; any
// other type reaches the primary template, whose assertion fails.
template <typename F>
struct Signature {
    static_assert(sizeof(F) == 0,
                  "an exported procedure is not declared as `R XLL_CALL Name(Args...)` in exports.h");
    static constexpr bool MatchesCatalogue(const XCHAR*) { return false; }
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

    // True when the catalogue row of procedure `name`, if there is one, has
    // this signature's type text. Exports without a row (the lifecycle
    // callbacks and the entry-point setter) pass.
    static constexpr bool MatchesCatalogue(const XCHAR* name) {
        const int worksheetRow = FindRow(WorksheetFuncTable, name);
        if (worksheetRow >= 0) return Matches(WorksheetFuncTable[worksheetRow][1]);
        const int commandRow = FindRow(CommandFuncTable, name);
        if (commandRow >= 0) return Matches(CommandFuncTable[commandRow][1]);
        return true;
    }
};

#define VOLTARYX_EXPORT_NAME(name) XLSTR(#name),
constexpr const XCHAR* kExportNames[] = {VOLTARYX_MODULE_EXPORTS(VOLTARYX_EXPORT_NAME)};
#undef VOLTARYX_EXPORT_NAME

constexpr bool IsExported(const XCHAR* name) {
    for (const XCHAR* exported : kExportNames) {
        if (SameText(exported, name)) return true;
    }
    return false;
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

// Every row names an export, and no other row of either table names it: the
// search by name finds the row it checks.
template <int Rows, int Columns, int OtherRows, int OtherColumns>
constexpr bool EveryProcedureIsExportedOnce(const XCHAR* const (&table)[Rows][Columns],
                                            const XCHAR* const (&other)[OtherRows][OtherColumns]) {
    for (int row = 0; row < Rows; ++row) {
        const XCHAR* name = table[row][0];
        if (!IsExported(name) || FindRow(table, name) != row || FindRow(other, name) >= 0) return false;
    }
    return true;
}
static_assert(EveryProcedureIsExportedOnce(WorksheetFuncTable, CommandFuncTable),
              "a procedure of WorksheetFuncTable is not listed in Voltaryx.def, or has a second row");
static_assert(EveryProcedureIsExportedOnce(CommandFuncTable, WorksheetFuncTable),
              "a procedure of CommandFuncTable is not listed in Voltaryx.def, or has a second row");

constexpr bool FunctionTextsAreProcedures() {
    for (int row = 0; row < kWorksheetFuncRows; ++row) {
        if (!SameText(WorksheetFuncTable[row][2], WorksheetFuncTable[row][0])) return false;
    }
    return true;
}
static_assert(FunctionTextsAreProcedures(),
              "a row of WorksheetFuncTable has a function text that differs from its procedure");

// An export that exports.h does not declare stops here as an undeclared name.
#define VOLTARYX_CHECK_EXPORT(name)                                                                \
    static_assert(Signature<decltype(&name)>::MatchesCatalogue(XLSTR(#name)),                      \
                  "the catalogue's type text for " #name " does not match its signature in "       \
                  "exports.h (or a parameter or result type has no type-text letter)");
VOLTARYX_MODULE_EXPORTS(VOLTARYX_CHECK_EXPORT)
#undef VOLTARYX_CHECK_EXPORT

}  // namespace
