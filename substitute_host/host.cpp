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

// Excel's registration texts and getVER's buffer hold at most 255 characters.
constexpr size_t kMaxRegistrationText = 255;
constexpr size_t kWritableTextCharacters = 256;

// Set when xlCoerce answers xlretUncalced on this thread during a call.
thread_local bool t_uncalculatedSeen = false;

using LifecycleProcedure = int(XLL_CALL*)();
using RecordProcedure = LPXLOPER12(XLL_CALL*)(LPXLOPER12);
using SetterProcedure = void(XLL_CALL*)(MdCallBack12Proc);

std::string Narrow(const std::u16string& text) { return Utf16ToUtf8(text); }

bool TextArgument(LPXLOPER12 record, std::u16string& out) {
    if (record == nullptr) return false;
    const Value v = ReadRecord(*record);
    if (v.kind == Kind::Text) {
        out = v.text;
        return true;
    }
    if (v.kind == Kind::Missing || v.kind == Kind::Empty) {
        out.clear();
        return true;
    }
    return false;
}

std::u16string FileNameOf(const std::u16string& path) {
    const size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

}  // namespace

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
                XCHAR* buffer = arena.Buffer(kWritableTextCharacters);
                if (given.kind == Kind::Text) {
                    const size_t n = std::min(given.text.size(), kWritableTextCharacters - 1);
                    for (size_t k = 0; k < n; ++k) buffer[k] = static_cast<XCHAR>(given.text[k]);
                }
                native.push_back(PointerArgument(buffer));
                break;
            }
        }
    }

    t_uncalculatedSeen = false;
    NativeResult result;
    const bool floating = signature.result == Letter::Double;
    if (!CallNative(address, floating, native.data(), native.size(), result)) return Value::Error(xlerrValue);
    switch (signature.result) {
        case Letter::Double:
            return Value::Number(result.number);
        case Letter::Record:
            if (result.pointer == nullptr && t_uncalculatedSeen) {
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

// ---- the worksheet ------------------------------------------------------

void Host::SetCell(int32_t row, int32_t column, const Value& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Cell& c : cells_) {
        if (c.row == row && c.column == column) {
            c.value = value;
            c.calculated = true;
            return;
        }
    }
    cells_.push_back(Cell{row, column, value, true});
}

void Host::SetUncalculatedCell(int32_t row, int32_t column, const Value& value) {
    SetCell(row, column, value);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Cell& c : cells_) {
        if (c.row == row && c.column == column) c.calculated = false;
    }
}

void Host::ClearSheet() {
    std::lock_guard<std::mutex> lock(mutex_);
    cells_.clear();
}

Value Host::CellValue(int32_t row, int32_t column) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Cell& c : cells_) {
        if (c.row == row && c.column == column) return c.value;
    }
    return Value::Empty();
}

Value Host::Dereference(const Value& reference) {
    if (reference.kind != Kind::Reference) return reference;
    Value cells;
    if (!ReferencedValues(reference, cells)) {
        CalculateCells();
        ReferencedValues(reference, cells);
    }
    if (cells.kind == Kind::Array && cells.elements.size() == 1) return cells.elements[0];
    return cells;
}

void Host::CalculateCells() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Cell& c : cells_) c.calculated = true;
}

bool Host::ReferencedValues(const Value& reference, Value& out) {
    if (!reference.sheet.empty() && reference.sheet != u"#" + Utf8ToUtf16(std::to_string(kSheetId))) {
        out = Value::Error(xlerrRef);
        return true;
    }
    if (reference.areas.size() != 1) {
        // Several areas make no one array.
        out = Value::Error(xlerrValue);
        return true;
    }
    const Area& a = reference.areas[0];
    if (a.firstRow < 0 || a.firstColumn < 0 || a.lastRow < a.firstRow || a.lastColumn < a.firstColumn ||
        a.lastRow >= 1048576 || a.lastColumn >= 16384) {
        out = Value::Error(xlerrRef);
        return true;
    }
    const long long rows = static_cast<long long>(a.lastRow) - a.firstRow + 1;
    const long long columns = static_cast<long long>(a.lastColumn) - a.firstColumn + 1;
    if (rows * columns > 10000000) {
        out = Value::Error(xlerrValue);
        return true;
    }
    std::vector<Value> elements(static_cast<size_t>(rows * columns));
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Cell& c : cells_) {
        if (c.row < a.firstRow || c.row > a.lastRow || c.column < a.firstColumn || c.column > a.lastColumn) continue;
        if (!c.calculated) return false;
        elements[static_cast<size_t>((c.row - a.firstRow) * columns + (c.column - a.firstColumn))] = c.value;
    }
    out = Value::Array(static_cast<int32_t>(rows), static_cast<int32_t>(columns), std::move(elements));
    return true;
}

