// The host as the add-in's caller: loading the module, its lifecycle
// callbacks, and calls of its registered functions by type text.
#include "host.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

#include "arguments.h"
#include "conversions.h"
#include "excel_fpu_setting.h"
#include "host_entry.h"
#include "host_state.h"
#include "module_loader.h"
#include "text.h"

namespace vhost {

namespace {

// getVER's buffer holds at most 255 characters and a terminator.
constexpr size_t kWritableTextCharacters = 256;

using LifecycleProcedure = int(XLL_CALL*)();
using RecordProcedure = LPXLOPER12(XLL_CALL*)(LPXLOPER12);
using SetterProcedure = void(XLL_CALL*)(MdCallBack12Proc);

const Value kMissing = Value::Missing();

// What `f` answers, or `fallback` when memory runs out: no allocation
// failure leaves the host.
template <class T, class F>
T Guarded(T fallback, F&& f) {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return fallback;
    }
}

void SetError(Value& out, int32_t code) {
    out.kind = Kind::Error;
    out.error = code;
}

// A number a function returned as the cell holds it. "If a DLL function
// returns IEEE +/- infinity or an invalid double, Excel converts it to
// #NUM!" (Microsoft, "Excel Worksheet and Expression Evaluation", section
// Numbers, learn.microsoft.com/office/client-developer/excel/
// excel-worksheet-and-expression-evaluation). So no formula around the call
// ever sees such a double: a B or H argument given the error is not passed
// to its function, which answers the error (NumberSlot), and a U argument
// receives the error record itself.
void SetNumber(Value& out, double x) {
    if (!std::isfinite(x)) return SetError(out, xlerrNum);
    out.kind = Kind::Number;
    out.number = x;
}

Value WritableTextResult(const XCHAR* text) {
    if (text == nullptr) return Value::Error(xlerrValue);
    size_t n = 0;
    while (n < kWritableTextCharacters - 1 && text[n] != 0) ++n;
    return Value::Text(FromXchars(text, n));
}

}  // namespace

Host::Host() : impl_(std::make_unique<Impl>()) { impl_->active = ClaimActiveHost(this); }

Host::~Host() {
    Unload();
    ReleaseActiveHost(this);
}

bool Host::Active() const { return impl_->active; }
bool Host::Loaded() const { return impl_->module != nullptr; }
const std::u16string& Host::ModulePath() const { return impl_->modulePath; }

bool Host::Load(const std::string& modulePath, std::string& error, bool useEntrySetter) {
    return Guarded(false, [&] { return impl_->Load(modulePath, error, useEntrySetter); });
}

bool Host::Impl::Load(const std::string& path, std::string& error, bool useEntrySetter) {
    if (!active) {
        error = "another substitute host is already active in this process";
        return false;
    }
    Unload();
    const std::string absolute = AbsolutePath(path);
    void* loaded = LoadModule(absolute, error);
    if (loaded == nullptr) return false;
    module = loaded;
    modulePath = Utf8ToUtf16(absolute);
    release = reinterpret_cast<void(XLL_CALL*)(LPXLOPER12)>(FindExport(module, "xlAutoFree12"));
    if (useEntrySetter) {
        // The setter is exported under its decorated name from 32-bit modules.
        void* setter = FindExport(module, "SetExcel12EntryPt");
        if (setter == nullptr) setter = FindExport(module, "_SetExcel12EntryPt@4");
        if (setter != nullptr) reinterpret_cast<SetterProcedure>(setter)(&MdCallBack12);
    }
    return true;
}

void Host::Unload() { impl_->Unload(); }

void Host::Impl::Unload() {
    if (module == nullptr) return;
    registry.Clear();
    release = nullptr;
    UnloadModule(module);
    module = nullptr;
}

int Host::Impl::CallLifecycle(const char* exportName) {
    void* procedure = FindExport(module, exportName);
    if (procedure == nullptr) return 0;
    std::lock_guard<MainThreadTurn> turn(mainThread);
    return reinterpret_cast<LifecycleProcedure>(procedure)();
}

int Host::Open() { return impl_->CallLifecycle("xlAutoOpen"); }
int Host::Close() { return impl_->CallLifecycle("xlAutoClose"); }
int Host::Add() { return impl_->CallLifecycle("xlAutoAdd"); }
int Host::Remove() { return impl_->CallLifecycle("xlAutoRemove"); }

