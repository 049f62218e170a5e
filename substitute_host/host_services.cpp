// The host functions the add-in calls, as Excel serves them, and the host
// memory they hand out, accounted until it comes back through xlFree.
#include <cstring>
#include <new>

#include "arguments.h"
#include "conversions.h"
#include "host_state.h"
#include "module_loader.h"
#include "text.h"
#include "typed_call.h"

namespace vhost {

namespace {

// Excel's registration texts hold at most 255 characters.
constexpr size_t kMaxRegistrationText = 255;
// Serve answers xlretInvCount for a count outside 0 to this.
constexpr int kMaxHostCallArguments = 255;

// Reads one argument as text. A missing or empty record counts as an empty text, so an omitted
// optional argument needs no special case at the callers. A null record or another kind, such as a
// number, answers false and leaves `out` as it was; nothing is converted to text.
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

// Cuts after the last separator of either style: "a/b\c.xlsx" gives "c.xlsx". A path without a
// separator is returned whole, one that ends in a separator gives an empty name.
std::u16string FileNameOf(const std::u16string& path) {
    const size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// Payloads of records the host hands to the add-in, in accounted host
// memory. References are never handed out.
class HostMemory final : public RecordStorage {
public:
    explicit HostMemory(AccountBook& accounts) : accounts_(accounts) {}
    XCHAR* Text(size_t characters) override { return static_cast<XCHAR*>(Take(characters, sizeof(XCHAR))); }
    LPXLOPER12 Records(size_t count) override { return static_cast<LPXLOPER12>(Take(count, sizeof(XLOPER12))); }
    // Marks the whole fill as refused, so that FillHostRecord fails for a value holding a
    // reference instead of handing out a record with a null pointer.
    XLMREF12* References(size_t) override {
        refused_ = true;
        return nullptr;
    }
    // Whether any payload was refused.
    bool Refused() const { return refused_; }

private:
    // Every payload comes through here. A refusal is remembered and not reset, so one look at
    // Refused() after a record is filled covers all of its allocations.
    void* Take(size_t count, size_t size) {
        void* block = accounts_.Allocate(count, size);
        if (block == nullptr) {
            refused_ = true;
        } else {
            // Zeroed so that an array given back half filled has type 0 and null pointers in the
            // elements not reached yet, which GiveBackRecord passes over.
            std::memset(block, 0, count * size);
        }
        return block;
    }
    AccountBook& accounts_;
    bool refused_ = false;
};

}  // namespace

// All or nothing: when one payload is refused, those already taken go back to the accounts and the
// record is zeroed, so the caller can answer xlretFailed without anything left outstanding.
bool Host::Impl::FillHostRecord(const Value& value, XLOPER12& record) {
    HostMemory memory(accounts);
    FillRecord(value, record, memory);
    if (!memory.Refused()) return true;
    GiveBackRecord(record);
    std::memset(&record, 0, sizeof record);
    return false;
}

// Returns a record's payloads to the accounts, for xlFree and for undoing a fill that was refused
// midway. Records of other types, and null pointers, are passed over.
void Host::Impl::GiveBackRecord(const XLOPER12& record) {
    const uint32_t type = RecordKind(record.xltype);
    if (type == xltypeStr && record.val.str != nullptr) {
        accounts.GiveBack(record.val.str);
    } else if (type == xltypeMulti && record.val.array.lparray != nullptr) {
        // The elements are read only while the array is the host's own.
        if (accounts.Live(record.val.array.lparray)) {
            // Multiplied in 64 bits: 1048576 rows by 16384 columns make 17179869184, more than 32
            // bits hold.
            const long long n = static_cast<long long>(record.val.array.rows) * record.val.array.columns;
            for (long long k = 0; k < n; ++k) {
                const XLOPER12& e = record.val.array.lparray[k];
                if (RecordKind(e.xltype) == xltypeStr && e.val.str != nullptr) accounts.GiveBack(e.val.str);
            }
        }
        // The array block goes last, since the loop above reads the text pointers out of it. It is
        // passed on even when it was not live, so that the accounts hear of that too.
        accounts.GiveBack(record.val.array.lparray);
    } else if (type == xltypeRef && record.val.mref.lpmref != nullptr) {
        accounts.GiveBack(record.val.mref.lpmref);
    }
}

// ---- the host calls ----------------------------------------------------

int Host::Impl::Serve(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    // The copies of arguments and the services allocate as they go. Running out of memory becomes
    // a return code here, so that std::bad_alloc does not travel on into the add-in.
    try {
        Fault fault;
        // Comes before the checks, so a call refused by them has also been through Begin, though
        // it is not recorded.
        const bool faulted = log.Begin(function, fault);
        if (count < 0 || count > kMaxHostCallArguments || (count > 0 && arguments == nullptr)) return xlretInvCount;
        for (int i = 0; i < count; ++i) {
            // The services dereference their arguments without testing them again and rely on this
            // check. The result pointer is not checked here, so each service that uses it must
            // allow for null.
            if (arguments[i] == nullptr) return xlretInvXloper;
        }
        // Read once, so that recording switched on or off during the call cannot leave a record
        // with only half its fields.
        const bool recording = log.Recording();
        HostCall call;
        call.function = function;
        if (recording) {
            for (int i = 0; i < count; ++i) {
                // What xlFree is handed may be memory already gone: only its
                // type is kept.
                if (function != xlFree) call.arguments.push_back(ReadRecord(*arguments[i]));
                call.types.push_back(arguments[i]->xltype);
            }
        }
        // A fault replaces the service altogether: a faulted xlFree, for example, gives nothing
        // back.
        const int code = faulted ? AnswerFault(function, fault, result) : Dispatch(function, count, arguments, result);
        if (recording) {
            call.returnCode = code;
            log.Record(std::move(call));
        }
        return code;
    } catch (const std::bad_alloc&) {
        return xlretFailed;
    }
}

int Host::Impl::Dispatch(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    switch (function) {
        case xlfRegister:
            return ServeRegister(count, arguments, result);
        case xlfSetName:
            return ServeSetName(count, arguments);
        case xlGetName:
            return ServeGetName(result);
        case xlFree:
            return ServeFree(count, arguments);
        case xlcAlert:
            return ServeAlert(count, arguments, result);
        case xlcOpen:
            return ServeOpen(count, arguments);
        case xlcActivate:
            return ServeActivate(count, arguments);
        case xlcClose:
            return ServeClose(count);
        case xlCoerce:
            return ServeCoerce(count, arguments, result);
        default:
            return xlretInvXlfn;
    }
}

int Host::Impl::AnswerFault(int function, const Fault& fault, LPXLOPER12 result) {
    switch (fault.answer) {
        case FaultAnswer::ReturnCode:
            return fault.returnCode;
        case FaultAnswer::SuccessUnfilled:
            // The result record is not touched: the add-in sees success and finds in its record
            // whatever it put there.
            return xlretSuccess;
        case FaultAnswer::OtherKind: {
            if (result == nullptr) return xlretSuccess;
            const Value text = Value::Text(u"other kind");
            // xlGetName normally answers a text, so its other kind is a 1 by 1 array; the
            // remaining functions get a text. Either way the payload is accounted host memory,
            // which the add-in has to give back.
            const Value other = function == xlGetName ? Value::Array(1, 1, {text}) : text;
            return FillHostRecord(other, *result) ? xlretSuccess : xlretFailed;
        }
    }
    return xlretFailed;
}

// Checks the texts, finds the export and a way to call it, then adds the entry to the registry and
// its function text to the defined names. Nothing is added until every check has passed.
int Host::Impl::ServeRegister(int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    // A refusal is told by #VALUE! in the result while the return code stays xlretSuccess, so the
    // add-in must look at the result's type. The lambda locks `mutex` itself and must not be
    // called with it held.
    auto refuse = [&](const std::u16string& procedure) {
        if (result != nullptr) {
            result->xltype = xltypeErr;
            result->val.err = xlerrValue;
        }
        std::lock_guard<std::mutex> lock(mutex);
        refused.push_back(procedure);
        return xlretSuccess;
    };
    // The module, procedure, type text and function text are required. Before they are read there
    // is no procedure to name, so an empty text is noted.
    if (count < 4) return refuse(u"");
    std::vector<std::u16string> texts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!TextArgument(arguments[i], texts[static_cast<size_t>(i)])) return refuse(u"");
        // The first text, the module's path, is exempt from the limit. From index 1 on, texts[1]
        // is already read and can name the refused procedure.
        if (i > 0 && texts[static_cast<size_t>(i)].size() > kMaxRegistrationText) return refuse(texts[1]);
    }
    Entry entry;
    Registration& r = entry.registration;
    r.argumentCount = count;
    r.moduleName = texts[0];
    r.procedure = texts[1];
    r.typeText = texts[2];
    r.functionText = texts[3];
    // Arguments left off the end read as empty texts.
    auto text = [&](size_t i) { return i < texts.size() ? texts[i] : std::u16string(); };
    r.argumentText = text(4);
    r.macroType = text(5);
    r.category = text(6);
    r.shortcut = text(7);
    r.helpTopic = text(8);
    r.functionHelp = text(9);
    // Argument help starts at index 10: a call with 12 arguments gives help for two.
    for (size_t i = 10; i < texts.size(); ++i) r.argumentHelp.push_back(texts[i]);
    // An omitted macro type becomes 1, which IsCommand() does not take for a command.
    if (r.macroType.empty()) r.macroType.assign(1, u'1');

