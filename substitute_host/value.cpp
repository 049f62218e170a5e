#include "value.h"

#include <cstring>

#include "text.h"

namespace vhost {

Value Value::Number(double x) {
    Value v;
    v.kind = Kind::Number;
    v.number = x;
    return v;
}

Value Value::Text(std::u16string s) {
    Value v;
    v.kind = Kind::Text;
    v.text = std::move(s);
    return v;
}

Value Value::Boolean(bool b) {
    Value v;
    v.kind = Kind::Boolean;
    v.boolean = b;
    return v;
}

Value Value::Error(int32_t code) {
    Value v;
    v.kind = Kind::Error;
    v.error = code;
    return v;
}

Value Value::Missing() {
    Value v;
    v.kind = Kind::Missing;
    return v;
}

Value Value::Empty() { return Value(); }

Value Value::Array(int32_t rows, int32_t columns, std::vector<Value> elements) {
    Value v;
    v.kind = Kind::Array;
    v.rows = rows;
    v.columns = columns;
    v.elements = std::move(elements);
    return v;
}

Value Value::Reference(std::vector<Area> areas, IDSHEET sheet) {
    Value v;
    v.kind = Kind::Reference;
    v.areas = std::move(areas);
    v.sheet = sheet;
    return v;
}

bool Value::operator==(const Value& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case Kind::Number:
            // Bit for bit: the add-in's results are compared to the last bit.
            return std::memcmp(&number, &other.number, sizeof number) == 0;
        case Kind::Text:
            return text == other.text;
        case Kind::Boolean:
            return boolean == other.boolean;
        case Kind::Error:
            return error == other.error;
        case Kind::Array:
            return rows == other.rows && columns == other.columns && elements == other.elements;
        case Kind::Reference:
            if (areas.size() != other.areas.size() || sheet != other.sheet) return false;
            for (size_t i = 0; i < areas.size(); ++i) {
                const Area& a = areas[i];
                const Area& b = other.areas[i];
                if (a.firstRow != b.firstRow || a.lastRow != b.lastRow || a.firstColumn != b.firstColumn ||
                    a.lastColumn != b.lastColumn) {
                    return false;
                }
            }
            return true;
        case Kind::Missing:
        case Kind::Empty:
            return true;
    }
    return false;
}

std::u16string ErrorText(int32_t code) {
    for (const ErrorName& e : kErrorNames) {
        if (e.code == code) return e.text;
    }
    return {};
}

int32_t ErrorCode(const std::u16string& text) {
    // The error texts have no lower-case letters.
    for (const ErrorName& e : kErrorNames) {
        if (SameNameIgnoringCase(text, e.text)) return e.code;
    }
    return -1;
}

}  // namespace vhost