Value Host::Impl::CallWithRawRecord(const char* exportName, XLOPER12* record) {
    void* procedure = FindExport(module, exportName);
    if (procedure == nullptr) return Value::Error(xlerrName);
    LPXLOPER12 reply = nullptr;
    {
        std::lock_guard<MainThreadTurn> turn(mainThread);
        reply = reinterpret_cast<RecordProcedure>(procedure)(record);
    }
    // The lifecycle replies are the module's own records; nothing to free.
    try {
        return reply == nullptr ? Value::Missing() : ReadRecord(*reply);
    } catch (const std::bad_alloc&) {
        return Value::Error(xlerrValue);
    }
}

Value Host::CallWithRawRecord(const char* exportName, XLOPER12* record) {
    return impl_->CallWithRawRecord(exportName, record);
}

Value Host::RegisterOnDemand(const Value& name) {
    CallArena arena;
    LPXLOPER12 record = arena.Make(name);
    if (record == nullptr) return Value::Error(xlerrValue);
    return impl_->CallWithRawRecord("xlAutoRegister12", record);
}

Value Host::ManagerInfo(const Value& action) {
    CallArena arena;
    LPXLOPER12 record = arena.Make(action);
    if (record == nullptr) return Value::Error(xlerrValue);
    return impl_->CallWithRawRecord("xlAddInManagerInfo12", record);
}

std::optional<Registration> Host::FindRegistration(const std::u16string& functionText) const {
    const Entry* entry = impl_->registry.Find(functionText);
    if (entry == nullptr) return std::nullopt;
    return Guarded(std::optional<Registration>(), [&] { return std::optional<Registration>(entry->registration); });
}

Host::Function Host::Bind(std::u16string_view functionText) const {
    Function function;
    const Entry* entry = impl_->registry.Find(functionText);
    if (entry != nullptr && !entry->command) function.entry_ = entry;
    return function;
}

bool Host::Function::ThreadSafe() const {
    return entry_ != nullptr && static_cast<const Entry*>(entry_)->threadSafe;
}

Value Host::Call(const std::u16string& functionText, const std::vector<Value>& arguments) {
    return Call(Bind(functionText), arguments);
}

Value Host::Call(Function function, const std::vector<Value>& arguments) {
    // One value, filled in place and returned as itself.
    Value value;
    try {
        const Entry* entry = static_cast<const Entry*>(function.entry_);
        if (entry == nullptr) {
            SetError(value, xlerrName);
        } else if (arguments.size() > entry->argumentCount) {
            SetError(value, xlerrValue);
        } else if (!impl_->CallOnce(*entry, arguments, value)) {
            // A function that met uncalculated cells answers null; Excel
            // calculates them and calls again. Calculating makes every cell
            // calculated, so one repetition suffices.
            impl_->sheet.CalculateAll();
            impl_->accounts.Count(AccountBook::kRecalculation);
            value = Value();
            if (!impl_->CallOnce(*entry, arguments, value)) value = Value::Error(xlerrNum);
        }
    } catch (const std::bad_alloc&) {
        value = Value::Error(xlerrValue);
    }
    return value;
}

// A B or H argument into its slot; false with the error in `out` when Excel
// answers without calling the function.
bool Host::Impl::NumberSlot(Letter letter, const Value& given, Slot& slot, Value& out) {
    // Excel passes the value of a one-cell reference to B and H
    // arguments, calculating the cell first.
    double number = 0;
    int32_t error = 0;
    const bool converted = given.kind == Kind::Reference ? NumberArgument(Resolve(given, false), number, error)
                                                         : NumberArgument(given, number, error);
    if (!converted) {
        SetError(out, error);
        return false;
    }
    if (letter == Letter::Double) {
        slot.number = number;
        return true;
    }
    const double n = RoundHalfAway(number);
    if (!(n >= 0 && n <= 65535)) {
        SetError(out, xlerrNum);
        return false;
    }
    slot.integer = static_cast<uint16_t>(n);
    return true;
}

