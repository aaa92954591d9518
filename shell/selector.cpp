/*
 * Moves a cursor round an owned list of items: Next and Prev skip disabled entries and wrap at the
 * ends, and CurrentValue reads the entry it rests on.
 */
#include "shell/selector.h"

#include <algorithm>

tselectorelement& tselector::Add(const std::string& caption, bool enabled, std::int32_t value) {
    auto element = std::make_unique<tselectorelement>();
    element->Value = value;
    element->Caption = caption;
    element->Enabled = enabled ? 1 : 0;
    Items.push_back(std::move(element));
    return *Items.back();
}

namespace {

bool AnyEnabled(const std::vector<std::unique_ptr<tselectorelement>>& items) {
    return std::any_of(items.begin(), items.end(), [](const auto& e) { return e->Enabled != 0; });
}

} // namespace

void tselector::Next() {
    // Without this test the loop below would never end on an empty or fully disabled list.
    if (!AnyEnabled(Items)) return;
    do {
        ++Cursor;
        if (Cursor >= Count()) Cursor = 0;
    } while (!Items[static_cast<std::size_t>(Cursor)]->Enabled);
}

void tselector::Prev() {
    if (!AnyEnabled(Items)) return;
    do {
        --Cursor;
        // Stepping back from the initial -1 gives -2, which lands on the last item.
        if (Cursor < 0 || Cursor >= Count()) Cursor = Count() - 1;
    } while (!Items[static_cast<std::size_t>(Cursor)]->Enabled);
}

std::int32_t tselector::CurrentValue() const {
    if (Cursor < 0 || Cursor >= Count()) return 0;
    return Items[static_cast<std::size_t>(Cursor)]->Value;
}
