// A scalar as the sheet and the record filler hand it around without
// copying its text: a number, text, boolean or error.
#pragma once

#include <cstdint>
#include <string>

#include "value.h"

namespace vhost {

struct ScalarView {
    Kind kind = Kind::Empty;  // Number, Text, Boolean or Error
    double number = 0;
    bool boolean = false;
    int32_t error = 0;
    const std::u16string* text = nullptr;
    Value ToValue() const;
};

}  // namespace vhost