    // Excel answers #VALUE! when the module does not export the procedure or
    // the type text is not one it can call.
    if (r.moduleName != modulePath) return refuse(r.procedure);
    entry.address = FindExport(module, Utf16ToUtf8(r.procedure).c_str());
    const auto signature = ParseTypeText(r.typeText);
    if (entry.address == nullptr || !signature || r.functionText.empty()) return refuse(r.procedure);
    entry.call = TrampolineFor(*signature);
    if (entry.call == nullptr) return refuse(r.procedure);
    // The answer is carried out of the locked block, because refuse() takes the same mutex and
    // std::mutex cannot be locked twice by one thread.
    bool refusedAlways = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::u16string& p : refuseAlways) refusedAlways = refusedAlways || p == r.procedure;
    }
    if (refusedAlways) return refuse(r.procedure);
    // Starts true, so a function without arguments counts as numbers only. Letters Double, Double,
    // Record give recordArguments 1 and numbersOnly false.
    entry.numbersOnly = true;
    for (const Letter letter : signature->arguments) {
        entry.recordArguments += letter == Letter::Record;
        entry.numbersOnly = entry.numbersOnly && (letter == Letter::Double || letter == Letter::Unsigned16);
    }
    r.signature = *signature;
    entry.command = r.IsCommand();
    // Copied out first, since the entry is moved into the registry on the next step.
    const std::u16string functionText = r.functionText;

    const double id = registry.Add(std::move(entry));
    // An id of 0 means the registry did not take the entry. This is a failed call, not a refusal,
    // so the list of refused procedures stays as it is.
    if (id == 0) return xlretFailed;
    {
        std::lock_guard<std::mutex> lock(mutex);
        bool named = false;
        // Registering the same function text again, even in other case, adds no second name.
        for (const std::u16string& n : names) named = named || SameNameIgnoringCase(n, functionText);
        if (!named) names.push_back(functionText);
    }
    if (result != nullptr) {
        result->xltype = xltypeNum;
        result->val.num = id;
    }
    return xlretSuccess;
}

