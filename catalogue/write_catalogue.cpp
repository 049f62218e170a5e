// Writes catalogue.json: what the add-in registers, as the tools read it
// (the help pages and workbooks, the web add-in's metadata, the release
// checks). The module is loaded and opened in the substitute host as Excel
// would; each registration is written in the order it was made, with the
// result kind that its row of function_list.h declares.
//
//     write_catalogue MODULE OUT.json
//
// {"functions": [{"name", "procedure", "typeText", "threadSafe",
//                 "arguments", "functionHelp", "argumentHelps", "category",
//                 "helpTopic", "result"}, ...],
//  "commands": [{"name", "procedure", "typeText", "category", "shortcut"}]}
// "arguments" are the argument text's names ("电阻1", "电阻2", "..." for a
// row that names its arguments at once); "argumentHelps" the helps
// registered, without the empty ones after the last; "helpTopic" the
// topic's number without the help file's path; "result" one of "number",
// "text", "array3x1", "any".
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "addin/catalogue.h"
#include "host.h"
#include "text.h"

namespace {

using vhost::Utf16ToUtf8;

// A JSON string of a UTF-8 text.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Quoted(const std::u16string& text) { return Quoted(Utf16ToUtf8(text)); }

std::string List(const std::vector<std::u16string>& texts) {
    std::string out = "[";
    for (size_t i = 0; i < texts.size(); ++i) out += (i > 0 ? ", " : "") + Quoted(texts[i]);
    return out + "]";
}

const char* KindName(catalogue::ResultKind kind) {
    switch (kind) {
        case catalogue::ResultKind::Number:
            return "number";
        case catalogue::ResultKind::Text:
            return "text";
        case catalogue::ResultKind::Array3x1:
            return "array3x1";
        case catalogue::ResultKind::Any:
            return "any";
    }
    return "";
}

// The row of function_list.h of a registered procedure, or null.
const catalogue::Function* RowOf(const std::u16string& procedure) {
    const std::basic_string<XCHAR> name(procedure.begin(), procedure.end());
    const int row = WorksheetRow(name.c_str());
    return row < 0 ? nullptr : &catalogue::kFunctions[row];
}

// The catalogue as JSON; false with `error` set when a registration has no
// row of its own.
bool CatalogueText(const std::vector<vhost::Registration>& registrations, std::string& text, std::string& error) {
    std::string functions;
    std::string commands;
    for (const vhost::Registration& r : registrations) {
        if (r.IsCommand()) {
            commands += std::string(commands.empty() ? "" : ",\n") + "  {\"name\": " + Quoted(r.functionText) +
                        ", \"procedure\": " + Quoted(r.procedure) + ", \"typeText\": " + Quoted(r.typeText) +
                        ", \"category\": " + Quoted(r.category) + ", \"shortcut\": " + Quoted(r.shortcut) + "}";
            continue;
        }
        const catalogue::Function* row = RowOf(r.procedure);
        if (row == nullptr) {
            error = "the registered procedure " + Utf16ToUtf8(r.procedure) + " has no row in function_list.h";
            return false;
        }
        std::vector<std::u16string> helps = r.argumentHelp;
        while (!helps.empty() && helps.back().empty()) helps.pop_back();
        const size_t bang = r.helpTopic.rfind(u'!');
        const std::u16string topic = bang == std::u16string::npos ? r.helpTopic : r.helpTopic.substr(bang + 1);
        if (topic.empty() || topic.size() > 9 ||
            topic.find_first_not_of(u"0123456789") != std::u16string::npos) {
            error = Utf16ToUtf8(r.procedure) + " is registered with no help topic number: " + Utf16ToUtf8(r.helpTopic);
            return false;
        }
        functions += std::string(functions.empty() ? "" : ",\n") + "  {\"name\": " + Quoted(r.functionText) +
                     ", \"procedure\": " + Quoted(r.procedure) + ", \"typeText\": " + Quoted(r.typeText) +
                     ", \"threadSafe\": " + (r.signature.threadSafe ? "true" : "false") +
                     ",\n   \"arguments\": " + List(r.ArgumentNames()) +
                     ",\n   \"functionHelp\": " + Quoted(r.functionHelp) +
                     ",\n   \"argumentHelps\": " + List(helps) + ",\n   \"category\": " + Quoted(r.category) +
                     ", \"helpTopic\": " + Utf16ToUtf8(topic) + ", \"result\": \"" + KindName(row->resultKind) +
                     "\"}";
    }
    text = "{\"functions\": [\n" + functions + "\n],\n\"commands\": [\n" + commands + "\n]}\n";
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: write_catalogue MODULE OUT.json\n";
        return 2;
    }
    vhost::Host host;
    host.RecordCalls(false);
    std::string error;
    if (!host.Load(argv[1], error)) {
        std::cerr << "write_catalogue: cannot load " << argv[1] << ": " << error << "\n";
        return 1;
    }
    if (host.Open() != 1) {
        std::cerr << "write_catalogue: " << argv[1] << " did not open\n";
        return 1;
    }
    std::string text;
    const bool written = CatalogueText(host.Registrations(), text, error);
    host.Close();
    host.Unload();
    if (!written) {
        std::cerr << "write_catalogue: " << error << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "write_catalogue: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
