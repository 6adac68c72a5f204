// SPDX-License-Identifier: MIT
#include "core/json_nesting.h"

namespace zonedesk::core {

bool jsonNestingWithin(std::string_view text, std::size_t maxDepth)
{
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return false;
            break;
        case ']':
        case '}':
            // A close without an open is the parser's to refuse; it must not hide a later open.
            if (depth > 0)
                --depth;
            break;
        default: break;
        }
    }
    return true;
}

} // namespace zonedesk::core
