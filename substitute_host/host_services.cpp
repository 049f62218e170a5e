// The host functions the add-in calls, as Excel serves them, and the host
// memory they hand out, accounted until it comes back through xlFree.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "conversions.h"
#include "host.h"
#include "module_loader.h"
#include "text.h"

namespace vhost {

namespace {

// Excel's registration texts hold at most 255 characters.
constexpr size_t kMaxRegistrationText = 255;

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

// ---- host memory -------------------------------------------------------

void* Host::NewHostBlock(size_t bytes) {
    void* block = std::calloc(1, bytes == 0 ? 1 : bytes);
    if (block == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    hostBlocks_.push_back(block);
    ++accounts_.hostBlocksGiven;
    return block;
}

// Payloads of records the host hands to the add-in, in accounted host
// memory. References are never handed out.
class HostMemory : public RecordStorage {
public:
    explicit HostMemory(Host& host) : host_(host) {}
    XCHAR* Text(size_t characters) override {
        return static_cast<XCHAR*>(host_.NewHostBlock(characters * sizeof(XCHAR)));
    }
    LPXLOPER12 Records(size_t count) override {
        return static_cast<LPXLOPER12>(host_.NewHostBlock(count * sizeof(XLOPER12)));
    }
    XLMREF12* References(size_t) override { return nullptr; }

private:
    Host& host_;
};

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
    HostMemory memory(*this);
    FillRecord(value, record, memory);
}

// ---- the host calls ----------------------------------------------------

void Host::InjectFault(const Fault& fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back(PendingFault{fault, 0});
}

void Host::ClearFaults() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

long Host::HostCallCount(int function) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& c : callCounts_) {
        if (c.first == function) return c.second;
    }
    return 0;
}

bool Host::DueFault(int function, Fault& fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    bool counted = false;
    for (auto& c : callCounts_) {
        if (c.first == function) {
            ++c.second;
            counted = true;
        }
    }
    if (!counted) callCounts_.emplace_back(function, 1);
    bool due = false;
    for (size_t i = 0; i < faults_.size();) {
        if (faults_[i].fault.function == function && ++faults_[i].seen >= faults_[i].fault.occurrence && !due) {
            fault = faults_[i].fault;
            due = true;
            faults_.erase(faults_.begin() + static_cast<long>(i));
            continue;
        }
        ++i;
    }
    return due;
}

int Host::AnswerFault(int function, const Fault& fault, LPXLOPER12 result) {
    switch (fault.answer) {
        case FaultAnswer::ReturnCode:
            return fault.returnCode;
        case FaultAnswer::SuccessUnfilled:
            return xlretSuccess;
        case FaultAnswer::OtherKind:
            if (result != nullptr) {
                const Value other = function == xlGetName ? Value::Array(1, 1, {Value::Text(u"other kind")})
                                                          : Value::Text(u"other kind");
                FillHostRecord(other, *result);
            }
            return xlretSuccess;
    }
    return xlretFailed;
}

int Host::Serve(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    Fault fault;
    const bool faulted = DueFault(function, fault);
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
    if (faulted) function = -1;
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
    if (faulted) code = AnswerFault(call.function, fault, result);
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
    FillHostRecord(Value::Text(modulePath_), *result);
    return result->xltype == xltypeStr ? xlretSuccess : xlretFailed;
}

int Host::ServeFree(int count, LPXLOPER12* arguments) {
    for (int i = 0; i < count; ++i) {
        XLOPER12& record = *arguments[i];
        const uint32_t type = RecordKind(record.xltype);
        if (type == xltypeStr && record.val.str != nullptr) {
            GiveBack(record.val.str);
        } else if (type == xltypeMulti && record.val.array.lparray != nullptr) {
            const long long n = static_cast<long long>(record.val.array.rows) * record.val.array.columns;
            for (long long k = 0; k < n; ++k) {
                XLOPER12& e = record.val.array.lparray[k];
                if (RecordKind(e.xltype) == xltypeStr && e.val.str != nullptr) GiveBack(e.val.str);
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
            UncalculatedSeenOnThisThread() = true;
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
