// A list of menu items with a cursor that only rests on enabled items.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class tselectorelement {
public:
    std::int32_t Value = 0;
    std::string Caption;
    std::uint8_t Enabled = 0;
};

class tselector {
public:
    tselector() = default;

    // Appends an item; the selector owns it.
    tselectorelement& Add(const std::string& caption, bool enabled, std::int32_t value);
    // The cursor steps forward (backward) with wrap-around until it rests on an enabled item. With
    // no enabled item the cursor stays where it is.
    void Next();
    void Prev();
    // The Value of the item at the cursor; 0 while the cursor is on no item.
    std::int32_t CurrentValue() const;
    std::int32_t Count() const { return static_cast<std::int32_t>(Items.size()); }

    std::vector<std::unique_ptr<tselectorelement>> Items;
    std::int32_t Cursor = -1;
};
