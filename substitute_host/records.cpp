// Between the host's values and the add-in's records.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "records.h"
#include "text.h"

namespace vhost {

namespace {

constexpr size_t kMaxCountedText = 32767;
// Larger arrays than a worksheet can hold are not arrays Excel would pass.
constexpr long long kMaxArrayElements = static_cast<long long>(kSheetRows) * kSheetColumns;

// Turns one record into a value. Whatever it can't represent, including an array inside an array,
// leaves the switch and becomes the value error at the end.
Value ReadScalar(const XLOPER12& record, bool insideArray) {
    switch (RecordKind(record.xltype)) {
        case xltypeNum:
            return Value::Number(record.val.num);
        case xltypeStr: {
            if (record.val.str == nullptr) return Value::Error(xlerrValue);
            // The first unit counts the characters after it, so no terminator is looked for: 3, a,
            // b, c reads as a text of three.
            const size_t length = static_cast<uint16_t>(record.val.str[0]);
            if (length > kMaxCountedText) return Value::Error(xlerrValue);
            return Value::Text(FromXchars(record.val.str + 1, length));
        }
        case xltypeBool:
            return Value::Boolean(record.val.xbool != 0);
        case xltypeErr:
            return Value::Error(record.val.err);
        case xltypeMissing:
            return Value::Missing();
        case xltypeNil:
            return Value::Empty();
        case xltypeInt:
            return Value::Number(record.val.w);
        case xltypeSRef:
            if (insideArray) break;
            return Value::Reference({Area{record.val.sref.ref.rwFirst, record.val.sref.ref.rwLast,
                                          record.val.sref.ref.colFirst, record.val.sref.ref.colLast}});
        case xltypeRef: {
            // A null list is refused before it is followed. A list whose count is 0 is accepted
            // and gives a reference without areas.
            if (insideArray || record.val.mref.lpmref == nullptr) break;
            std::vector<Area> areas;
            const XLMREF12* m = record.val.mref.lpmref;
            for (uint16_t i = 0; i < m->count; ++i) {
                const XLREF12& r = m->reftbl[i];
                areas.push_back(Area{r.rwFirst, r.rwLast, r.colFirst, r.colLast});
            }
            return Value::Reference(std::move(areas), record.val.mref.idSheet);
        }
        default:
            break;
    }
    return Value::Error(xlerrValue);
}

}  // namespace

// Only the outermost record may be an array. Its elements go through ReadScalar with insideArray
// set, so an unreadable element becomes an error in its own place and the rest of the array
// survives.
Value ReadRecord(const XLOPER12& record) {
    if (RecordKind(record.xltype) != xltypeMulti) return ReadScalar(record, false);
    const auto rows = record.val.array.rows;
    const auto columns = record.val.array.columns;
    // The sizes are checked before anything is reserved or read. The product is taken in 64 bits
    // because 65536 rows by 65536 columns would overflow 32 bits; the limit is 17179869184
    // elements.
    if (rows <= 0 || columns <= 0 || record.val.array.lparray == nullptr ||
        static_cast<long long>(rows) * columns > kMaxArrayElements) {
        return Value::Error(xlerrValue);
    }
    std::vector<Value> elements;
    elements.reserve(static_cast<size_t>(rows) * columns);
    for (long long i = 0; i < static_cast<long long>(rows) * columns; ++i) {
        elements.push_back(ReadScalar(record.val.array.lparray[i], true));
    }
    return Value::Array(rows, columns, std::move(elements));
}

// Each thread's arena: a fixed buffer used as a stack, and blocks of their
// own for what does not fit, given back when the scope that took them ends.
// Nothing in it needs destroying when the thread ends.
namespace {

constexpr size_t kBufferBytes = size_t{16} << 10;
constexpr size_t kAlignment = alignof(std::max_align_t);

// Header of a block from malloc. Its alignment makes its size a multiple of kAlignment, so the
// memory right after it is aligned for any record.
struct alignas(std::max_align_t) Overflow {
    Overflow* next;
};

struct Arena {
    alignas(std::max_align_t) unsigned char buffer[kBufferBytes];
    size_t used;
    Overflow* overflow;
};

Arena& ThisThreadsArena() {
    // Thread storage starts zeroed, so a new thread finds used at 0 and no overflow blocks without
    // a constructor having to run.
    thread_local Arena arena;
    return arena;
}

}  // namespace

CallArena::CallArena() = default;

// Rewinds the thread's arena to the mark made by this scope's first Take, which ends the life of
// everything handed out since. Scopes on one thread must therefore end in the reverse order of
// their first Take. A scope that took nothing has no mark and changes nothing.
CallArena::~CallArena() {
    if (arena_ == nullptr) return;
    Arena& a = *static_cast<Arena*>(arena_);
    // New blocks are put at the head of the list, so freeing from the head until the remembered
    // block appears removes those taken since the mark and leaves the outer scopes' blocks alone.
    while (a.overflow != overflow_) {
        Overflow* next = a.overflow->next;
        std::free(a.overflow);
        a.overflow = next;
    }
    a.used = used_;
}

// Returns aligned memory that stays valid until this scope ends, or null when malloc fails. The
// contents are not cleared.
void* CallArena::Take(size_t bytes) {
    // The mark is made at the first request, not at construction, so an unused scope never touches
    // the thread's arena.
    if (arena_ == nullptr) {
        Arena& a = ThisThreadsArena();
        arena_ = &a;
        used_ = a.used;
        overflow_ = a.overflow;
    }
    Arena& a = *static_cast<Arena*>(arena_);
    // Leaves room for both the rounding up and the Overflow header, so neither sum below can wrap
    // round to a small size.
    if (bytes > SIZE_MAX - 2 * kAlignment) return nullptr;
    // Rounding keeps used a multiple of the alignment: if that is 16, then 1 byte takes 16 and 17
    // take 32. A request for 0 still takes one unit, so it gets an address of its own.
    bytes = bytes == 0 ? kAlignment : (bytes + kAlignment - 1) / kAlignment * kAlignment;
    // Since used never passes kBufferBytes, the subtraction can't wrap. A request too large for
    // the rest of the buffer leaves used as it is, so later small ones may still fit.
    if (kBufferBytes - a.used >= bytes) {
        void* p = a.buffer + a.used;
        a.used += bytes;
        return p;
    }
    auto* block = static_cast<Overflow*>(std::malloc(sizeof(Overflow) + bytes));
    if (block == nullptr) return nullptr;
    block->next = a.overflow;
    a.overflow = block;
    return block + 1;
}

// Null means that the record itself could not be had. When memory runs out further in, FillRecord
// puts a value error there instead.
LPXLOPER12 CallArena::Make(const Value& value) {
    LPXLOPER12 record = Records(1);
    if (record != nullptr) FillRecord(value, *record, *this);
    return record;
}

XCHAR* CallArena::Text(size_t characters) {
    auto* text = static_cast<XCHAR*>(Take(characters * sizeof(XCHAR)));
    if (text != nullptr) std::memset(text, 0, characters * sizeof(XCHAR));
    return text;
}

// The division guards the multiplication below against overflow. A count of 0 takes one record, so
// that an empty array still gets a pointer that is not null.
LPXLOPER12 CallArena::Records(size_t count) {
    if (count > SIZE_MAX / sizeof(XLOPER12)) return nullptr;
    return static_cast<LPXLOPER12>(Take((count == 0 ? 1 : count) * sizeof(XLOPER12)));
}

XLMREF12* CallArena::References(size_t areas) {
    // XLMREF12 holds one rectangle; further ones follow it.
    const size_t extra = areas == 0 ? 0 : areas - 1;
    // Three areas take one XLMREF12 and two more XLREF12.
    return static_cast<XLMREF12*>(Take(sizeof(XLMREF12) + extra * sizeof(XLREF12)));
}

// Writes the type and the one member that goes with it, leaving the other bytes as they were. Text
// must point to a string when the kind is Text; other kinds than the four handled here become a
// value error.
void FillScalar(const ScalarView& scalar, XLOPER12& record, RecordStorage& storage) {
    switch (scalar.kind) {
        case Kind::Number:
            record.xltype = xltypeNum;
            record.val.num = scalar.number;
            return;
        case Kind::Text: {
            // One unit more than the length is taken, for the count in front: a text of 40000 is
            // cut to 32767 and takes 32768 units.
            const size_t length = std::min(scalar.text->size(), kMaxCountedText);
            XCHAR* text = storage.Text(length + 1);
            if (text == nullptr) break;
            text[0] = static_cast<XCHAR>(length);
            for (size_t i = 0; i < length; ++i) text[i + 1] = static_cast<XCHAR>((*scalar.text)[i]);
            record.xltype = xltypeStr;
            record.val.str = text;
            return;
        }
        case Kind::Boolean:
            record.xltype = xltypeBool;
            record.val.xbool = scalar.boolean ? 1 : 0;
            return;
        case Kind::Error:
            record.xltype = xltypeErr;
            record.val.err = scalar.error;
            return;
        default:
            break;
    }
    record.xltype = xltypeErr;
    record.val.err = xlerrValue;
}

// The finished record points into storage for its text, elements or list of areas, so it can be
// used only as long as storage keeps them.
void FillRecord(const Value& value, XLOPER12& record, RecordStorage& storage) {
    std::memset(&record, 0, sizeof record);
    auto valueError = [&record] {
        record.xltype = xltypeErr;
        record.val.err = xlerrValue;
    };
    switch (value.kind) {
        case Kind::Number:
        case Kind::Text:
        case Kind::Boolean:
        case Kind::Error: {
            ScalarView scalar;
            scalar.kind = value.kind;
            scalar.number = value.number;
            scalar.boolean = value.boolean;
            scalar.error = value.error;
            scalar.text = &value.text;
            return FillScalar(scalar, record, storage);
        }
        case Kind::Missing:
            record.xltype = xltypeMissing;
            return;
        case Kind::Empty:
            record.xltype = xltypeNil;
            return;
        case Kind::Array: {
            LPXLOPER12 elements = storage.Records(value.elements.size());
            if (elements == nullptr) return valueError();
            for (size_t i = 0; i < value.elements.size(); ++i) {
                // Arrays hold values, not further arrays or references.
                const Value& e = value.elements[i];
                // Replacing nested arrays and references by an error also keeps the recursion one
                // level deep. Each call clears its element first, as Records hands out memory
                // uncleared.
                FillRecord(e.kind == Kind::Array || e.kind == Kind::Reference ? Value::Error(xlerrValue) : e,
                           elements[i], storage);
            }
            record.xltype = xltypeMulti;
            record.val.array.lparray = elements;
            record.val.array.rows = value.rows;
            record.val.array.columns = value.columns;
            return;
        }
        case Kind::Reference: {
            // The short form has no room for a sheet, so it serves only a single area on the
            // current sheet, marked by sheet 0. Several areas, or a named sheet, need the list.
            if (value.areas.size() == 1 && value.sheet == 0) {
                const Area& a = value.areas[0];
                record.xltype = xltypeSRef;
                record.val.sref.count = 1;
                record.val.sref.ref = XLREF12{a.firstRow, a.lastRow, a.firstColumn, a.lastColumn};
                return;
            }
            XLMREF12* m = storage.References(value.areas.size());
            if (m == nullptr) return valueError();
            m->count = static_cast<uint16_t>(value.areas.size());
            for (size_t i = 0; i < value.areas.size(); ++i) {
                const Area& a = value.areas[i];
                m->reftbl[i] = XLREF12{a.firstRow, a.lastRow, a.firstColumn, a.lastColumn};
            }
            record.xltype = xltypeRef;
            record.val.mref.lpmref = m;
            // Areas on the current sheet are on the host's one sheet.
            record.val.mref.idSheet = value.sheet == 0 ? kSheetId : value.sheet;
            return;
        }
    }
}

}  // namespace vhost