bool Host::Impl::CallOnce(const Entry& entry, const std::vector<Value>& arguments, Value& out) {
    Slot slots[kMaxCallArguments];
    const Letter* const letters = entry.arguments;
    const size_t given = arguments.size();
    // Only numbers to pass: no records, so no arena.
    std::optional<CallArena> arena;
    LPXLOPER12 records = nullptr;
    if (!entry.numbersOnly) {
        arena.emplace();
        // The U arguments' records, taken at once.
        if (entry.recordArguments > 0) {
            records = arena->Records(entry.recordArguments);
            if (records == nullptr) {
                SetError(out, xlerrValue);
                return true;
            }
        }
    }
    for (size_t i = 0; i < entry.argumentCount; ++i) {
        const Value& value = i < given ? arguments[i] : kMissing;
        Slot& slot = slots[i];
        if (value.kind == Kind::Number && letters[i] == Letter::Double) {
            slot.number = value.number;
        } else if (letters[i] == Letter::Record) {
            slot.record = records++;
            FillRecord(value, *slot.record, *arena);
        } else if (letters[i] == Letter::WritableText) {
            slot.writableText = arena->Text(kWritableTextCharacters);
            if (slot.writableText == nullptr) {
                SetError(out, xlerrValue);
                return true;
            }
            if (value.kind == Kind::Text) {
                const size_t n = std::min(value.text.size(), kWritableTextCharacters - 1);
                for (size_t k = 0; k < n; ++k) slot.writableText[k] = static_cast<XCHAR>(value.text[k]);
            }
        } else if (!NumberSlot(letters[i], value, slot, out)) {
            return true;
        }
    }
    return Finish(entry, Invoke(entry, slots, true), out);
}

// The function's result into `out`; false when it met uncalculated cells.
// This, Invoke and TakeResult are inline: every call goes through them.
inline bool Host::Impl::Finish(const Entry& entry, const CallResult& outcome, Value& out) {
    switch (entry.result) {
        case Letter::Double:
            SetNumber(out, outcome.number);
            return true;
        case Letter::Record:
            if (outcome.record == nullptr && UncalculatedSeenOnThisThread()) return false;
            TakeResult(outcome.record, out);
            return true;
        case Letter::WritableText:
            out = WritableTextResult(outcome.writableText);
            return true;
        case Letter::Unsigned16:
            break;
    }
    SetError(out, xlerrValue);
    return true;
}

inline CallResult Host::Impl::Invoke(const Entry& entry, const Slot* slots, bool worksheetCall) {
    // Only record results report uncalculated cells.
    if (worksheetCall && entry.result == Letter::Record) UncalculatedSeenOnThisThread() = false;
    std::unique_lock<MainThreadTurn> turn(mainThread, std::defer_lock);
    if (!entry.threadSafe) turn.lock();
    if (worksheetCall && callHook) callHook();
#if defined(_WIN32)
    const ExcelFpuSetting excel;
#endif
    return entry.call(entry.address, slots);
}

inline void Host::Impl::TakeResult(LPXLOPER12 record, Value& out) {
    if (record == nullptr) return SetError(out, xlerrNum);
    // Numbers and errors, the usual results, straight into the value.
    switch (RecordKind(record->xltype)) {
        case xltypeNum:
            SetNumber(out, record->val.num);
            break;
        case xltypeErr:
            SetError(out, record->val.err);
            break;
        default:
            try {
                out = ReadRecord(*record);
                for (Value& element : out.elements) {
                    if (element.kind == Kind::Number) SetNumber(element, element.number);
                }
            } catch (const std::bad_alloc&) {
                SetError(out, xlerrValue);
            }
            break;
    }
    if ((record->xltype & xlbitDLLFree) && release != nullptr) {
        // Excel copies the value, then hands the record straight back.
        release(record);
        accounts.Count(AccountBook::kResultReleased);
    }
}

Value Host::Impl::Resolve(const Value& reference, bool wholeArea) {
    if (reference.sheet != 0 && reference.sheet != kSheetId) return Value::Error(xlerrRef);
    // Several areas make no one value.
    if (reference.areas.size() != 1) return Value::Error(xlerrValue);
    const Area& a = reference.areas[0];
    if (!OnSheet(a)) return Value::Error(xlerrRef);
    const uint64_t cells = CellCount(a);
    if (cells > 1 && !wholeArea) return Value::Error(xlerrValue);
    if (Sheet::Reader(sheet).AnyUncalculatedIn(a)) sheet.CalculateAll();
    const Sheet::Reader reader(sheet);
    if (cells == 1) return reader.At(a.firstRow, a.firstColumn);
    // The array is held as values, whose size differs between targets: the
    // limit is a number of cells, so that every target answers alike.
    if (cells > kMaxHeldCells) return Value::Error(xlerrValue);
    const auto columns = static_cast<size_t>(a.lastColumn - a.firstColumn + 1);
    std::vector<Value> elements(static_cast<size_t>(cells));
    reader.ForEachIn(a, [&](int32_t row, int32_t column, const ScalarView& cell) {
        elements[static_cast<size_t>(row) * columns + static_cast<size_t>(column)] = cell.ToValue();
    });
    return Value::Array(a.lastRow - a.firstRow + 1, static_cast<int32_t>(columns), std::move(elements));
}

