// What a host is made of, and the work of its parts together: the host
// calls it serves (host_services.cpp) and the calls it makes into the add-in
// (host.cpp).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "accounts.h"
#include "call_log.h"
#include "host.h"
#include "records.h"
#include "registry.h"
#include "sheet.h"

namespace vhost {

// The main thread's turn: one holder at a time. Taking a free turn is one
// atomic exchange and giving it back one store; a caller that finds it
// taken yields until it is free, as calls from several threads at once to
// functions that are not thread-safe are rare.
class MainThreadTurn {
public:
    void lock() {
        while (taken_.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
    }
    void unlock() { taken_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> taken_{false};
};

struct Host::Impl {
    bool active = false;
    void* module = nullptr;
    std::u16string modulePath;
    // xlAutoFree12, found once at load.
    void(XLL_CALL* release)(LPXLOPER12) = nullptr;

    Registry registry;
    Sheet sheet;
    AccountBook accounts;
    CallLog log;

    // The turn of the functions that are not thread-safe, of the commands
    // and of the lifecycle callbacks: Excel's main thread, one at a time. On
    // a cache line of its own: it changes with every such call, while every
    // call reads the hook beside it.
    alignas(64) MainThreadTurn mainThread;
    alignas(64) std::function<void()> callHook;

    // The rest of what the host keeps, under one lock: never on the path of
    // a worksheet function call.
    mutable std::mutex mutex;
    bool alertAnswerOk = false;
    std::vector<std::u16string> refuseAlways;
    std::vector<std::u16string> refused;
    std::vector<std::u16string> names;
    std::vector<Alert> alerts;
    std::vector<Workbook> workbooks;
    int activeWorkbook = -1;

    // ---- host calls (host_services.cpp)
    int Serve(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result);
    int Dispatch(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result);
    int AnswerFault(int function, const Fault& fault, LPXLOPER12 result);
    int ServeRegister(int count, LPXLOPER12* arguments, LPXLOPER12 result);
    int ServeSetName(int count, LPXLOPER12* arguments);
    int ServeGetName(LPXLOPER12 result);
    int ServeFree(int count, LPXLOPER12* arguments);
    int ServeAlert(int count, LPXLOPER12* arguments, LPXLOPER12 result);
    int ServeOpen(int count, LPXLOPER12* arguments);
    int ServeActivate(int count, LPXLOPER12* arguments);
    int ServeClose(int count);
    int ServeCoerce(int count, LPXLOPER12* arguments, LPXLOPER12 result);
    int CoerceArea(const Sheet::Reader& reader, const Area& area, XLOPER12& result);
    // Fills a record with a value in host memory; false, with nothing left
    // allocated, when the memory is refused.
    bool FillHostRecord(const Value& value, XLOPER12& record);
    // Gives back the host memory inside a record.
    void GiveBackRecord(const XLOPER12& record);

    // ---- calls into the add-in (host.cpp)
    bool Load(const std::string& path, std::string& error, bool useEntrySetter);
    void Unload();
    // Calls the function once into `out` (a fresh value); false when it met
    // cells not calculated yet and must be called again.
    bool CallOnce(const Entry& entry, const std::vector<Value>& arguments, Value& out);
    bool NumberSlot(Letter letter, const Value& given, Slot& slot, Value& out);
    bool Finish(const Entry& entry, const CallResult& outcome, Value& out);
    CallResult Invoke(const Entry& entry, const Slot* slots, bool worksheetCall);
    void TakeResult(LPXLOPER12 record, Value& out);
    Value CallWithRawRecord(const char* exportName, XLOPER12* record);
    int CallLifecycle(const char* exportName);
    // A reference's values: its cell's value, or with `wholeArea` an array
    // of its rectangle's values (else #VALUE! for more than one cell).
    Value Resolve(const Value& reference, bool wholeArea);
};

// Set when xlCoerce answers xlretUncalced on this thread during a call.
inline bool& UncalculatedSeenOnThisThread() {
    thread_local bool seen = false;
    return seen;
}

}  // namespace vhost
