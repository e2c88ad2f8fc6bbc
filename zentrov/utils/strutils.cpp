/*
 * Builds the copy in one left-to-right pass; inserted text is never rescanned, so a replacement
 * may itself contain the character.
 */
#include "zentrov/utils/strutils.h"

namespace zent {
namespace str {

std::string replace(char c, const std::string& replacement, const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (char x : text) {
        if (x == c) {
            result += replacement;
        } else {
            result += x;
        }
    }
    return result;
}

} // namespace str
} // namespace zent