// With one argument the first name that matches, ignoring case, is deleted, and finding none is
// still a success. With more, the name is added and the further arguments are not read.
int Host::Impl::ServeSetName(int count, LPXLOPER12* arguments) {
    std::u16string name;
    if (count < 1 || !TextArgument(arguments[0], name) || name.empty()) return xlretFailed;
    std::lock_guard<std::mutex> lock(mutex);
    if (count == 1) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (SameNameIgnoringCase(names[i], name)) {
                names.erase(names.begin() + static_cast<long>(i));
                break;
            }
        }
    } else {
        names.push_back(name);
    }
    return xlretSuccess;
}

int Host::Impl::ServeGetName(LPXLOPER12 result) {
    // There is a name to give only while a module is loaded.
    if (result == nullptr || module == nullptr) return xlretFailed;
    return FillHostRecord(Value::Text(modulePath), *result) ? xlretSuccess : xlretFailed;
}

int Host::Impl::ServeFree(int count, LPXLOPER12* arguments) {
    // Memory the host does not know is no error to the add-in: the answer is success, and the
    // accounts keep note of it.
    for (int i = 0; i < count; ++i) GiveBackRecord(*arguments[i]);
    return xlretSuccess;
}

int Host::Impl::ServeAlert(int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    Alert alert;
    if (count < 1 || !TextArgument(arguments[0], alert.text)) return xlretFailed;
    // The type when the second argument is left out.
    alert.type = 2;
    if (count >= 2) {
        const Value type = ToDoubleArgument(ReadRecord(*arguments[1]));
        if (type.kind != Kind::Number) return xlretFailed;
        alert.type = static_cast<int>(type.number);
    }
    bool answer = true;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Only type 1 takes the answer set for the test; other types answer true.
        if (alert.type == 1) answer = alertAnswerOk;
        alerts.push_back(alert);
    }
    if (result != nullptr) {
        result->xltype = xltypeBool;
        result->val.xbool = answer ? 1 : 0;
    }
    return xlretSuccess;
}

