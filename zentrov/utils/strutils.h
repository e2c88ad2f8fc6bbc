// Small text helpers.
#ifndef ZENTROV_UTILS_STRUTILS_H
#define ZENTROV_UTILS_STRUTILS_H

#include <string>

namespace zent {
namespace str {

// A copy of text with every occurrence of c replaced by replacement.
std::string replace(char c, const std::string& replacement, const std::string& text);

} // namespace str
} // namespace zent

#endif
