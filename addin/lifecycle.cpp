// The callbacks through which Excel opens, closes, registers and manages the
// add-in, and the version command.
#include <cwctype>

#include "catalogue.h"
#include "exports.h"
#include "host_calls.h"
#include "module_paths.h"
#include "platform.h"
#include "settings.h"
#include "version.h"

namespace {

const XCHAR kHelpFileTopicPrefix[] = XLSTR("Voltaryx帮助.chm!");
const XCHAR kCompanionWorkbook[] = XLSTR("Voltaryx.xlam");
const XCHAR kVersionText[] = XLSTR(VOLTARYX_VERSION);
constexpr size_t kHelpTopicCapacity = 254;
// Excel's alerts take at most 255 characters.
constexpr size_t kAlertCapacity = 256;
// Excel hands getVER a buffer of 255 characters and a terminator.
constexpr size_t kVersionCapacity = 256;
// The module name and the most texts a row registers.
constexpr int kMaxRowArguments = 1 + kWorksheetFuncColumns;
constexpr int kAlertOkCancel = 1;
constexpr int kAlertInformation = 2;
constexpr int kShowManagerName = 1;

// Every text of the catalogue fits into a local text record, so that
// registration needs no heap.
template <size_t Rows, size_t Columns>
constexpr bool EveryTextFitsLocally(const XCHAR* const (&table)[Rows][Columns]) {
    for (size_t row = 0; row < Rows; ++row) {
        for (size_t column = 0; column < Columns; ++column) {
            size_t length = 0;
            while (table[row][column][length] != 0) ++length;
            if (length > LocalText::kMaxCharacters) return false;
        }
    }
    return true;
}
static_assert(EveryTextFitsLocally(WorksheetFuncTable) && EveryTextFitsLocally(CommandFuncTable),
              "registration texts hold at most 255 characters");

// Records that the callbacks fill and that live for the whole process.
XLOPER12 g_moduleName;
XLOPER12 g_alertAnswer;
XLOPER12 g_coercedAction;
XLOPER12 g_registrationReply;
XLOPER12 g_displayNameReply;
XCHAR g_displayName[] = {8, 'V', 'o', 'l', 't', 'a', 'r', 'y', 'x'};

// A text record with characters to read.
bool IsText(const XLOPER12& record) {
    return RecordKind(record.xltype) == xltypeStr && record.val.str != nullptr;
}

// Asks the host for the module's full name into `name`; false (and nothing
// left to give back) unless it answered a text.
bool GetModuleName(XLOPER12& name) {
    name = EmptyAnswer();
    if (Excel12f(xlGetName, &name, 0) != xlretSuccess) return false;
    if (IsText(name)) return true;
    FreeHostAnswer(name);
    return false;
}

void SetValueErrorReply(XLOPER12& reply) {
    reply.val.err = xlerrValue;
    reply.xltype = xltypeErr;
}

// The help-topic text of a row: the help-file prefix in ModulePathBuffer
// followed by the topic number, or empty when the row has no topic or the
// prefix could not be built.
void HelpTopicText(const XCHAR* topic, XCHAR* out) {
    out[0] = 0;
    if (topic[0] == 0 || ModulePathBuffer[0] == 0) return;
    if (!AppendBounded(out, kHelpTopicCapacity, ModulePathBuffer) ||
        !AppendBounded(out, kHelpTopicCapacity, topic)) {
        out[0] = 0;
    }
}

// Registers the module name and the first `columns` texts of a catalogue row,
// the help topic (column 7, when the row has one) as its path beside the
// module. The texts live on the stack, so nothing here can run out of heap.
void RegisterRow(const XCHAR* const* row, int columns) {
    XCHAR topic[kHelpTopicCapacity];
    LocalText texts[kMaxRowArguments - 1];
    LPXLOPER12 arguments[kMaxRowArguments];
    int n = 0;
    arguments[n++] = &g_moduleName;
    for (int column = 0; column < columns; ++column) {
        const XCHAR* text = row[column];
        if (column == kHelpTopicColumn) {
            HelpTopicText(text, topic);
            text = topic;
        }
        arguments[n++] = LocalStr12(texts[column], text);
    }
    Excel12v(xlfRegister, nullptr, n, arguments);
}

// Whether the counted `name` is `procedure` ignoring case. A counted text
// has no terminator and no extent but its count: only characters within the
// count are read, none after the first that differs, and none at all when
// the count is not the procedure's length.
bool SameProcedureName(const XCHAR* procedure, const XCHAR* name) {
    const size_t length = TextLength(procedure);
    if (length != static_cast<size_t>(name[0])) return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::towlower(static_cast<wint_t>(procedure[i])) !=
            std::towlower(static_cast<wint_t>(name[i + 1]))) {
            return false;
        }
    }
    return true;
}

