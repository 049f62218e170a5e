#include "sheet_csv.h"

#include <algorithm>

#include "conversions.h"
#include "text.h"

namespace voltaryx {

namespace {

vhost::Value BareValue(const std::string& field) {
    std::u16string text = vhost::Utf8ToUtf16(field);
    if (const auto number = vhost::ParseNumberText(text)) return vhost::Value::Number(*number);
    if (vhost::SameNameIgnoringCase(text, u"TRUE")) return vhost::Value::Boolean(true);
    if (vhost::SameNameIgnoringCase(text, u"FALSE")) return vhost::Value::Boolean(false);
    const int32_t code = vhost::ErrorCode(text);
    if (code >= 0) return vhost::Value::Error(code);
    return vhost::Value::Text(std::move(text));
}

}  // namespace

bool ReadSheetCsv(const std::string& utf8, std::vector<SheetCell>& cells, std::string& error) {
    cells.clear();
    const bool ok = ReadSheetCsv(
        utf8,
        [&](int32_t row, int32_t column, vhost::Value& value) {
            cells.push_back(SheetCell{row, column, std::move(value)});
            return true;
        },
        error);
    if (!ok) cells.clear();
    return ok;
}

bool ReadSheetCsv(std::string_view utf8, const CellReader& cell, std::string& error) {
    int64_t row = 0;
    int64_t column = 0;
    int64_t line = 1;
    size_t i = 0;
    // A byte-order mark may open the file.
    if (utf8.rfind("\xEF\xBB\xBF", 0) == 0) i = 3;
    auto fail = [&](const std::string& message) {
        error = "line " + std::to_string(line) + ": " + message;
        return false;
    };
    // Excel's "Unicode Text" and other UTF-16 files open with their
    // byte-order mark: read as UTF-8 they would be texts full of NULs.
    const std::string_view opening = utf8.substr(i, 2);
    if (opening == "\xFF\xFE" || opening == "\xFE\xFF") {
        return fail("the file is UTF-16 text; save it as CSV UTF-8");
    }
    std::string field;
    while (i < utf8.size()) {
        field.clear();
        bool quoted = false;
        if (utf8[i] == '"') {
            quoted = true;
            const int64_t opened = line;
            ++i;
            for (;;) {
                if (i >= utf8.size()) {
                    line = opened;
                    return fail("a quoted field is not closed");
                }
                if (utf8[i] == '"') {
                    if (i + 1 < utf8.size() && utf8[i + 1] == '"') {
                        field.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (utf8[i] == '\n') ++line;
                field.push_back(utf8[i++]);
            }
            if (i < utf8.size() && utf8[i] != ',' && utf8[i] != '\n' && !(utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') && utf8[i] != '\r') {
                return fail("text after a closing quote");
            }
        } else {
            const size_t end = std::min(utf8.find_first_of(",\r\n", i), utf8.size());
            field.assign(utf8, i, end - i);
            i = end;
        }
        if (row >= vhost::kSheetRows) return fail("more rows than a worksheet has");
        if (column >= vhost::kSheetColumns) return fail("more columns than a worksheet has");
        if (quoted || !field.empty()) {
            vhost::Value value = quoted ? vhost::Value::Text(vhost::Utf8ToUtf16(field)) : BareValue(field);
            if (value.kind == vhost::Kind::Text && value.text.size() > vhost::kMaxCellTextCharacters) {
                return fail("a text of more than " + std::to_string(vhost::kMaxCellTextCharacters) + " characters");
            }
            if (!cell(static_cast<int32_t>(row), static_cast<int32_t>(column), value)) {
                return fail("no memory left for the cells");
            }
        }
        // The field ends the record, or another follows.
        if (i < utf8.size() && utf8[i] == ',') {
            ++i;
            ++column;
            // A comma at the very end still opens an empty field.
            continue;
        }
        if (i < utf8.size() && utf8[i] == '\r') ++i;
        if (i < utf8.size() && utf8[i] == '\n') ++i;
        ++row;
        ++line;
        column = 0;
    }
    return true;
}

}  // namespace voltaryx