// No file is read: the path is noted as an open workbook, which becomes the active one.
int Host::Impl::ServeOpen(int count, LPXLOPER12* arguments) {
    Workbook book;
    if (count < 1 || !TextArgument(arguments[0], book.path) || book.path.empty()) return xlretFailed;
    book.name = FileNameOf(book.path);
    std::lock_guard<std::mutex> lock(mutex);
    workbooks.push_back(book);
    activeWorkbook = static_cast<int>(workbooks.size()) - 1;
    return xlretSuccess;
}

int Host::Impl::ServeActivate(int count, LPXLOPER12* arguments) {
    std::u16string name;
    if (count < 1 || !TextArgument(arguments[0], name)) return xlretFailed;
    std::lock_guard<std::mutex> lock(mutex);
    for (size_t i = 0; i < workbooks.size(); ++i) {
        // The first workbook of that name wins. Without a match the active one stays as it was.
        if (SameNameIgnoringCase(workbooks[i].name, name)) {
            activeWorkbook = static_cast<int>(i);
            return xlretSuccess;
        }
    }
    return xlretFailed;
}

int Host::Impl::ServeClose(int count) {
    if (count != 0) return xlretFailed;
    std::lock_guard<std::mutex> lock(mutex);
    // Also catches an index past the end of the list, which would make the erase undefined.
    if (activeWorkbook < 0 || activeWorkbook >= static_cast<int>(workbooks.size())) return xlretFailed;
    workbooks.erase(workbooks.begin() + activeWorkbook);
    // The workbooks after the closed one move down a place, so the old index could name another.
    // With -1, a further close fails until a workbook is opened or activated.
    activeWorkbook = -1;
    return xlretSuccess;
}