// Appends one line and its line feed; a line that would not fit is cut at
// the capacity, keeping the text terminated.
void AppendLine(XCHAR* out, const XCHAR* line) {
    size_t n = TextLength(out);
    for (size_t i = 0; line[i] != 0 && n + 1 < kAlertCapacity; ++i) out[n++] = line[i];
    if (n + 1 < kAlertCapacity) out[n++] = '\n';
    out[n] = 0;
}

// Appends a contact line, `label` and `value`, unless the value is not
// configured.
void AppendContactLine(XCHAR* out, const XCHAR* label, const XCHAR* value) {
    if (value[0] == 0) return;
    XCHAR line[kAlertCapacity] = {0};
    AppendBounded(line, kAlertCapacity, label);
    AppendBounded(line, kAlertCapacity, value);
    AppendLine(out, line);
}

void AppendNarrow(XCHAR* out, size_t capacity, const char* text) {
    size_t n = TextLength(out);
    for (size_t i = 0; text[i] != 0 && n + 1 < capacity; ++i) {
        out[n++] = static_cast<XCHAR>(static_cast<unsigned char>(text[i]));
    }
    out[n] = 0;
}

}  // namespace

int XLL_CALL xlAutoOpen(void) {
    BuildPathBesideModule(kHelpFileTopicPrefix);
    // Rows the host refuses, and all of them when it gives no module name,
    // are registered on demand through xlAutoRegister12.
    if (GetModuleName(g_moduleName)) {
        // Every row after the first, then the first (ResistorParallel).
        for (int row = 1; row < kWorksheetFuncRows; ++row) {
            RegisterRow(WorksheetFuncTable[row], RegisteredColumns(row));
        }
        RegisterRow(WorksheetFuncTable[0], RegisteredColumns(0));
        RegisterRow(CommandFuncTable[0], kCommandFuncColumns);
        FreeHostAnswer(g_moduleName);
    }
    // Without the workbook beside the module Excel is not asked to open it,
    // which would show an error at every start.
    if (BuildPathBesideModule(kCompanionWorkbook) && FileExists(ModulePathBuffer)) {
        LocalText path;
        Excel12f(xlcOpen, nullptr, 1, LocalStr12(path, ModulePathBuffer));
    }
    return 1;
}

int XLL_CALL xlAutoClose(void) {
    LocalText name;
    for (int row = 0; row < kWorksheetFuncRows; ++row) {
        Excel12f(xlfSetName, nullptr, 1, LocalStr12(name, WorksheetFuncTable[row][kFunctionTextColumn]));
    }
    Excel12f(xlfSetName, nullptr, 1, LocalStr12(name, CommandFuncTable[0][kFunctionTextColumn]));
    if (Excel12f(xlcActivate, nullptr, 1, LocalStr12(name, kCompanionWorkbook)) == xlretSuccess) {
        Excel12f(xlcClose, nullptr, 0);
    }
    return 1;
}

