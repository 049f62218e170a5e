/*
 * Plays the spreadsheet host for the linked module, with fuzz bytes deciding each reply.
 * InstallOwnHost registers Entry, which forwards host calls to the single g_host; Serve then
 * dispatches coercion, name, registration and free requests. Begin must come before the module is
 * called and End after it, because replies draw on the input set by Begin and End demands that no
 * block is outstanding. Memory handed to the module is tracked block by block, while Records
 * separately owns the arguments a target passes in. What was answered stays in g_host's public
 * fields, so that a target can compare it with the module's reply.
 */
#include "own_host.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "exports.h"

namespace fuzzing {

namespace {

// Four of these bytes in a row read as kPaintedType in the header, so the two must change
// together.
constexpr unsigned char kPaint = 0xA5;
// Error codes Excel uses, and a few it never does. -1 is left out: the
// function's walk takes it for "no error yet", as its rules allow.
constexpr int32_t kErrorCodes[] = {xlerrNull, xlerrDiv0, xlerrValue, xlerrRef, xlerrName,
                                   xlerrNum,  xlerrNA,   xlerrGettingData, 1000, 0x7FFFFFFF};
// xlretUncalced is not in this list because Answer::Uncalculated returns it by itself.
constexpr int kFailureCodes[] = {xlretAbort,   xlretInvXlfn, xlretInvCount,       xlretInvXloper,
                                 xlretStackOvfl, xlretFailed, xlretNotThreadSafe, xlretNotClusterSafe};
// The array ends in a zero, so its users subtract one from the element count: 18 elements, a name
// of 17 characters.
const char16_t kModuleName[] = u"/fuzz/Voltaryx.so";

int32_t ErrorCode(Input& input) {
    // One choice more than the table holds: picks 0 to 9 take a table entry, and pick 10 takes 32
    // raw bits.
    const unsigned pick = input.Choice(sizeof kErrorCodes / sizeof kErrorCodes[0] + 1);
    if (pick < sizeof kErrorCodes / sizeof kErrorCodes[0]) return kErrorCodes[pick];
    const auto code = static_cast<int32_t>(input.U32());
    // Raw bits can also spell the excluded -1, so it is replaced here as well.
    return code == -1 ? xlerrNA : code;
}

// A small count, or one that lies: zero, negative, or far beyond any block.
int32_t Count(Input& input) {
    switch (input.Choice(8)) {
        case 0: return 0;
        // Gives -1 for byte 0 down to -256 for byte 255, never zero.
        case 1: return -static_cast<int32_t>(input.Byte()) - 1;
        case 2: return static_cast<int32_t>(input.U32());
        // Five of the eight picks land here and give a plausible count of 1 to 4.
        default: return 1 + static_cast<int32_t>(input.Choice(4));
    }
}

}  // namespace

// The pointer stays valid while more records are added, since a deque does not move its elements
// when it grows at the end. A count of zero still gets one record, so the pointer is never null.
LPXLOPER12 Records::New(size_t count) {
    records_.emplace_back(count == 0 ? 1 : count);
    return records_.back().data();
}

// The size includes the slot for the count: a text of 5 characters needs 6.
XCHAR* Records::Text(size_t characters) {
    texts_.emplace_back(characters == 0 ? 1 : characters);
    return texts_.back().data();
}

XLMREF12* Records::References(uint16_t areas) {
    // XLMREF12 already contains its first area, so only the others add to the size: 3 areas take
    // the structure plus 2 XLREF12.
    const size_t bytes = sizeof(XLMREF12) + (areas == 0 ? 0 : areas - 1) * sizeof(XLREF12);
    references_.emplace_back(bytes);
    return reinterpret_cast<XLMREF12*>(references_.back().data());
}

// Finds a text by the address of its count slot and answers its capacity, whatever the count
// claims. An address that Text did not return gives 0, so a caller comparing counts takes any
// nonzero count there as too large.
size_t Records::Stored(const XCHAR* text) const {
    for (const std::vector<XCHAR>& t : texts_) {
        if (t.data() == text) return t.size() - 1;
    }
    return 0;
}

// Ends the life of every pointer that New, Text and References have returned.
void Records::Clear() {
    records_.clear();
    texts_.clear();
    references_.clear();
}

LPXLOPER12 ArbitraryRecord(Input& input, Records& records, bool insideArray) {
    LPXLOPER12 record = records.New();
    // Kinds without a payload, and the cases that leave early inside an array, rely on this: they
    // hand out a record whose remaining fields are zero.
    std::memset(record, 0, sizeof *record);
    switch (input.Choice(14)) {
        case 0:
            record->xltype = xltypeNum;
            record->val.num = input.Double();
            break;
        case 1:
            // A resistance as a worksheet holds one.
            record->xltype = xltypeNum;
            record->val.num = 1 + input.Byte();
            break;
        case 2:
            record->xltype = xltypeErr;
            record->val.err = ErrorCode(input);
            break;
        case 3:
            record->xltype = xltypeMissing;
            break;
        case 4:
            record->xltype = xltypeNil;
            break;
        case 5: {
            // A counted text in storage of exactly its count, so that the
            // address sanitizer sees any read beyond the count. (A count
            // that claims more than its storage holds cannot be told by any
            // reader, and Excel never hands one over.)
            const size_t stored = input.Choice(40);
            XCHAR* text = records.Text(stored + 1);
            text[0] = static_cast<XCHAR>(stored);
            for (size_t i = 1; i <= stored; ++i) text[i] = static_cast<XCHAR>(input.U16());
            record->xltype = xltypeStr;
            record->val.str = text;
            break;
        }
        case 6:
            record->xltype = xltypeBool;
            // Any 32-bit value, not just 0 and 1.
            record->val.xbool = static_cast<int32_t>(input.U32());
            break;
        case 7:
            record->xltype = xltypeInt;
            record->val.w = static_cast<int32_t>(input.U32());
            break;
        case 8:
            // References and arrays are not put inside an array. The element stays zeroed, with
            // type 0, and the recursion ends at one level.
            if (insideArray) break;
            record->xltype = xltypeSRef;
            record->val.sref.count = 1;
            // The four numbers are independent, so a first row or column may lie after the last.
            // Braces fix the order of evaluation from left to right, which keeps one input
            // spelling the same reference on every run.
            record->val.sref.ref = XLREF12{static_cast<RW>(input.U32()), static_cast<RW>(input.U32()),
                                           static_cast<COL>(input.U32()), static_cast<COL>(input.U32())};
            break;
        case 9: {
            if (insideArray) break;
            // Up to three areas of any size, on any sheet.
            const uint16_t areas = static_cast<uint16_t>(1 + input.Choice(3));
            XLMREF12* m = records.References(areas);
            m->count = areas;
            for (uint16_t i = 0; i < areas; ++i) {
                m->reftbl[i] = XLREF12{static_cast<RW>(input.U32()), static_cast<RW>(input.U32()),
                                       static_cast<COL>(input.U32()), static_cast<COL>(input.U32())};
            }
            record->xltype = xltypeRef;
            record->val.mref.lpmref = m;
            record->val.mref.idSheet = input.Byte();
            break;
        }
        case 10: {
            if (insideArray) break;
            // An array whose counts need not match its elements.
            const size_t stored = input.Choice(6);
            LPXLOPER12 elements = records.New(stored);
            // Each nested call adds to the same Records while elements is in use, which works only
            // because New's pointers survive growth. The record is copied by value; a text it
            // points to stays owned by Records.
            for (size_t i = 0; i < stored; ++i) elements[i] = *ArbitraryRecord(input, records, true);
            record->xltype = xltypeMulti;
            // The extra choice is read only when nothing is stored; an empty array then comes
            // either as null or as a pointer to one zeroed record.
            record->val.array.lparray = stored == 0 && input.Choice(2) ? nullptr : elements;
            record->val.array.rows = Count(input);
            record->val.array.columns = Count(input);
            break;
        }
        case 11:
            record->xltype = xltypeFlow;
            break;
        case 12:
            // Any type bits at all over a zeroed payload, so a kind that carries a pointer arrives
            // with a null one.
            record->xltype = input.U32();
            break;
        default:
            // Ownership bits on an ordinary kind.
            record->xltype = (input.Choice(2) ? xltypeNum : xltypeErr) | xlbitXLFree;
            record->val.num = 1 + input.Byte();
            break;
    }
    return record;
}

// The host entry is a plain function without a context argument, so it needs one global object to
// reach.
OwnHost g_host;

void OwnHost::Begin(Input& input) {
    // Only the address is kept: the input must live until End. blocks_ is not reset here, since
    // End has already insisted that it is empty.
    input_ = &input;
    coercions.clear();
    registrations = 0;
    registrationFilled = false;
    registrationId = 0;
    nameFilled = false;
}

void OwnHost::End() {
    FUZZ_CHECK(blocks_.empty(), "host memory handed to the module was not given back through xlFree");
    // From here to the next Begin, Serve treats a host call as a violation.
    input_ = nullptr;
}

Answer OwnHost::ChooseAnswer() {
    // Filled is listed twice, giving it two of six picks so that the paths after a good answer are
    // reached more often. It also comes first, so an exhausted input, which reads as zero, keeps
    // answering Filled.
    static constexpr Answer kAnswers[] = {Answer::Filled, Answer::Filled,    Answer::Uncalculated,
                                          Answer::Failed, Answer::OtherKind, Answer::Unfilled};
    return kAnswers[input_->Choice(static_cast<unsigned>(std::size(kAnswers)))];
}

void* OwnHost::NewBlock(size_t bytes) {
    // Zeroed, so that array elements without a payload have defined contents. At least one byte is
    // requested, which keeps the pointer distinct for the lookup in GiveBack.
    void* block = std::calloc(1, bytes == 0 ? 1 : bytes);
    if (block == nullptr) std::abort();
    blocks_.push_back(block);
    return block;
}

// Lays out a counted text with no closing zero: "12" becomes the three units 2, '1', '2'.
XCHAR* OwnHost::NewText(const char16_t* text, size_t length) {
    auto* counted = static_cast<XCHAR*>(NewBlock((length + 1) * sizeof(XCHAR)));
    counted[0] = static_cast<XCHAR>(length);
    for (size_t i = 0; i < length; ++i) counted[i + 1] = static_cast<XCHAR>(text[i]);
    return counted;
}

void OwnHost::GiveBack(void* block) {
    // The block is freed only once found in the list, and leaves it at the same time, so handing
    // it back a second time ends in the violation below. Order in the list carries no meaning,
    // which allows the last entry to fill the gap.
    for (size_t i = 0; i < blocks_.size(); ++i) {
        if (blocks_[i] == block) {
            blocks_[i] = blocks_.back();
            blocks_.pop_back();
            std::free(block);
            return;
        }
    }
    Violated("xlFree of memory the host never handed out, or handed back twice");
}

// An array as Excel answers a coercion: host memory, honest counts, cells
// of the kinds a worksheet holds.
void OwnHost::FillArray(LPXLOPER12 result) {
    const int32_t rows = 1 + static_cast<int32_t>(input_->Choice(4));
    const int32_t columns = 1 + static_cast<int32_t>(input_->Choice(4));
    // The elements form one block and each text inside them another, and ServeFree expects to take
    // them back that way. At most 4 by 4 elements are made.
    auto* elements = static_cast<LPXLOPER12>(NewBlock(sizeof(XLOPER12) * static_cast<size_t>(rows * columns)));
    for (int32_t i = 0; i < rows * columns; ++i) {
        XLOPER12& e = elements[i];
        switch (input_->Choice(8)) {
            case 0: e.xltype = xltypeNum; e.val.num = input_->Double(); break;
            case 1: e.xltype = xltypeErr; e.val.err = ErrorCode(*input_); break;
            case 2: e.xltype = xltypeNil; break;
            case 3: e.xltype = xltypeStr; e.val.str = NewText(u"12", 2); break;
            case 4: e.xltype = xltypeBool; e.val.xbool = input_->Byte() & 1; break;
            default: e.xltype = xltypeNum; e.val.num = 1 + input_->Byte(); break;
        }
    }
    result->xltype = xltypeMulti;
    result->val.array.lparray = elements;
    result->val.array.rows = rows;
    result->val.array.columns = columns;
}

// A record of another kind than `asked`, the kind the caller asked for.
void OwnHost::FillOtherKind(LPXLOPER12 result, uint32_t asked) {
    std::memset(result, 0, sizeof *result);
    const uint32_t kinds[] = {xltypeNum, xltypeStr, xltypeErr, xltypeBool, xltypeNil, xltypeMulti};
    uint32_t kind = kinds[input_->Choice(sizeof kinds / sizeof kinds[0])];
    // Keeps the promise of another kind: if xltypeMulti was asked and also picked, the answer is
    // xltypeNil. xltypeInt is not among the picks, so a request for it never needs the
    // replacement.
    if (kind == asked) kind = xltypeNil;
    switch (kind) {
        case xltypeNum: result->xltype = xltypeNum; result->val.num = input_->Double(); break;
        case xltypeStr: result->xltype = xltypeStr; result->val.str = NewText(u"1", 1); break;
        case xltypeErr: result->xltype = xltypeErr; result->val.err = ErrorCode(*input_); break;
        case xltypeBool: result->xltype = xltypeBool; result->val.xbool = 1; break;
        case xltypeMulti: FillArray(result); break;
        default: result->xltype = xltypeNil; break;
    }
}

int OwnHost::Serve(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    FUZZ_CHECK(input_ != nullptr, "a host call outside a callback");
    FUZZ_CHECK(count >= 0 && count <= 255, "a host call with a count outside 0..255");
    // Only the arguments are checked here. Whether a null result is allowed depends on the
    // function, so the handlers that need one check it themselves.
    for (int i = 0; i < count; ++i) FUZZ_CHECK(arguments[i] != nullptr, "a host call with a null argument");
    switch (function) {
        case xlCoerce: return ServeCoerce(count, arguments, result);
        case xlGetName: return ServeGetName(result);
        case xlfRegister: return ServeRegister(count, arguments, result);
        case xlFree: return ServeFree(count, arguments);
        default: Violated("a host call these callbacks do not make");
    }
}

int OwnHost::ServeCoerce(int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    FUZZ_CHECK(count == 2 && result != nullptr, "xlCoerce without a source, a target type and a result");
    FUZZ_CHECK(RecordKind(arguments[1]->xltype) == xltypeInt, "xlCoerce's target type is not an integer");
    const int32_t target = arguments[1]->val.w;
    FUZZ_CHECK(target == xltypeMulti || target == xltypeInt, "xlCoerce to a type these callbacks never ask");
    CoerceAnswer answer;
    answer.answer = ChooseAnswer();
    int code = xlretSuccess;
    switch (answer.answer) {
        case Answer::Filled:
            if (target == xltypeMulti) {
                FillArray(result);
                const XLOPER12* e = result->val.array.lparray;
                // Copied because the module may free the array before the target looks at it.
                // Numbers and error codes stay usable in the copy, but its text pointers die with
                // xlFree.
                answer.elements.assign(e, e + result->val.array.rows * result->val.array.columns);
            } else {
                std::memset(result, 0, sizeof *result);
                result->xltype = xltypeInt;
                // Half of the picks give exactly 1, the action that asks for the display name; 32
                // raw bits would almost never hit it.
                result->val.w = input_->Choice(2) ? 1 : static_cast<int32_t>(input_->U32());
                answer.integer = result->val.w;
            }
            break;
        case Answer::Uncalculated:
            // As with the failures below, the result record is left untouched.
            code = xlretUncalced;
            break;
        case Answer::Failed:
            code = kFailureCodes[input_->Choice(sizeof kFailureCodes / sizeof kFailureCodes[0])];
            break;
        case Answer::OtherKind:
            FillOtherKind(result, static_cast<uint32_t>(target));
            break;
        case Answer::Unfilled:
            // The caller is told of success and will read its own record, so that record must hold
            // something it set itself. A type still equal to the paint shows that it was never
            // written.
            FUZZ_CHECK(result->xltype != kPaintedType,
                       "xlCoerce's result record was not initialised before the call, and the host filled nothing");
            break;
    }
    coercions.push_back(answer);
    return code;
}

int OwnHost::ServeGetName(LPXLOPER12 result) {
    FUZZ_CHECK(result != nullptr, "xlGetName without a result record");
    switch (ChooseAnswer()) {
        case Answer::Filled:
            result->xltype = xltypeStr;
            result->val.str = NewText(kModuleName, sizeof kModuleName / sizeof kModuleName[0] - 1);
            // RegisterOnDemand expects a registration only when this is set; the other answers
            // must leave the module without one.
            nameFilled = true;
            return xlretSuccess;
        case Answer::Uncalculated:
        case Answer::Failed:
            return xlretFailed;
        case Answer::OtherKind:
            FillOtherKind(result, xltypeStr);
            return xlretSuccess;
        case Answer::Unfilled:
            FUZZ_CHECK(result->xltype != kPaintedType,
                       "xlGetName's result record was not initialised before the call, and the host filled nothing");
            return xlretSuccess;
    }
    return xlretFailed;
}

int OwnHost::ServeRegister(int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    // Counted before any check or answer, so a refused or failed registration counts too.
    ++registrations;
    FUZZ_CHECK(count == 4, "registration on demand with other than 4 arguments");
    for (int i = 0; i < count; ++i) {
        FUZZ_CHECK(RecordKind(arguments[i]->xltype) == xltypeStr && arguments[i]->val.str != nullptr,
                   "registration with an argument that is not a text");
    }
    const XCHAR* name = arguments[0]->val.str;
    bool handedOut = false;
    // Compares addresses, not contents: the name must be a block still outstanding, so one freed
    // before registering is caught. This also comes before name[0] is read below.
    for (void* block : blocks_) handedOut = handedOut || block == name;
    FUZZ_CHECK(handedOut, "registration with a module name that xlGetName never handed out");
    // The count is compared first, so memcmp runs only over the 17 characters both texts have.
    FUZZ_CHECK(name[0] == sizeof kModuleName / sizeof kModuleName[0] - 1 &&
                   std::memcmp(name + 1, kModuleName, name[0] * sizeof(XCHAR)) == 0,
               "registration with another module name than xlGetName answered");
    switch (ChooseAnswer()) {
        case Answer::Filled:
            // Without a result record the identifier cannot reach the module, so
            // registrationFilled stays false and the target expects an error reply.
            if (result != nullptr) {
                registrationId = 1 + input_->Byte();
                result->xltype = xltypeNum;
                result->val.num = registrationId;
                registrationFilled = true;
            }
            return xlretSuccess;
        case Answer::OtherKind:
            // Excel's own refusal.
            if (result != nullptr) {
                result->xltype = xltypeErr;
                result->val.err = xlerrValue;
            }
            return xlretSuccess;
        case Answer::Unfilled:
            return xlretSuccess;
        // Uncalculated and Failed both end here.
        default:
            return xlretFailed;
    }
}

int OwnHost::ServeFree(int count, LPXLOPER12* arguments) {
    for (int i = 0; i < count; ++i) {
        // The record itself belongs to the caller; only the memory it points to is given back. It
        // is not reset, so freeing the same text or array record twice reaches GiveBack with a
        // block no longer listed.
        XLOPER12& record = *arguments[i];
        FUZZ_CHECK(record.xltype != kPaintedType, "xlFree of a record that nobody filled");
        switch (RecordKind(record.xltype)) {
            case xltypeStr:
                GiveBack(record.val.str);
                break;
            case xltypeMulti: {
                const long long n = static_cast<long long>(record.val.array.rows) * record.val.array.columns;
                // The texts go first, because the elements that point to them lie in the block
                // released after the loop. The loop trusts the record's rows and columns, so they
                // must still be those handed out.
                for (long long k = 0; k < n; ++k) {
                    XLOPER12& e = record.val.array.lparray[k];
                    if (RecordKind(e.xltype) == xltypeStr) GiveBack(e.val.str);
                }
                GiveBack(record.val.array.lparray);
                break;
            }
            default:
                // Other kinds own no host memory, so freeing them is accepted and does nothing.
                break;
        }
    }
    return xlretSuccess;
}

namespace {
int XLL_CALL Entry(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    return g_host.Serve(function, count, arguments, result);
}
}  // namespace

// Has to run before the first callback that calls the host; LLVMFuzzerInitialize does so once per
// process.
void InstallOwnHost() { SetExcel12EntryPt(&Entry); }

// Not instrumented, so that the area starts right below the return address
// and covers the frames that the next call at the same depth will use.
__attribute__((noinline, no_sanitize("address"))) void PaintStack() {
    // volatile keeps the writes, which nothing reads, from being dropped. The pattern outlives the
    // return only until other calls reuse that stack, so PaintStack belongs directly before the
    // call under test.
    volatile unsigned char area[65536];
    for (size_t i = 0; i < sizeof area; ++i) area[i] = kPaint;
}

}  // namespace fuzzing