// Takes the value from a reference or a plain record and tries the kinds in the target mask in a
// fixed order: array, error, number, integer, text, boolean. The first that fits is the answer;
// when none does, the call fails.
int Host::Impl::ServeCoerce(int count, LPXLOPER12* arguments, LPXLOPER12 result) {
    if (count < 1 || result == nullptr) return xlretFailed;
    // The mask used without a second argument. It includes xltypeMulti, so the answer is then an
    // array, 1 by 1 for a single value.
    int target = xltypeNum | xltypeStr | xltypeBool | xltypeErr | xltypeMulti | xltypeNil;
    if (count >= 2) {
        const Value t = ToDoubleArgument(ReadRecord(*arguments[1]));
        if (t.kind != Kind::Number) return xlretFailed;
        target = static_cast<int>(t.number);
    }
    const XLOPER12& source = *arguments[0];
    const uint32_t kind = RecordKind(source.xltype);
    Value value;
    if (kind == xltypeSRef || kind == xltypeRef) {
        // One rectangle of the host's sheet; other sheets and several areas
        // give no values.
        Area area;
        if (kind == xltypeSRef) {
            const XLREF12& r = source.val.sref.ref;
            area = Area{r.rwFirst, r.rwLast, r.colFirst, r.colLast};
        } else {
            const XLMREF12* m = source.val.mref.lpmref;
            if (m == nullptr || m->count != 1 || source.val.mref.idSheet != kSheetId) return xlretFailed;
            area = Area{m->reftbl[0].rwFirst, m->reftbl[0].rwLast, m->reftbl[0].colFirst, m->reftbl[0].colLast};
        }
        if (!OnSheet(area)) return xlretFailed;
        const Sheet::Reader reader(sheet);
        if (reader.AnyUncalculatedIn(area)) {
            // One such cell anywhere in the area is enough: no values are handed out, and the
            // calling thread is marked as having met it.
            UncalculatedSeenOnThisThread() = true;
            return xlretUncalced;
        }
        if (target & xltypeMulti) return CoerceArea(reader, area, *result);
        // Without xltypeMulti only the top left cell counts, however large the area.
        value = reader.At(area.firstRow, area.firstColumn);
    } else {
        value = ReadRecord(source);
    }
    if (target & xltypeMulti) {
        if (value.kind != Kind::Array) value = Value::Array(1, 1, {value});
        return FillHostRecord(value, *result) ? xlretSuccess : xlretFailed;
    }
    if (value.kind == Kind::Array) {
        if (value.elements.empty()) return xlretFailed;
        // Copied out before the assignment, because the element lives inside the array that the
        // assignment replaces.
        Value first = value.elements[0];
        value = std::move(first);
    }
    if (value.kind == Kind::Error && (target & xltypeErr)) {
        return FillHostRecord(value, *result) ? xlretSuccess : xlretFailed;
    }
    if (target & (xltypeNum | xltypeInt)) {
        const Value number = ToDoubleArgument(value);
        // A missing argument is not answered as a number, whatever the conversion makes of it.
        if (number.kind == Kind::Number && value.kind != Kind::Missing) {
            if (target & xltypeNum) return FillHostRecord(number, *result) ? xlretSuccess : xlretFailed;
            const double n = RoundHalfAway(number.number);
            // Tested after rounding: 2147483647.4 becomes 2147483647 and passes, 2147483647.5
            // becomes 2147483648 and fails. Written as a negated range so that NaN, which fails
            // every comparison, is refused before the cast.
            if (!(n >= -2147483648.0 && n <= 2147483647.0)) return xlretFailed;
            std::memset(result, 0, sizeof *result);
            result->xltype = xltypeInt;
            result->val.w = static_cast<int32_t>(n);
            return xlretSuccess;
        }
    }
    // Only a text answers as text; a number asked for with xltypeStr alone fails.
    if ((target & xltypeStr) && value.kind == Kind::Text) {
        return FillHostRecord(value, *result) ? xlretSuccess : xlretFailed;
    }
    if ((target & xltypeBool) && (value.kind == Kind::Boolean || value.kind == Kind::Number)) {
        // Any number but 0 is true, so -0.5 gives true. A number gets here only when the mask asks
        // for neither xltypeNum nor xltypeInt.
        const Value truth = Value::Boolean(value.kind == Kind::Boolean ? value.boolean : value.number != 0);
        return FillHostRecord(truth, *result) ? xlretSuccess : xlretFailed;
    }
    return xlretFailed;
}

// The caller has already checked that the area lies on the sheet and has no uncalculated cell, and
// passes the same reader on.
int Host::Impl::CoerceArea(const Sheet::Reader& reader, const Area& area, XLOPER12& result) {
    // The array is made straight from the cells the sheet holds: empty
    // cells cost their record and nothing more.
    const uint64_t cells = CellCount(area);
    auto* elements = static_cast<LPXLOPER12>(accounts.Allocate(cells, sizeof(XLOPER12)));
    if (elements == nullptr) return xlretFailed;
    // This block does not come through HostMemory, which would zero it. Every element is made a
    // valid empty record before any cell is filled, so GiveBackRecord can walk the whole array if
    // a text is refused midway.
    for (uint64_t i = 0; i < cells; ++i) {
        std::memset(&elements[i], 0, sizeof(XLOPER12));
        elements[i].xltype = xltypeNil;
    }
    std::memset(&result, 0, sizeof result);
    result.xltype = xltypeMulti;
    result.val.array.lparray = elements;
    // Both bounds are inclusive: rows 3 to 5 are 3 rows.
    result.val.array.rows = area.lastRow - area.firstRow + 1;
    result.val.array.columns = area.lastColumn - area.firstColumn + 1;
    const int32_t columns = result.val.array.columns;
    HostMemory memory(accounts);
    // Row and column are used as offsets from the area's top left corner: in an area 3 columns
    // wide, row 1 and column 2 land on element 1 * 3 + 2 = 5.
    reader.ForEachIn(area, [&](int32_t row, int32_t column, const ScalarView& cell) {
        FillScalar(cell,
                   elements[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)],
                   memory);
    });
    if (!memory.Refused()) return xlretSuccess;
    // Works because the type, pointer and dimensions were set before the filling: it finds the
    // texts taken so far and returns them with the array.
    GiveBackRecord(result);
    std::memset(&result, 0, sizeof result);
    return xlretFailed;
}

}  // namespace vhost
