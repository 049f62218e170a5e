#include "program.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <istream>
#include <new>
#include <sstream>
#include <thread>
#include <vector>
#include <ostream>

#include "batch.h"
#include "display.h"
#include "evaluate.h"
#include "formula.h"
#include "host.h"
#include "options.h"
#include "registrations.h"
#include "sheet_csv.h"
#include "text.h"

namespace voltaryx {

namespace {

constexpr int kFormulaFailed = 1;
constexpr int kUsageOrModuleFailed = 2;

std::string FileNameOf(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The module loaded and opened as Excel opens an add-in, closed and unloaded
// as Excel closes it.
class OpenAddin {
public:
    bool Open(const std::string& path, std::ostream& err) {
        std::string error;
        // A long batch makes many host calls; none needs to be kept.
        host_.RecordCalls(false);
        if (!host_.Load(path, error)) {
            err << "voltaryx: cannot load the add-in " << path << ": " << error << "\n";
            return false;
        }
        if (host_.Open() != 1) {
            err << "voltaryx: the add-in " << path << " did not open\n";
            host_.Unload();
            return false;
        }
        return true;
    }
    ~OpenAddin() {
        if (!host_.Loaded()) return;
        host_.Close();
        host_.Unload();
    }
    vhost::Host& Host() { return host_; }

private:
    vhost::Host host_;
};

// Loads the CSV file of --sheet into the host's worksheet.
bool LoadSheet(vhost::Host& host, const std::string& path, std::ostream& err) {
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    if (!file) {
        err << "voltaryx: cannot read the sheet " << path << "\n";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::vector<SheetCell> cells;
    std::string error;
    if (!ReadSheetCsv(text.str(), cells, error)) {
        err << "voltaryx: the sheet " << path << ", " << error << "\n";
        return false;
    }
    for (const SheetCell& cell : cells) host.SetCell(cell.row, cell.column, cell.value);
    return true;
}

int RunFormula(vhost::Host& host, const Options& options, std::ostream& out, std::ostream& err) {
    std::string output;
    std::string error;
    const bool references = !options.sheetPath.empty();
    bool ok = false;
    try {
        ok = EvaluateFormulaText(host, options.positionals[0], options.raw, output, error, references);
    } catch (const std::bad_alloc&) {
        output.clear();
        error = "not enough memory to evaluate it";
    }
    if (!ok) err << "voltaryx: formula, " << error << "\n";
    out << output << "\n";
    return ok ? 0 : kFormulaFailed;
}

int RunFunctionForm(vhost::Host& host, const Options& options, std::ostream& out, std::ostream& err) {
    const std::string& name = options.positionals[0];
    if (!IsFunctionName(name)) {
        err << "voltaryx: '" << name << "' is not a function name\n";
        out << "\n";
        return kFormulaFailed;
    }
    Node call;
    call.kind = NodeKind::Call;
    call.name = vhost::Utf8ToUtf16(name);
    call.position = 1;
    for (size_t i = 1; i < options.positionals.size(); ++i) {
        Parsed argument = ParseArgument(options.positionals[i], !options.sheetPath.empty());
        if (!argument.ok) {
            err << "voltaryx: argument " << i << ", " << FormulaErrorText(argument.error) << "\n";
            out << "\n";
            return kFormulaFailed;
        }
        call.arguments.push_back(std::move(argument.root));
    }
    std::string shown;
    try {
        shown = DisplayText(EvaluateCell(host, call), options.raw);
    } catch (const std::bad_alloc&) {
        err << "voltaryx: not enough memory to evaluate the call\n";
        out << "\n";
        return kFormulaFailed;
    }
    out << shown << "\n";
    return 0;
}

int RunHelp(vhost::Host& host, const Options& options, std::ostream& out, std::ostream& err) {
    const std::vector<vhost::Registration> registrations = host.Registrations();
    const vhost::Registration* r = FindByName(registrations, options.helpName);
    if (r == nullptr) {
        err << "voltaryx: the add-in registered no function or command " << options.helpName << "\n";
        return kUsageOrModuleFailed;
    }
    out << HelpText(*r);
    return 0;
}

int RunVersion(vhost::Host& host, std::ostream& out, std::ostream& err) {
    const vhost::Value version = host.RunCommand(u"GetVER");
    if (version.kind != vhost::Kind::Text) {
        err << "voltaryx: the add-in's GetVER command gave no version text\n";
        return kFormulaFailed;
    }
    out << vhost::Utf16ToUtf8(version.text) << "\n";
    return 0;
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments, const std::string& defaultModulePath, std::istream& in,
               std::ostream& out, std::ostream& err) {
    Options options;
    std::string error;
    if (!ParseOptions(arguments, options, error)) {
        err << "voltaryx: " << error << "\n" << "Try 'voltaryx --usage'.\n";
        return kUsageOrModuleFailed;
    }
    if (options.mode == Mode::Usage) {
        out << UsageText(FileNameOf(defaultModulePath));
        return 0;
    }
    OpenAddin addin;
    if (!addin.Open(options.addinPath.empty() ? defaultModulePath : options.addinPath, err)) {
        return kUsageOrModuleFailed;
    }
    vhost::Host& host = addin.Host();
    if (!options.sheetPath.empty() && !LoadSheet(host, options.sheetPath, err)) return kUsageOrModuleFailed;
    switch (options.mode) {
        case Mode::Formula:
            return RunFormula(host, options, out, err);
        case Mode::FunctionForm:
            return RunFunctionForm(host, options, out, err);
        case Mode::Batch: {
            BatchSettings settings;
            settings.raw = options.raw;
            settings.references = !options.sheetPath.empty();
            settings.jobs = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
            return RunBatch(host, settings, in, out, err);
        }
        case Mode::List:
            out << ListingText(host.Registrations());
            return 0;
        case Mode::Help:
            return RunHelp(host, options, out, err);
        case Mode::Version:
            return RunVersion(host, out, err);
        case Mode::Usage:
            break;
    }
    return 0;
}

}  // namespace voltaryx
