#include "host.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "conversions.h"
#include "host_entry.h"
#include "module_loader.h"
#include "native_call.h"
#include "text.h"

namespace vhost {

namespace {

// getVER's buffer holds at most 255 characters and a terminator.
constexpr size_t kWritableTextCharacters = 256;

using LifecycleProcedure = int(XLL_CALL*)();
using RecordProcedure = LPXLOPER12(XLL_CALL*)(LPXLOPER12);
using SetterProcedure = void(XLL_CALL*)(MdCallBack12Proc);

}  // namespace

bool& Host::UncalculatedSeenOnThisThread() {
    thread_local bool seen = false;
    return seen;
}

Host::Host() { SetActiveHost(this); }

Host::~Host() {
    Unload();
    SetActiveHost(nullptr);
}

bool Host::Load(const std::string& modulePath, std::string& error, bool useEntrySetter) {
    Unload();
    const std::string absolute = AbsolutePath(modulePath);
    module_ = LoadModule(absolute, error);
    if (module_ == nullptr) return false;
    modulePath_ = Utf8ToUtf16(absolute);
    if (useEntrySetter) {
        // The setter is exported under its decorated name from 32-bit modules.
        void* setter = FindExport(module_, "SetExcel12EntryPt");
        if (setter == nullptr) setter = FindExport(module_, "_SetExcel12EntryPt@4");
        if (setter != nullptr) reinterpret_cast<SetterProcedure>(setter)(&MdCallBack12);
    }
    return true;
}

void Host::Unload() {
    if (module_ == nullptr) return;
    UnloadModule(module_);
    module_ = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    registrations_.clear();
}

int Host::CallLifecycle(const char* exportName) {
    void* procedure = FindExport(module_, exportName);
    if (procedure == nullptr) return 0;
    return reinterpret_cast<LifecycleProcedure>(procedure)();
}

int Host::Open() { return CallLifecycle("xlAutoOpen"); }
int Host::Close() { return CallLifecycle("xlAutoClose"); }
int Host::Add() { return CallLifecycle("xlAutoAdd"); }
int Host::Remove() { return CallLifecycle("xlAutoRemove"); }

Value Host::CallWithRawRecord(const char* exportName, XLOPER12* record) {
    void* procedure = FindExport(module_, exportName);
    if (procedure == nullptr) return Value::Error(xlerrName);
    LPXLOPER12 reply = reinterpret_cast<RecordProcedure>(procedure)(record);
    // The lifecycle replies are the module's own records; nothing to free.
    return reply == nullptr ? Value::Missing() : ReadRecord(*reply);
}

Value Host::RegisterOnDemand(const Value& name) {
    RecordArena arena;
    return CallWithRawRecord("xlAutoRegister12", arena.Make(name));
}

Value Host::ManagerInfo(const Value& action) {
    RecordArena arena;
    return CallWithRawRecord("xlAddInManagerInfo12", arena.Make(action));
}

const Registration* Host::FindRegistration(const std::u16string& functionText) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Registration& r : registrations_) {
        if (SameNameIgnoringCase(r.functionText, functionText)) return &r;
    }
    return nullptr;
}

Value Host::Call(const std::u16string& functionText, const std::vector<Value>& arguments) {
    Signature signature;
    void* address = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Registration& r : registrations_) {
            if (r.macroType != u"2" && SameNameIgnoringCase(r.functionText, functionText)) {
                signature = r.signature;
                address = r.address;
                break;
            }
        }
    }
    if (address == nullptr) return Value::Error(xlerrName);
    if (arguments.size() > signature.arguments.size()) return Value::Error(xlerrValue);
    // A function that met uncalculated cells answers null; Excel calculates
    // them and calls again. Calculating makes every cell calculated, so one
    // repetition suffices.
    bool retry = false;
    Value value = CallOnce(signature, address, arguments, retry);
    if (retry) {
        CalculateCells();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++accounts_.recalculations;
        }
        value = CallOnce(signature, address, arguments, retry);
        if (retry) value = Value::Error(xlerrNum);
    }
    return value;
}