// ---- host memory -------------------------------------------------------

XCHAR* Host::NewHostText(const std::u16string& text) {
    const size_t length = std::min<size_t>(text.size(), 32767);
    auto* block = static_cast<XCHAR*>(std::malloc((length + 1) * sizeof(XCHAR)));
    if (block == nullptr) return nullptr;
    block[0] = static_cast<XCHAR>(length);
    for (size_t i = 0; i < length; ++i) block[i + 1] = static_cast<XCHAR>(text[i]);
    std::lock_guard<std::mutex> lock(mutex_);
    hostBlocks_.push_back(block);
    ++accounts_.hostBlocksGiven;
    return block;
}

LPXLOPER12 Host::NewHostArray(size_t count) {
    auto* block = static_cast<LPXLOPER12>(std::calloc(count == 0 ? 1 : count, sizeof(XLOPER12)));
    if (block == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    hostBlocks_.push_back(block);
    ++accounts_.hostBlocksGiven;
    return block;
}

bool Host::GiveBack(void* block) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < hostBlocks_.size(); ++i) {
        if (hostBlocks_[i] == block) {
            hostBlocks_[i] = hostBlocks_.back();
            hostBlocks_.pop_back();
            std::free(block);
            return true;
        }
    }
    ++accounts_.unknownFrees;
    return false;
}

void Host::FillHostRecord(const Value& value, XLOPER12& record) {
    std::memset(&record, 0, sizeof record);
    switch (value.kind) {
        case Kind::Number:
            record.xltype = xltypeNum;
            record.val.num = value.number;
            return;
        case Kind::Text:
            record.val.str = NewHostText(value.text);
            record.xltype = record.val.str != nullptr ? xltypeStr : xltypeErr;
            if (record.val.str == nullptr) record.val.err = xlerrValue;
            return;
        case Kind::Boolean:
            record.xltype = xltypeBool;
            record.val.xbool = value.boolean ? 1 : 0;
            return;
        case Kind::Error:
            record.xltype = xltypeErr;
            record.val.err = value.error;
            return;
        case Kind::Missing:
            record.xltype = xltypeMissing;
            return;
        case Kind::Empty:
            record.xltype = xltypeNil;
            return;
        case Kind::Array: {
            LPXLOPER12 elements = NewHostArray(value.elements.size());
            if (elements == nullptr) {
                record.xltype = xltypeErr;
                record.val.err = xlerrValue;
                return;
            }
            for (size_t i = 0; i < value.elements.size(); ++i) {
                const Value& e = value.elements[i];
                FillHostRecord(e.kind == Kind::Array || e.kind == Kind::Reference ? Value::Error(xlerrValue) : e,
                               elements[i]);
            }
            record.xltype = xltypeMulti;
            record.val.array.lparray = elements;
            record.val.array.rows = value.rows;
            record.val.array.columns = value.columns;
            return;
        }
        case Kind::Reference:
            record.xltype = xltypeErr;
            record.val.err = xlerrValue;
            return;
    }
}

// ---- the host calls ----------------------------------------------------

int Host::Serve(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    if (count < 0 || count > 255 || (count > 0 && arguments == nullptr)) return xlretInvCount;
    HostCall call;
    call.function = function;
    for (int i = 0; i < count; ++i) {
        if (arguments[i] == nullptr) return xlretInvXloper;
        if (!recordCalls_) continue;
        call.arguments.push_back(ReadRecord(*arguments[i]));
        call.types.push_back(arguments[i]->xltype);
    }
    int code = xlretInvXlfn;
    switch (function) {
        case xlfRegister: code = ServeRegister(count, arguments, result); break;
        case xlfSetName: code = ServeSetName(count, arguments); break;
        case xlGetName: code = ServeGetName(result); break;
        case xlFree: code = ServeFree(count, arguments); break;
        case xlcAlert: code = ServeAlert(count, arguments, result); break;
        case xlcOpen: code = ServeOpen(count, arguments); break;
        case xlcActivate: code = ServeActivate(count, arguments); break;
        case xlcClose: code = ServeClose(count); break;
        case xlCoerce: code = ServeCoerce(count, arguments, result); break;
        default: break;
    }
    call.returnCode = code;
    if (recordCalls_) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(std::move(call));
    }
    return code;
}

