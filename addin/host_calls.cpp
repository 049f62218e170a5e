#include "host_calls.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "exports.h"
#include "platform.h"

namespace {

constexpr int kMaxArguments = 255;
constexpr size_t kMaxCountedText = 32767;

std::atomic<MdCallBack12Proc> g_entry{nullptr};

// A temporary record and its payload in one heap block, chained per thread.
// The chain head is a plain pointer so that the thread-local needs no
// destructor.
struct Temporary {
    Temporary* next;
    XLOPER12 record;
    // A counted text follows the block when the record is a string.
};

// The chain head is thread-local storage of the default model for a loaded
// module, allocated for each thread on first use: the C library's small
// static reserve, which the initial-exec model takes at load time, runs out
// after a couple of hundred copies of the module in one process.
thread_local Temporary* t_temporaries = nullptr;

Temporary* NewTemporary(size_t payloadBytes) {
    auto* block = static_cast<Temporary*>(std::malloc(sizeof(Temporary) + payloadBytes));
    if (block == nullptr) return nullptr;
    block->next = t_temporaries;
    t_temporaries = block;
    return block;
}

void ReleaseTemporaries() {
    Temporary* block = t_temporaries;
    t_temporaries = nullptr;
    while (block != nullptr) {
        Temporary* next = block->next;
        std::free(block);
        block = next;
    }
}

MdCallBack12Proc Entry() {
    MdCallBack12Proc entry = g_entry.load(std::memory_order_acquire);
    if (entry == nullptr) {
        entry = FindHostEntry();
        if (entry != nullptr) g_entry.store(entry, std::memory_order_release);
    }
    return entry;
}

bool AllGiven(const LPXLOPER12* arguments, int count) {
    if (count > 0 && arguments == nullptr) return false;
    for (int i = 0; i < count; ++i) {
        if (arguments[i] == nullptr) return false;
    }
    return true;
}

}  // namespace

void XLL_CALL SetExcel12EntryPt(MdCallBack12Proc entry) {
    g_entry.store(entry, std::memory_order_release);
}

int Excel12v(int function, LPXLOPER12 result, int count, LPXLOPER12* arguments) {
    int code = xlretFailed;
    if (count < 0 || count > kMaxArguments) {
        code = xlretInvCount;
    } else if (!AllGiven(arguments, count)) {
        code = xlretInvXloper;
    } else if (MdCallBack12Proc entry = Entry()) {
        code = entry(function, count, arguments, result);
    }
    // Temporaries made on this thread for this call live until it returns.
    ReleaseTemporaries();
    return code;
}

int Excel12f(int function, LPXLOPER12 result, int count, ...) {
    LPXLOPER12 arguments[kMaxArguments];
    if (count < 0 || count > kMaxArguments) {
        return Excel12v(function, result, count, nullptr);
    }
    va_list list;
    va_start(list, count);
    for (int i = 0; i < count; ++i) arguments[i] = va_arg(list, LPXLOPER12);
    va_end(list);
    return Excel12v(function, result, count, arguments);
}

LPXLOPER12 TempStr12(const XCHAR* text) {
    size_t length = 0;
    while (text != nullptr && text[length] != 0 && length < kMaxCountedText) ++length;
    Temporary* block = NewTemporary((length + 1) * sizeof(XCHAR));
    if (block == nullptr) return nullptr;
    auto* counted = reinterpret_cast<XCHAR*>(block + 1);
    counted[0] = static_cast<XCHAR>(length);
    if (length > 0) std::memcpy(counted + 1, text, length * sizeof(XCHAR));
    block->record.val.str = counted;
    block->record.xltype = xltypeStr;
    return &block->record;
}

LPXLOPER12 TempNum12(double value) {
    Temporary* block = NewTemporary(0);
    if (block == nullptr) return nullptr;
    block->record.val.num = value;
    block->record.xltype = xltypeNum;
    return &block->record;
}

LPXLOPER12 TempInt12(int value) {
    Temporary* block = NewTemporary(0);
    if (block == nullptr) return nullptr;
    block->record.val.w = value;
    block->record.xltype = xltypeInt;
    return &block->record;
}

LPXLOPER12 LocalStr12(LocalText& storage, const XCHAR* text) {
    size_t length = 0;
    while (text != nullptr && text[length] != 0) {
        if (length == LocalText::kMaxCharacters) return nullptr;
        storage.counted[length + 1] = text[length];
        ++length;
    }
    storage.counted[0] = static_cast<XCHAR>(length);
    storage.record.val.str = storage.counted;
    storage.record.xltype = xltypeStr;
    return &storage.record;
}

XLOPER12 LocalNum12(double value) {
    XLOPER12 record{};
    record.val.num = value;
    record.xltype = xltypeNum;
    return record;
}

XLOPER12 LocalInt12(int value) {
    XLOPER12 record{};
    record.val.w = value;
    record.xltype = xltypeInt;
    return record;
}

XLOPER12 EmptyAnswer() {
    XLOPER12 record{};
    record.xltype = xltypeNil;
    return record;
}

void FreeHostAnswer(XLOPER12& answer) {
    Excel12f(xlFree, nullptr, 1, &answer);
    answer = EmptyAnswer();
}
