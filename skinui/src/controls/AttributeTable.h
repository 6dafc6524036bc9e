#pragma once
// A control class's markup attributes in one table: name → setter.
#include <span>
#include <string_view>

namespace SkinUI {

template <typename Control>
struct AttributeEntry {
    std::wstring_view name;
    void (*apply)(Control& control, std::wstring_view value);
};

// Applies the attribute when the table names it; false otherwise.
template <typename Control>
bool ApplyFromTable(std::span<const AttributeEntry<Control>> table, Control& control,
                    std::wstring_view name, std::wstring_view value) {
    for (const auto& entry : table) {
        if (entry.name == name) {
            entry.apply(control, value);
            return true;
        }
    }
    return false;
}

}  // namespace SkinUI