int Host::ServeRegister(int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    auto refuse = [&](const std::u16string& procedure) {
        if (result != nullptr) {
            result->xltype = xltypeErr;
            result->val.err = xlerrValue;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        refused_.push_back(procedure);
        return xlretSuccess;
    };
    if (count < 4) return refuse(u"");
    std::vector<std::u16string> texts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!TextArgument(arguments[i], texts[static_cast<size_t>(i)])) return refuse(u"");
        if (i > 0 && texts[static_cast<size_t>(i)].size() > kMaxRegistrationText) return refuse(texts[1]);
    }
    Registration r;
    r.argumentCount = count;
    r.moduleName = texts[0];
    r.procedure = texts[1];
    r.typeText = texts[2];
    r.functionText = texts[3];
    auto text = [&](size_t i) { return i < texts.size() ? texts[i] : std::u16string(); };
    r.argumentText = text(4);
    r.macroType = text(5);
    r.category = text(6);
    r.shortcut = text(7);
    r.helpTopic = text(8);
    r.functionHelp = text(9);
    for (size_t i = 10; i < texts.size(); ++i) r.argumentHelp.push_back(texts[i]);
    if (r.macroType.empty()) r.macroType = u"1";

    // Excel answers #VALUE! when the module does not export the procedure or
    // the type text is not one it can call.
    if (r.moduleName != modulePath_) return refuse(r.procedure);
    r.address = FindExport(module_, Narrow(r.procedure).c_str());
    const auto signature = ParseTypeText(r.typeText);
    if (r.address == nullptr || !signature || r.functionText.empty()) return refuse(r.procedure);
    for (const std::u16string& p : refuseAlways_) {
        if (p == r.procedure) return refuse(r.procedure);
    }
    r.signature = *signature;

    std::lock_guard<std::mutex> lock(mutex_);
    bool replaced = false;
    for (Registration& old : registrations_) {
        if (SameNameIgnoringCase(old.functionText, r.functionText)) {
            r.id = old.id;
            old = r;
            replaced = true;
        }
    }
    if (!replaced) {
        r.id = nextRegisterId_++;
        registrations_.push_back(r);
    }
    bool named = false;
    for (const std::u16string& n : names_) named = named || SameNameIgnoringCase(n, r.functionText);
    if (!named) names_.push_back(r.functionText);
    if (result != nullptr) {
        result->xltype = xltypeNum;
        result->val.num = r.id;
    }
    return xlretSuccess;
}

int Host::ServeSetName(int count, LPXLOPER12* arguments) {
    std::u16string name;
    if (count < 1 || !TextArgument(arguments[0], name) || name.empty()) return xlretFailed;
    std::lock_guard<std::mutex> lock(mutex_);
    if (count == 1) {
        for (size_t i = 0; i < names_.size(); ++i) {
            if (SameNameIgnoringCase(names_[i], name)) {
                names_.erase(names_.begin() + static_cast<long>(i));
                break;
            }
        }
    } else {
        names_.push_back(name);
    }
    return xlretSuccess;
}

int Host::ServeGetName(LPXLOPER12 result) {
    if (result == nullptr || module_ == nullptr) return xlretFailed;
    XCHAR* text = NewHostText(modulePath_);
    if (text == nullptr) return xlretFailed;
    result->xltype = xltypeStr;
    result->val.str = text;
    return xlretSuccess;
}

int Host::ServeFree(int count, LPXLOPER12* arguments) {
    for (int i = 0; i < count; ++i) {
        XLOPER12& record = *arguments[i];
        const uint32_t type = record.xltype & ~(xlbitXLFree | xlbitDLLFree);
        if (type == xltypeStr && record.val.str != nullptr) {
            GiveBack(record.val.str);
        } else if (type == xltypeMulti && record.val.array.lparray != nullptr) {
            const long long n = static_cast<long long>(record.val.array.rows) * record.val.array.columns;
            for (long long k = 0; k < n; ++k) {
                XLOPER12& e = record.val.array.lparray[k];
                if ((e.xltype & ~xlbitXLFree) == xltypeStr && e.val.str != nullptr) GiveBack(e.val.str);
            }
            GiveBack(record.val.array.lparray);
        } else if (type == xltypeRef && record.val.mref.lpmref != nullptr) {
            GiveBack(record.val.mref.lpmref);
        }
    }
    return xlretSuccess;
}

