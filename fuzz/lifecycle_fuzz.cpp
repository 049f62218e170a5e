// xlAutoRegister12 and xlAddInManagerInfo12 with arbitrary records and
// arbitrary answers from the host, the fuzz target acting as its host. What
// must hold: the reply is the module's own record, of the kinds the
// callbacks answer; a name is registered exactly when it is a procedure of
// the catalogue, ignoring case, and the reply then holds the host's register
// identifier; the display name comes only for the action 1; every piece of
// host memory goes back once.
#include <cstring>
#include <cwctype>

#include "catalogue.h"
#include "exports.h"
#include "module_paths.h"
#include "own_host.h"

namespace {

using fuzzing::Answer;
using fuzzing::g_host;

// The standard library's wide lower-case mapping, as the callback compares.
wint_t Lower(XCHAR c) { return std::towlower(static_cast<wint_t>(c)); }

constexpr int kNoRow = -1;
constexpr int kCountExceedsText = -2;

// The catalogue row whose procedure the counted text names, kNoRow, or
// kCountExceedsText when the count says more than the text holds.
int MatchingRow(const XLOPER12& name, const fuzzing::Records& records) {
    if (RecordKind(name.xltype) != xltypeStr || name.val.str == nullptr) return kNoRow;
    const XCHAR* counted = name.val.str;
    if (counted[0] > records.Stored(counted)) return kCountExceedsText;
    for (int row = 0; row < kWorksheetFuncRows; ++row) {
        const XCHAR* procedure = WorksheetFuncTable[row][kProcedureColumn];
        const size_t length = TextLength(procedure);
        if (length != counted[0]) continue;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i) same = Lower(procedure[i]) == Lower(counted[i + 1]);
        if (same) return row;
    }
    return kNoRow;
}

// A name as Excel asks for it: a catalogue procedure in any case, or any
// record at all.
LPXLOPER12 Name(fuzzing::Input& input, fuzzing::Records& records) {
    if (input.Choice(2) == 0) return fuzzing::ArbitraryRecord(input, records);
    const XCHAR* procedure = WorksheetFuncTable[input.Choice(kWorksheetFuncRows)][kProcedureColumn];
    const size_t length = TextLength(procedure);
    XCHAR* text = records.Text(length + 1);
    text[0] = static_cast<XCHAR>(length);
    for (size_t i = 0; i < length; ++i) {
        XCHAR c = procedure[i];
        if (input.Choice(2) && c >= 'a' && c <= 'z') c = static_cast<XCHAR>(c - 32);
        text[i + 1] = c;
    }
    LPXLOPER12 record = records.New();
    std::memset(record, 0, sizeof *record);
    record->xltype = xltypeStr;
    record->val.str = text;
    return record;
}

void RegisterOnDemand(fuzzing::Input& input, fuzzing::Records& records) {
    LPXLOPER12 name = Name(input, records);
    const int row = MatchingRow(*name, records);
    fuzzing::PaintStack();
    const LPXLOPER12 reply = xlAutoRegister12(name);
    FUZZ_CHECK(reply != nullptr, "xlAutoRegister12 answered null");
    FUZZ_CHECK((reply->xltype & xlbitDLLFree) == 0, "xlAutoRegister12's reply is to be handed back");
    if (row != kCountExceedsText) {
        FUZZ_CHECK(g_host.registrations == ((row >= 0 && g_host.nameFilled) ? 1 : 0),
                   "registered other than exactly the matching procedure");
    }
    if (g_host.registrationFilled) {
        FUZZ_CHECK(reply->xltype == xltypeNum && reply->val.num == g_host.registrationId,
                   "the reply does not hold the host's register identifier");
    } else {
        FUZZ_CHECK(reply->xltype == xltypeErr, "no registration, yet the reply is not an error");
    }
}

void ManagerInfo(fuzzing::Input& input, fuzzing::Records& records) {
    LPXLOPER12 action = fuzzing::ArbitraryRecord(input, records);
    const LPXLOPER12 reply = xlAddInManagerInfo12(action);
    FUZZ_CHECK(reply != nullptr, "xlAddInManagerInfo12 answered null");
    FUZZ_CHECK(g_host.coercions.size() == 1, "the action was not coerced exactly once");
    const fuzzing::CoerceAnswer& c = g_host.coercions[0];
    if (c.answer == Answer::Filled && c.integer == 1) {
        static const XCHAR kName[] = {8, 'V', 'o', 'l', 't', 'a', 'r', 'y', 'x'};
        FUZZ_CHECK(reply->xltype == xltypeStr && reply->val.str != nullptr &&
                       std::memcmp(reply->val.str, kName, sizeof kName) == 0,
                   "action 1 does not give the display name");
    } else {
        FUZZ_CHECK(reply->xltype == xltypeErr && reply->val.err == xlerrValue,
                   "an action other than 1 does not give #VALUE!");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::InstallOwnHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::Input input(data, size);
    fuzzing::Records records;
    const bool manager = input.Choice(2) == 1;
    g_host.Begin(input);
    if (manager) {
        ManagerInfo(input, records);
    } else {
        RegisterOnDemand(input, records);
    }
    g_host.End();
    return 0;
}
