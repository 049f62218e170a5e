// The callbacks through which Excel opens, closes, registers and manages the
// add-in, and the version command.
#include <cwctype>

#include "catalogue.h"
#include "exports.h"
#include "host.h"
#include "module_paths.h"
#include "platform.h"
#include "settings.h"

namespace {

const XCHAR kHelpFileTopicPrefix[] = XLSTR("Voltaryx帮助.chm!");
const XCHAR kCompanionWorkbook[] = XLSTR("Voltaryx.xlam");
const XCHAR kVersionText[] = XLSTR("1.0.0.160");
constexpr size_t kHelpTopicCapacity = 254;
// Excel's alerts take at most 255 characters.
constexpr size_t kAlertCapacity = 256;
// Excel hands getVER a buffer of 255 characters and a terminator.
constexpr size_t kVersionCapacity = 256;
constexpr int kWorksheetRowArguments = 17;
constexpr int kParallelRowArguments = 11;
constexpr int kCommandRowArguments = 8;
constexpr int kAlertOkCancel = 1;
constexpr int kAlertInformation = 2;
constexpr int kShowManagerName = 1;

// Records that the callbacks fill and that live for the whole process.
XLOPER12 g_moduleName;
XLOPER12 g_alertAnswer;
XLOPER12 g_coercedAction;
XLOPER12 g_registrationReply;
XLOPER12 g_displayNameReply;
XCHAR g_displayName[] = {8, 'V', 'o', 'l', 't', 'a', 'r', 'y', 'x'};

bool IsText(const XLOPER12& record) {
    return RecordKind(record.xltype) == xltypeStr && record.val.str != nullptr;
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

void RegisterWorksheetRow(const XCHAR* const* row) {
    XCHAR topic[kHelpTopicCapacity];
    HelpTopicText(row[7], topic);
    LPXLOPER12 arguments[kWorksheetRowArguments];
    int n = 0;
    arguments[n++] = &g_moduleName;
    for (int column = 0; column <= 6; ++column) arguments[n++] = TempStr12(row[column]);
    arguments[n++] = TempStr12(topic);
    for (int column = 8; column < kWorksheetFuncColumns; ++column) {
        arguments[n++] = TempStr12(row[column]);
    }
    Excel12v(xlfRegister, nullptr, n, arguments);
}

void RegisterParallelRow(const XCHAR* const* row) {
    XCHAR topic[kHelpTopicCapacity];
    HelpTopicText(row[7], topic);
    LPXLOPER12 arguments[kParallelRowArguments];
    int n = 0;
    arguments[n++] = &g_moduleName;
    for (int column = 0; column <= 6; ++column) arguments[n++] = TempStr12(row[column]);
    arguments[n++] = TempStr12(topic);
    for (int column = 8; column < kParallelRowColumns; ++column) arguments[n++] = TempStr12(row[column]);
    Excel12v(xlfRegister, nullptr, n, arguments);
}

void RegisterCommandRow(const XCHAR* const* row) {
    LPXLOPER12 arguments[kCommandRowArguments];
    int n = 0;
    arguments[n++] = &g_moduleName;
    for (int column = 0; column < kCommandFuncColumns; ++column) arguments[n++] = TempStr12(row[column]);
    Excel12v(xlfRegister, nullptr, n, arguments);
}

bool SameProcedureName(const XCHAR* procedure, const XCHAR* counted) {
    const size_t length = TextLength(procedure);
    if (length != static_cast<size_t>(counted[0])) return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::towlower(static_cast<wint_t>(procedure[i])) !=
            std::towlower(static_cast<wint_t>(counted[i + 1]))) {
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
    if (Excel12f(xlGetName, &g_moduleName, 0) == xlretSuccess && IsText(g_moduleName)) {
        for (int row = 1; row < kWorksheetFuncRows; ++row) RegisterWorksheetRow(WorksheetFuncTable[row]);
        RegisterParallelRow(WorksheetFuncTable[0]);
        RegisterCommandRow(CommandFuncTable[0]);
        Excel12f(xlFree, nullptr, 1, &g_moduleName);
    }
    // Without the workbook beside the module Excel is not asked to open it,
    // which would show an error at every start.
    if (BuildPathBesideModule(kCompanionWorkbook) && FileExists(ModulePathBuffer)) {
        Excel12f(xlcOpen, nullptr, 1, TempStr12(ModulePathBuffer));
    }
    return 1;
}

int XLL_CALL xlAutoClose(void) {
    for (int row = 0; row < kWorksheetFuncRows; ++row) {
        Excel12f(xlfSetName, nullptr, 1, TempStr12(WorksheetFuncTable[row][2]));
    }
    Excel12f(xlfSetName, nullptr, 1, TempStr12(CommandFuncTable[0][2]));
    if (Excel12f(xlcActivate, nullptr, 1, TempStr12(kCompanionWorkbook)) == xlretSuccess) {
        Excel12f(xlcClose, nullptr, 0);
    }
    return 1;
}

LPXLOPER12 XLL_CALL xlAutoRegister12(LPXLOPER12 name) {
    g_registrationReply.val.err = xlerrValue;
    g_registrationReply.xltype = xltypeErr;
    if (name == nullptr || !IsText(*name)) return &g_registrationReply;
    for (int row = 0; row < kWorksheetFuncRows; ++row) {
        const XCHAR* const* columns = WorksheetFuncTable[row];
        if (!SameProcedureName(columns[0], name->val.str)) continue;
        XLOPER12 moduleName;
        if (Excel12f(xlGetName, &moduleName, 0) != xlretSuccess || !IsText(moduleName)) {
            return &g_registrationReply;
        }
        Excel12f(xlfRegister, &g_registrationReply, 4, &moduleName, TempStr12(columns[0]),
                 TempStr12(columns[1]), TempStr12(columns[2]));
        Excel12f(xlFree, nullptr, 1, &moduleName);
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
    Excel12f(xlcAlert, &g_alertAnswer, 2, TempStr12(text), TempNum12(hasShop ? kAlertOkCancel : kAlertInformation));
    if (hasShop && RecordKind(g_alertAnswer.xltype) == xltypeBool && g_alertAnswer.val.xbool != 0) {
        ShellOpen(VOLTARYX_SHOP_URL_TEXT);
    }
    return 1;
}

int XLL_CALL xlAutoRemove(void) {
    Excel12f(xlcAlert, nullptr, 2, TempStr12(XLSTR("谢谢使用Voltaryx!")), TempInt12(kAlertInformation));
    return 1;
}

LPXLOPER12 XLL_CALL xlAddInManagerInfo12(LPXLOPER12 action) {
    g_displayNameReply.val.err = xlerrValue;
    g_displayNameReply.xltype = xltypeErr;
    if (action == nullptr) return &g_displayNameReply;
    g_coercedAction.xltype = xltypeNil;
    const int code = Excel12f(xlCoerce, &g_coercedAction, 2, action, TempInt12(xltypeInt));
    if (code == xlretSuccess && RecordKind(g_coercedAction.xltype) == xltypeInt &&
        g_coercedAction.val.w == kShowManagerName) {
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
