#pragma once

#include <string_view>

namespace Resources {

// Identifier of a message text in the catalogue. Code holds identifiers
// only; texts come from the catalogue at run time.
struct CMessageId {
    const char* Name = nullptr;

    constexpr std::string_view View() const {
        return Name ? std::string_view(Name) : std::string_view();
    }
    constexpr bool IsEmpty() const { return Name == nullptr || *Name == '\0'; }
    friend constexpr bool operator==(CMessageId a, CMessageId b) { return a.View() == b.View(); }
};

// The English text of an identifier, with %1 to %3 placeholders, or null
// when the catalogue has no such identifier.
const char* FindMessageText(std::string_view id);

} // namespace Resources
