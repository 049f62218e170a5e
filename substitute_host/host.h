// The substitute host: a stand-in for Excel that loads the add-in, serves
// the host calls it makes, and calls its registered functions the way Excel
// does, from their type texts. It keeps accounts of every record and every
// piece of host memory that crosses the boundary, so that tests can show
// that nothing is leaked.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "excel_api.h"
#include "faults.h"
#include "type_text.h"
#include "value.h"

namespace vhost {

struct Registration {
    double id = 0;
    int argumentCount = 0;  // how many arguments xlfRegister was given
    std::u16string moduleName;
    std::u16string procedure;
    std::u16string typeText;
    std::u16string functionText;
    std::u16string argumentText;
    std::u16string macroType;
    std::u16string category;
    std::u16string shortcut;
    std::u16string helpTopic;
    std::u16string functionHelp;
    std::vector<std::u16string> argumentHelp;
    Signature signature;
    void* address = nullptr;
};

// One call the add-in made into the host.
struct HostCall {
    int function = 0;
    std::vector<Value> arguments;
    std::vector<uint32_t> types;  // the records' type words as given
    int returnCode = 0;
};

struct Workbook {
    std::u16string path;
    std::u16string name;
};

struct Alert {
    std::u16string text;
    int type = 0;
};

struct Accounts {
    long hostBlocksOutstanding = 0;  // host memory handed out and not yet given back
    long hostBlocksGiven = 0;
    long unknownFrees = 0;           // xlFree of memory the host did not hand out
    long resultsReleased = 0;        // records handed to xlAutoFree12
    long recalculations = 0;         // calls repeated after calculating cells
};

// The one sheet of the host's worksheet, as references see it.
constexpr IDSHEET kSheetId = 1;

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Loads the module (UTF-8 path). With `useEntrySetter` the entry is also
    // handed over through the module's setter; otherwise the module finds it
    // as in Excel, exported by this program.
    bool Load(const std::string& modulePath, std::string& error, bool useEntrySetter = false);
    void Unload();
    bool Loaded() const { return module_ != nullptr; }
    // The module's full path as xlGetName gives it.
    const std::u16string& ModulePath() const { return modulePath_; }

    // Lifecycle callbacks; each answers the callback's integer, or 0 when the
    // module does not export it.
    int Open();
    int Close();
    int Add();
    int Remove();
    // xlAutoRegister12 and xlAddInManagerInfo12 with the given record.
    Value RegisterOnDemand(const Value& name);
    Value ManagerInfo(const Value& action);
    // xlAutoFree12-style callbacks that take a raw record, for tests that
    // hand the module records Excel would never send.
    Value CallWithRawRecord(const char* exportName, XLOPER12* record);

    // Calls a registered worksheet function by its function text (case
    // insensitive), converting the arguments as Excel does. Unknown names
    // give #NAME?. Safe to call from several threads at once.
    Value Call(const std::u16string& functionText, const std::vector<Value>& arguments);
    // Runs a registered command of type text "F%F%" and answers its text.
    Value RunCommand(const std::u16string& functionText);

    // What the host has seen.
    std::vector<Registration> Registrations() const;
    const Registration* FindRegistration(const std::u16string& functionText) const;
    std::vector<std::u16string> RefusedRegistrations() const;
    std::vector<std::u16string> DefinedNames() const;
    std::vector<HostCall> Calls() const;
    // Whether Calls() keeps a record of every host call (on unless turned
    // off; long batch runs turn it off).
    void RecordCalls(bool on) { recordCalls_ = on; }
    void ClearCalls();
    std::vector<Alert> Alerts() const;
    std::vector<Workbook> OpenWorkbooks() const;
    // Closes a workbook as a user would, by name.
    void CloseWorkbookByName(const std::u16string& name);
    Accounts GetAccounts() const;

    // The worksheet: one sheet of cells, zero-based. A cell that is not
    // calculated yet answers xlCoerce with xlretUncalced until the host
    // calculates it, which gives it `value`.
    void SetCell(int32_t row, int32_t column, const Value& value);
    void SetUncalculatedCell(int32_t row, int32_t column, const Value& value);
    void ClearSheet();
    Value CellValue(int32_t row, int32_t column) const;
    // The values a reference stands for: one cell's value, or an array of a
    // rectangle's values row by row (cells not calculated yet are
    // calculated first); #REF! or #VALUE! for what the sheet cannot give.
    Value Dereference(const Value& reference);

    // Makes xlfRegister refuse a procedure as Excel refuses one it cannot
    // find, to show that the add-in goes on with the other rows.
    void RefuseRegistration(const std::u16string& procedure) { refuseAlways_.push_back(procedure); }

