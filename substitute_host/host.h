// The substitute host: a stand-in for Excel that loads the add-in, serves
// the host calls it makes, and calls its registered functions the way Excel
// does, from their type texts. It keeps accounts of every piece of host
// memory that crosses the boundary, so that tests can show that nothing is
// leaked, and it can be told to fail host calls (faults.h).
//
// Its parts, each in a header of its own under internal/: the worksheet
// (sheet.h), the registrations (registry.h), the accounts of host memory and
// host calls (accounts.h), the record of host calls and the pending faults
// (call_log.h), the records a value becomes (records.h) and the calls by type
// text (typed_call.h).
//
// One host is active in a process at a time, as one Excel serves its
// add-ins: MdCallBack12 serves the active one. A host made while another is
// active stays inactive and refuses to load a module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
    Signature signature;  // the type text read: letters, and thread-safe when it ends in $

    // Macro type 2: a command, not a worksheet function.
    bool IsCommand() const { return macroType == u"2"; }
    // The names of the argument text, between its commas: "Vin,f,P" gives
    // Vin, f and P; an empty text none.
    std::vector<std::u16string> ArgumentNames() const;
};

// One call the add-in made into the host.
struct HostCall {
    int function = 0;
    std::vector<Value> arguments;  // none for xlFree, whose records may point at memory gone
    std::vector<uint32_t> types;   // the records' type words as given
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
    long hostBlocksOutstanding = 0;      // host memory handed out and not yet given back
    long long hostBytesOutstanding = 0;  // their size
    long unknownFrees = 0;               // xlFree of memory the host did not hand out
    long doubleFrees = 0;                // xlFree of host memory already given back
    long refusedAllocations = 0;         // host memory the budget or the allocator refused
    long resultsReleased = 0;            // records handed to xlAutoFree12
    long recalculations = 0;             // calls repeated after calculating cells
    long registrationTables = 0;         // tables of registrations kept, one for each change
};

// Host memory the host hands out to one thread at most at once unless told
// otherwise.
constexpr size_t kDefaultMemoryBudget = size_t{256} << 20;
// The most cells a reference may have whose values the host holds as one
// array (Dereference): two full columns, on every target alike.
constexpr uint64_t kMaxHeldCells = uint64_t{2} << 20;

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Whether this host is the process's active one (false when another host
    // was active when it was made).
    bool Active() const;

    // Loads the module (UTF-8 path). With `useEntrySetter` the entry is also
    // handed over through the module's setter; otherwise the module finds it
    // as in Excel, exported by this program. An inactive host refuses.
    bool Load(const std::string& modulePath, std::string& error, bool useEntrySetter = false);
    void Unload();
    bool Loaded() const;
    // The module's full path as xlGetName gives it.
    const std::u16string& ModulePath() const;

    // Lifecycle callbacks; each answers the callback's integer, or 0 when the
    // module does not export it.
    int Open();
    int Close();
    int Add();
    int Remove();
    // xlAutoRegister12 and xlAddInManagerInfo12 with the given record.
    Value RegisterOnDemand(const Value& name);
    Value ManagerInfo(const Value& action);
    // xlAutoRegister12-style callbacks that take a raw record, for tests that
    // hand the module records Excel would never send.
    Value CallWithRawRecord(const char* exportName, XLOPER12* record);

    // Calls a registered worksheet function by its function text (case
    // insensitive), converting the arguments as Excel does. Unknown names
    // give #NAME?. Functions registered thread-safe ($) run on every calling
    // thread at once; the others run one at a time, as Excel runs them only
    // on its main thread: a call waits until the running one has returned.
    Value Call(const std::u16string& functionText, const std::vector<Value>& arguments);
    // A worksheet function found once by its function text, to be called
    // many times without finding the name again, as Excel binds a formula to
    // its function when it reads the formula. It stays valid while the
    // module stays loaded; an unknown name binds to nothing, whose calls
    // give #NAME?.
    class Function {
    public:
        explicit operator bool() const { return entry_ != nullptr; }
        // Whether the add-in registered it thread-safe ($): such a call
        // may run on any thread at once with others.
        bool ThreadSafe() const;

    private:
        friend class Host;
        const void* entry_ = nullptr;
    };
    Function Bind(std::u16string_view functionText) const;
    Value Call(Function function, const std::vector<Value>& arguments);
    // Runs a registered command of type text "F%F%" and answers its text.
    Value RunCommand(const std::u16string& functionText);
    // Test hook run inside every worksheet function call, just before the
    // function, where the call already holds its turn. Set it while no call
    // runs.
    void SetCallHook(std::function<void()> hook);

    // What the host has seen.
    std::vector<Registration> Registrations() const;
    std::optional<Registration> FindRegistration(const std::u16string& functionText) const;
    std::vector<std::u16string> RefusedRegistrations() const;
    std::vector<std::u16string> DefinedNames() const;
    std::vector<HostCall> Calls() const;
    // Whether Calls() keeps a record of every host call (on unless turned
    // off; long batch runs turn it off).
    void RecordCalls(bool on);
    // Forgets the recorded calls and the call counts.
    void ClearCalls();
    // How many calls of host function `function` the add-in made since the
    // host was made or ClearCalls, faulted ones included.
    long HostCallCount(int function) const;
    std::vector<Alert> Alerts() const;
    std::vector<Workbook> OpenWorkbooks() const;
    // Closes a workbook as a user would, by name.
    void CloseWorkbookByName(const std::u16string& name);
    Accounts GetAccounts() const;

    // Answers the given fault in place of a host call; several may be
    // pending, each counting the calls of its own function from when it was
    // set. False when no memory is left to hold it.
    bool InjectFault(const Fault& fault);
    void ClearFaults();

    // The most host memory handed out at once to any one thread: an
    // allocation beyond what the calling thread holds is refused, and the
    // host call that needed it answers xlretFailed, as Excel answers a
    // coercion it cannot do. What other threads hold does not count.
    void SetMemoryBudget(size_t bytes);

    // The worksheet: one sheet of cells, zero-based. A cell holds a number,
    // text, boolean or error (false for any other value, a cell outside the
    // sheet, or no memory). A cell that is not calculated yet answers
    // xlCoerce with xlretUncalced until the host calculates it, which gives
    // it `value`.
    bool SetCell(int32_t row, int32_t column, const Value& value);
    bool SetUncalculatedCell(int32_t row, int32_t column, const Value& value);
    // The values a reference stands for: one cell's value, or an array of a
    // rectangle's values row by row (cells not calculated yet are
    // calculated first); #REF! for another sheet or a rectangle outside the
    // sheet, #VALUE! for several areas or more than kMaxHeldCells cells.
    Value Dereference(const Value& reference);

    // Makes xlfRegister refuse a procedure as Excel refuses one it cannot
    // find, to show that the add-in goes on with the other rows.
    bool RefuseRegistration(const std::u16string& procedure);

    // The answer to an OK/Cancel alert: Cancel (false) unless set.
    void SetAlertAnswer(bool ok);

    // Serves one host call; MdCallBack12 lands here.
    int Serve(int function, int count, LPXLOPER12* arguments, LPXLOPER12 result);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vhost