Value Host::CallOnce(const Signature& signature, void* address, const std::vector<Value>& arguments,
                     bool& retry) {
    retry = false;
    RecordArena arena;
    std::vector<NativeArgument> native;
    for (size_t i = 0; i < signature.arguments.size(); ++i) {
        Value given = i < arguments.size() ? arguments[i] : Value::Missing();
        if (given.kind == Kind::Reference && signature.arguments[i] != Letter::Record) {
            // Excel passes the value of a one-cell reference to B and H
            // arguments, calculating the cell first.
            given = Dereference(given);
            if (given.kind == Kind::Error) return given;
            if (given.kind == Kind::Array) return Value::Error(xlerrValue);
        }
        switch (signature.arguments[i]) {
            case Letter::Double: {
                const Value d = ToDoubleArgument(given);
                if (d.kind == Kind::Error) return d;
                native.push_back(DoubleArgument(d.number));
                break;
            }
            case Letter::Unsigned16: {
                const Value d = ToDoubleArgument(given);
                if (d.kind == Kind::Error) return d;
                const double n = RoundHalfAway(d.number);
                if (!(n >= 0 && n <= 65535)) return Value::Error(xlerrNum);
                native.push_back(IntegerArgument(static_cast<uint64_t>(n)));
                break;
            }
            case Letter::Record:
                native.push_back(PointerArgument(arena.Make(given)));
                break;
            case Letter::WritableText: {
                XCHAR* buffer = arena.Text(kWritableTextCharacters);
                if (given.kind == Kind::Text) {
                    const size_t n = std::min(given.text.size(), kWritableTextCharacters - 1);
                    for (size_t k = 0; k < n; ++k) buffer[k] = static_cast<XCHAR>(given.text[k]);
                }
                native.push_back(PointerArgument(buffer));
                break;
            }
        }
    }

    UncalculatedSeenOnThisThread() = false;
    NativeResult result;
    const bool floating = signature.result == Letter::Double;
    if (!CallNative(address, floating, native.data(), native.size(), result)) return Value::Error(xlerrValue);
    switch (signature.result) {
        case Letter::Double:
            return Value::Number(result.number);
        case Letter::Record:
            if (result.pointer == nullptr && UncalculatedSeenOnThisThread()) {
                retry = true;
                return Value::Empty();
            }
            return TakeResult(static_cast<LPXLOPER12>(result.pointer));
        case Letter::WritableText: {
            const auto* text = static_cast<const XCHAR*>(result.pointer);
            if (text == nullptr) return Value::Error(xlerrValue);
            size_t n = 0;
            while (n < kWritableTextCharacters - 1 && text[n] != 0) ++n;
            return Value::Text(FromXchars(text, n));
        }
        case Letter::Unsigned16:
            break;
    }
    return Value::Error(xlerrValue);
}

Value Host::RunCommand(const std::u16string& functionText) {
    void* address = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const Registration& r : registrations_) {
            if (r.macroType == u"2" && SameNameIgnoringCase(r.functionText, functionText) &&
                r.typeText == u"F%F%") {
                address = r.address;
            }
        }
    }
    if (address == nullptr) return Value::Error(xlerrName);
    XCHAR buffer[kWritableTextCharacters] = {0};
    NativeArgument argument = PointerArgument(buffer);
    NativeResult result;
    CallNative(address, false, &argument, 1, result);
    const auto* text = static_cast<const XCHAR*>(result.pointer);
    if (text == nullptr) return Value::Error(xlerrValue);
    size_t n = 0;
    while (n < kWritableTextCharacters - 1 && text[n] != 0) ++n;
    return Value::Text(FromXchars(text, n));
}

Value Host::TakeResult(LPXLOPER12 record) {
    if (record == nullptr) return Value::Error(xlerrNum);
    Value value = ReadRecord(*record);
    if (record->xltype & xlbitDLLFree) {
        // Excel copies the value, then hands the record straight back.
        void* release = FindExport(module_, "xlAutoFree12");
        if (release != nullptr) {
            reinterpret_cast<void(XLL_CALL*)(LPXLOPER12)>(release)(record);
            std::lock_guard<std::mutex> lock(mutex_);
            ++accounts_.resultsReleased;
        }
    }
    return value;
}

std::vector<Registration> Host::Registrations() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return registrations_;
}

std::vector<std::u16string> Host::RefusedRegistrations() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return refused_;
}

std::vector<std::u16string> Host::DefinedNames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return names_;
}

std::vector<HostCall> Host::Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

void Host::ClearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
    callCounts_.clear();
}

std::vector<Alert> Host::Alerts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return alerts_;
}

std::vector<Workbook> Host::OpenWorkbooks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return workbooks_;
}

void Host::CloseWorkbookByName(const std::u16string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < workbooks_.size(); ++i) {
        if (SameNameIgnoringCase(workbooks_[i].name, name)) {
            workbooks_.erase(workbooks_.begin() + static_cast<long>(i));
            activeWorkbook_ = -1;
            return;
        }
    }
}

Accounts Host::GetAccounts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Accounts a = accounts_;
    a.hostBlocksOutstanding = static_cast<long>(hostBlocks_.size());
    return a;
}

}  // namespace vhost