Value Host::RunCommand(const std::u16string& functionText) {
    const Entry* entry = impl_->registry.Find(functionText);
    if (entry == nullptr || !entry->command || entry->registration.typeText != u"F%F%") {
        return Value::Error(xlerrName);
    }
    XCHAR buffer[kWritableTextCharacters] = {0};
    Slot slot;
    slot.writableText = buffer;
    const CallResult outcome = impl_->Invoke(*entry, &slot, false);
    return Guarded(Value::Error(xlerrValue), [&] { return WritableTextResult(outcome.writableText); });
}

void Host::SetCallHook(std::function<void()> hook) { impl_->callHook = std::move(hook); }

std::vector<std::u16string> Registration::ArgumentNames() const {
    std::vector<std::u16string> names;
    if (argumentText.empty()) return names;
    for (size_t start = 0;;) {
        const size_t comma = argumentText.find(u',', start);
        names.push_back(argumentText.substr(start, comma - start));
        if (comma == std::u16string::npos) return names;
        start = comma + 1;
    }
}

std::vector<Registration> Host::Registrations() const {
    return Guarded(std::vector<Registration>(), [&] { return impl_->registry.All(); });
}

std::vector<std::u16string> Host::RefusedRegistrations() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return Guarded(std::vector<std::u16string>(), [&] { return impl_->refused; });
}

std::vector<std::u16string> Host::DefinedNames() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return Guarded(std::vector<std::u16string>(), [&] { return impl_->names; });
}

std::vector<HostCall> Host::Calls() const {
    return Guarded(std::vector<HostCall>(), [&] { return impl_->log.Calls(); });
}
void Host::RecordCalls(bool on) { impl_->log.SetRecording(on); }
void Host::ClearCalls() { impl_->log.Clear(); }
long Host::HostCallCount(int function) const { return impl_->log.Count(function); }
bool Host::InjectFault(const Fault& fault) {
    return Guarded(false, [&] {
        impl_->log.Inject(fault);
        return true;
    });
}
void Host::ClearFaults() { impl_->log.ClearFaults(); }

std::vector<Alert> Host::Alerts() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return Guarded(std::vector<Alert>(), [&] { return impl_->alerts; });
}

std::vector<Workbook> Host::OpenWorkbooks() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return Guarded(std::vector<Workbook>(), [&] { return impl_->workbooks; });
}

void Host::CloseWorkbookByName(const std::u16string& name) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto& books = impl_->workbooks;
    for (size_t i = 0; i < books.size(); ++i) {
        if (SameNameIgnoringCase(books[i].name, name)) {
            books.erase(books.begin() + static_cast<long>(i));
            impl_->activeWorkbook = -1;
            return;
        }
    }
}

Accounts Host::GetAccounts() const {
    Accounts accounts = impl_->accounts.Snapshot();
    accounts.registrationTables = static_cast<long>(impl_->registry.TablesKept());
    return accounts;
}

void Host::SetMemoryBudget(size_t bytes) { impl_->accounts.SetBudget(bytes); }

bool Host::SetCell(int32_t row, int32_t column, const Value& value) {
    return impl_->sheet.Set(row, column, value, true);
}

bool Host::SetUncalculatedCell(int32_t row, int32_t column, const Value& value) {
    return impl_->sheet.Set(row, column, value, false);
}

Value Host::Dereference(const Value& reference) {
    return Guarded(Value::Error(xlerrValue),
                   [&] { return reference.kind == Kind::Reference ? impl_->Resolve(reference, true) : reference; });
}

bool Host::RefuseRegistration(const std::u16string& procedure) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return Guarded(false, [&] {
        impl_->refuseAlways.push_back(procedure);
        return true;
    });
}

void Host::SetAlertAnswer(bool ok) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->alertAnswerOk = ok;
}

int Host::Serve(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    return impl_->Serve(function, count, arguments, result);
}

}  // namespace vhost
