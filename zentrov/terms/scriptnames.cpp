/*
 * Puts a leading '|' before a script name that could pass for one of the term manager's own, and
 * takes it off again for printing. Both directions ask needs_mark, so 5 becomes |5 and comes back
 * as 5.
 */
#include "zentrov/terms/scriptnames.h"

namespace zent {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The forms of the term manager's own names: numerals (5, -5, 1/2, a
// bit-vector 255_8 and a floating-point pattern 0_8_23) and fresh variables
// ('3).
bool is_own_name_form(const std::string& text) {
    std::size_t i = 0;
    if (!text.empty() && (text[0] == '-' || text[0] == '\'')) {
        i = 1;
    }
    if (i == text.size() || !is_digit(text[i])) {
        return false;
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (is_digit(c)) {
            continue;
        }
        // A separator must have a digit after it: 1/2 passes, 1/ and 1__2 do not.
        if ((c != '/' && c != '_') || i + 1 == text.size() || !is_digit(text[i + 1])) {
            return false;
        }
    }
    return true;
}

bool needs_mark(const std::string& text) {
    return (!text.empty() && text[0] == '|') || is_own_name_form(text);
}

} // namespace

std::string script_symbol_name(const std::string& text) {
    return needs_mark(text) ? "|" + text : text;
}

std::string script_symbol_text(const std::string& name) {
    if (name.size() > 1 && name[0] == '|') {
        std::string text = name.substr(1);
        // |x keeps its bar, since x alone needs no mark.
        if (needs_mark(text)) {
            return text;
        }
    }
    return name;
}

} // namespace zent