    // The answer to an OK/Cancel alert: Cancel (false) unless set.
    void SetAlertAnswer(bool ok) { alertAnswerOk_ = ok; }

    // Answers the given fault in place of a host call; several may be
    // pending, each counting the calls of its own function from when it was
    // set.
    void InjectFault(const Fault& fault);
    void ClearFaults();
    // How many calls of host function `function` the add-in made since the
    // host was made or ClearCalls, faulted ones included.
    long HostCallCount(int function) const;

    // Serves one host call; MdCallBack12 lands here.
    int Serve(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result);

private:
    struct Block;

    int ServeRegister(int count, LPXLOPER12* arguments, LPXLOPER12 result);
    int ServeSetName(int count, LPXLOPER12* arguments);
    int ServeGetName(LPXLOPER12 result);
    int ServeFree(int count, LPXLOPER12* arguments);
    int ServeAlert(int count, LPXLOPER12* arguments, LPXLOPER12 result);
    int ServeOpen(int count, LPXLOPER12* arguments);
    int ServeActivate(int count, LPXLOPER12* arguments);
    int ServeClose(int count);
    int ServeCoerce(int count, LPXLOPER12* arguments, LPXLOPER12 result);

    // Host memory handed to the add-in, accounted until xlFree gives it back.
    friend class HostMemory;
    void* NewHostBlock(size_t bytes);
    bool GiveBack(void* block);
    void FillHostRecord(const Value& value, XLOPER12& record);

    Value TakeResult(LPXLOPER12 record);
    Value CallOnce(const Signature& signature, void* address, const std::vector<Value>& arguments, bool& retry);
    // The values of a reference's cells as an array; false when a cell is
    // not calculated yet. References to other sheets or several areas give
    // #REF! or #VALUE! as `out`.
    bool ReferencedValues(const Value& reference, Value& out);
    void CalculateCells();
    // Set when xlCoerce answers xlretUncalced on this thread during a call.
    static bool& UncalculatedSeenOnThisThread();
    int CallLifecycle(const char* exportName);
    // The fault that answers this call of `function`, if one is due.
    bool DueFault(int function, Fault& fault);
    int AnswerFault(int function, const Fault& fault, LPXLOPER12 result);

    void* module_ = nullptr;
    std::u16string modulePath_;
    bool alertAnswerOk_ = false;
    bool recordCalls_ = true;
    std::vector<std::u16string> refuseAlways_;
    double nextRegisterId_ = 1;

    mutable std::mutex mutex_;
    std::vector<Registration> registrations_;
    std::vector<std::u16string> refused_;
    std::vector<std::u16string> names_;
    std::vector<HostCall> calls_;
    std::vector<Alert> alerts_;
    std::vector<Workbook> workbooks_;
    int activeWorkbook_ = -1;
    std::vector<void*> hostBlocks_;
    struct Cell {
        int32_t row;
        int32_t column;
        Value value;
        bool calculated;
    };
    std::vector<Cell> cells_;
    Accounts accounts_;
    struct PendingFault {
        Fault fault;
        int seen = 0;
    };
    std::vector<PendingFault> faults_;
    std::vector<std::pair<int, long>> callCounts_;
};

// Where the records a value becomes keep their payloads: texts, array
// elements and reference blocks. Each answers null when it cannot supply
// one.
class RecordStorage {
public:
    virtual ~RecordStorage() = default;
    virtual XCHAR* Text(size_t characters) = 0;
    virtual LPXLOPER12 Records(size_t count) = 0;
    virtual XLMREF12* References(size_t areas) = 0;
};

// Fills `record` with `value`, its payload in `storage`. A payload the
// storage cannot supply, and an array inside an array, become #VALUE!.
void FillRecord(const Value& value, XLOPER12& record, RecordStorage& storage);

// The record a value becomes in the host call or function call that needs
// it: storage owned by the host for the duration of that call.
class RecordArena : public RecordStorage {
public:
    LPXLOPER12 Make(const Value& value);
    XCHAR* Text(size_t characters) override;
    LPXLOPER12 Records(size_t count) override;
    XLMREF12* References(size_t areas) override;

private:
    std::vector<std::vector<XLOPER12>> records_;
    std::vector<std::vector<XCHAR>> texts_;
    std::vector<std::vector<XLMREF12>> references_;
};

// The value a record holds, as the host reads what the add-in hands it.
// Records of kinds the host does not know, and texts longer than 32767
// characters, read as #VALUE!.
Value ReadRecord(const XLOPER12& record);

// Excel's conversion of a value for a B argument: a number, or an error
// value to return without calling the function.
Value ToDoubleArgument(const Value& value);

}  // namespace vhost
