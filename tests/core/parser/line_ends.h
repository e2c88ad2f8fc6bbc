#ifndef TESTS_CORE_PARSER_LINE_ENDS_H
#define TESTS_CORE_PARSER_LINE_ENDS_H

// A text written with LF line ends, rewritten with the line ends of each style the library's
// readers take: LF, CR, CRLF, and the three in turn within one text.

#include <string>
#include <vector>

namespace line_ends {

struct Style {
    const char* name;
    std::vector<std::string> ends; // used in turn
};

inline const std::vector<Style>& styles() {
    static const std::vector<Style> all = {
        {"LF", {"\n"}},
        {"CR", {"\r"}},
        {"CRLF", {"\r\n"}},
        // Never a CR line end right before an LF one, which would make them one CRLF.
        {"mixed", {"\r", "\r\n", "\n"}},
    };
    return all;
}

inline std::string written(const std::string& text, const Style& style) {
    std::string out;
    size_t next = 0;
    for (char c : text) {
        if (c == '\n') {
            out += style.ends[next++ % style.ends.size()];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace line_ends

#endif