int Host::ServeAlert(int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    Alert alert;
    if (count < 1 || !TextArgument(arguments[0], alert.text)) return xlretFailed;
    alert.type = 2;
    if (count >= 2) {
        const Value type = ToDoubleArgument(ReadRecord(*arguments[1]));
        if (type.kind != Kind::Number) return xlretFailed;
        alert.type = static_cast<int>(type.number);
    }
    const bool answer = alert.type == 1 ? alertAnswerOk_ : true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        alerts_.push_back(alert);
    }
    if (result != nullptr) {
        result->xltype = xltypeBool;
        result->val.xbool = answer ? 1 : 0;
    }
    return xlretSuccess;
}

int Host::ServeOpen(int count, LPXLOPER12* arguments) {
    Workbook book;
    if (count < 1 || !TextArgument(arguments[0], book.path) || book.path.empty()) return xlretFailed;
    book.name = FileNameOf(book.path);
    std::lock_guard<std::mutex> lock(mutex_);
    workbooks_.push_back(book);
    activeWorkbook_ = static_cast<int>(workbooks_.size()) - 1;
    return xlretSuccess;
}

int Host::ServeActivate(int count, LPXLOPER12* arguments) {
    std::u16string name;
    if (count < 1 || !TextArgument(arguments[0], name)) return xlretFailed;
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < workbooks_.size(); ++i) {
        if (SameNameIgnoringCase(workbooks_[i].name, name)) {
            activeWorkbook_ = static_cast<int>(i);
            return xlretSuccess;
        }
    }
    return xlretFailed;
}

int Host::ServeClose(int count) {
    if (count != 0) return xlretFailed;
    std::lock_guard<std::mutex> lock(mutex_);
    if (activeWorkbook_ < 0 || activeWorkbook_ >= static_cast<int>(workbooks_.size())) return xlretFailed;
    workbooks_.erase(workbooks_.begin() + activeWorkbook_);
    activeWorkbook_ = -1;
    return xlretSuccess;
}

int Host::ServeCoerce(int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    if (count < 1 || result == nullptr) return xlretFailed;
    const Value source = ReadRecord(*arguments[0]);
    int target = xltypeNum | xltypeStr | xltypeBool | xltypeErr | xltypeMulti | xltypeNil;
    if (count >= 2) {
        const Value t = ToDoubleArgument(ReadRecord(*arguments[1]));
        if (t.kind != Kind::Number) return xlretFailed;
        target = static_cast<int>(t.number);
    }
    Value value = source;
    if (value.kind == Kind::Reference) {
        Value cells;
        if (!ReferencedValues(value, cells)) {
            t_uncalculatedSeen = true;
            return xlretUncalced;
        }
        if (cells.kind == Kind::Error) return xlretFailed;
        value = cells;
    }
    if (target & xltypeMulti) {
        if (value.kind != Kind::Array) value = Value::Array(1, 1, {value});
        FillHostRecord(value, *result);
        return xlretSuccess;
    }
    if (value.kind == Kind::Array) {
        if (value.elements.empty()) return xlretFailed;
        value = value.elements[0];
    }
    if (value.kind == Kind::Error && (target & xltypeErr)) {
        FillHostRecord(value, *result);
        return xlretSuccess;
    }
    if (target & (xltypeNum | xltypeInt)) {
        const Value number = ToDoubleArgument(value);
        if (number.kind == Kind::Number && value.kind != Kind::Missing) {
            if (target & xltypeNum) {
                FillHostRecord(number, *result);
                return xlretSuccess;
            }
            const double n = RoundHalfAway(number.number);
            if (!(n >= -2147483648.0 && n <= 2147483647.0)) return xlretFailed;
            std::memset(result, 0, sizeof *result);
            result->xltype = xltypeInt;
            result->val.w = static_cast<int32_t>(n);
            return xlretSuccess;
        }
    }
    if ((target & xltypeStr) && value.kind == Kind::Text) {
        FillHostRecord(value, *result);
        return xlretSuccess;
    }
    if ((target & xltypeBool) && (value.kind == Kind::Boolean || value.kind == Kind::Number)) {
        FillHostRecord(Value::Boolean(value.kind == Kind::Boolean ? value.boolean : value.number != 0), *result);
        return xlretSuccess;
    }
    return xlretFailed;
}

}  // namespace vhost
