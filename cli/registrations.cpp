#include "registrations.h"

#include "text.h"

namespace voltaryx {

namespace {

using vhost::Utf16ToUtf8;

bool IsCommand(const vhost::Registration& r) { return r.macroType == u"2"; }

std::string Heading(const vhost::Registration& r) {
    std::string out = Utf16ToUtf8(r.functionText);
    if (!IsCommand(r)) out += "(" + Utf16ToUtf8(r.argumentText) + ")";
    return out;
}

std::vector<std::string> ArgumentNames(const std::u16string& argumentText) {
    std::vector<std::string> names;
    if (argumentText.empty()) return names;
    size_t start = 0;
    for (;;) {
        const size_t comma = argumentText.find(u',', start);
        names.push_back(Utf16ToUtf8(argumentText.substr(start, comma - start)));
        if (comma == std::u16string::npos) break;
        start = comma + 1;
    }
    return names;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) out += (i > 0 ? ", " : "") + names[i];
    return out;
}

}  // namespace

std::string ListingText(const std::vector<vhost::Registration>& registrations) {
    std::string out;
    for (const vhost::Registration& r : registrations) {
        out += IsCommand(r) ? "command\t" : "function\t";
        out += Heading(r) + "\t" + Utf16ToUtf8(r.category) + "\t" + Utf16ToUtf8(r.functionHelp) + "\t" +
               Utf16ToUtf8(r.helpTopic) + "\n";
    }
    return out;
}

std::string HelpText(const vhost::Registration& r) {
    std::string out = Heading(r);
    if (IsCommand(r)) out += " (command)";
    out += "\n";
    if (!r.functionHelp.empty()) out += Utf16ToUtf8(r.functionHelp) + "\n";
    const std::vector<std::string> names = ArgumentNames(r.argumentText);
    if (names.size() > 1 && r.argumentHelp.size() == 1) {
        // One help for all the arguments.
        out += "  " + Joined(names) + ": " + Utf16ToUtf8(r.argumentHelp[0]) + "\n";
    } else {
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string help = i < r.argumentHelp.size() ? Utf16ToUtf8(r.argumentHelp[i]) : std::string();
            out += "  " + names[i] + (help.empty() ? "" : ": " + help) + "\n";
        }
    }
    if (!r.category.empty()) out += "Category: " + Utf16ToUtf8(r.category) + "\n";
    if (!r.helpTopic.empty()) out += "Help topic: " + Utf16ToUtf8(r.helpTopic) + "\n";
    // How Excel passes the arguments and takes the result, for the tools
    // that describe the functions to other hosts.
    if (!r.typeText.empty()) out += "Type text: " + Utf16ToUtf8(r.typeText) + "\n";
    return out;
}

const vhost::Registration* FindByName(const std::vector<vhost::Registration>& registrations,
                                      const std::string& nameUtf8) {
    const std::u16string name = vhost::Utf8ToUtf16(nameUtf8);
    for (const vhost::Registration& r : registrations) {
        if (vhost::SameNameIgnoringCase(r.functionText, name)) return &r;
    }
    return nullptr;
}

}  // namespace voltaryx