LPXLOPER12 XLL_CALL xlAutoRegister12(LPXLOPER12 name) {
    SetValueErrorReply(g_registrationReply);
    if (name == nullptr || !IsText(*name)) return &g_registrationReply;
    for (int row = 0; row < kWorksheetFuncRows; ++row) {
        const XCHAR* const* columns = WorksheetFuncTable[row];
        if (!SameProcedureName(columns[kProcedureColumn], name->val.str)) continue;
        XLOPER12 moduleName;
        if (!GetModuleName(moduleName)) return &g_registrationReply;
        LocalText texts[3];
        const int code = Excel12f(xlfRegister, &g_registrationReply, 4, &moduleName,
                                  LocalStr12(texts[0], columns[kProcedureColumn]), LocalStr12(texts[1], columns[kTypeTextColumn]),
                                  LocalStr12(texts[2], columns[kFunctionTextColumn]));
        FreeHostAnswer(moduleName);
        // The reply is the register identifier, a number; anything else is
        // given back and answered as #VALUE!.
        if (code != xlretSuccess) {
            SetValueErrorReply(g_registrationReply);
        } else if (RecordKind(g_registrationReply.xltype) != xltypeNum) {
            FreeHostAnswer(g_registrationReply);
            SetValueErrorReply(g_registrationReply);
        }
        return &g_registrationReply;
    }
    return &g_registrationReply;
}

int XLL_CALL xlAutoAdd(void) {
    XCHAR text[kAlertCapacity] = {0};
    AppendLine(text, XLSTR("欢迎使用Voltaryx！"));
    AppendContactLine(text, XLSTR("作者："), VOLTARYX_AUTHOR_TEXT);
    AppendContactLine(text, XLSTR("E-mail："), VOLTARYX_EMAIL_TEXT);
    AppendContactLine(text, XLSTR("QQ："), VOLTARYX_IM_TEXT);
    XCHAR built[64] = {0};
    AppendNarrow(built, sizeof built / sizeof built[0], "build date: " __DATE__ ", time: " __TIME__);
    AppendLine(text, built);
    // Only a build with a shop address invites the user to the shop, with
    // OK and Cancel; without one the greeting is an information alert.
    const bool hasShop = VOLTARYX_SHOP_URL_TEXT[0] != 0;
    if (hasShop) {
        AppendLine(text, XLSTR(""));
        AppendLine(text, XLSTR("  欢迎光临Voltaryx网上商店，现在去看看吗?"));
        AppendLine(text, XLSTR("更多惊喜等着您！"));
    }
    LocalText alert;
    XLOPER12 type = LocalNum12(hasShop ? kAlertOkCancel : kAlertInformation);
    g_alertAnswer = EmptyAnswer();
    if (Excel12f(xlcAlert, &g_alertAnswer, 2, LocalStr12(alert, text), &type) != xlretSuccess) return 1;
    const bool ok = RecordKind(g_alertAnswer.xltype) == xltypeBool && g_alertAnswer.val.xbool != 0;
    FreeHostAnswer(g_alertAnswer);
    if (hasShop && ok) ShellOpen(VOLTARYX_SHOP_URL_TEXT);
    return 1;
}

int XLL_CALL xlAutoRemove(void) {
    LocalText thanks;
    XLOPER12 type = LocalInt12(kAlertInformation);
    Excel12f(xlcAlert, nullptr, 2, LocalStr12(thanks, XLSTR("谢谢使用Voltaryx!")), &type);
    return 1;
}

LPXLOPER12 XLL_CALL xlAddInManagerInfo12(LPXLOPER12 action) {
    SetValueErrorReply(g_displayNameReply);
    if (action == nullptr) return &g_displayNameReply;
    XLOPER12 target = LocalInt12(xltypeInt);
    g_coercedAction = EmptyAnswer();
    if (Excel12f(xlCoerce, &g_coercedAction, 2, action, &target) != xlretSuccess) {
        return &g_displayNameReply;
    }
    const bool show = RecordKind(g_coercedAction.xltype) == xltypeInt && g_coercedAction.val.w == kShowManagerName;
    FreeHostAnswer(g_coercedAction);
    if (show) {
        g_displayNameReply.val.str = g_displayName;
        g_displayNameReply.xltype = xltypeStr;
    }
    return &g_displayNameReply;
}

XCHAR* XLL_CALL getVER(XCHAR* buffer) {
    if (buffer == nullptr) return buffer;
    buffer[0] = 0;
    AppendBounded(buffer, kVersionCapacity, kVersionText);
    return buffer;
}
