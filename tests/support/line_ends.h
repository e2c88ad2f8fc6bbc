#ifndef TESTS_SUPPORT_LINE_ENDS_H
#define TESTS_SUPPORT_LINE_ENDS_H

// A text written with LF line ends, rewritten with other line ends, for the readers that take
// CR, LF and CRLF alike.

#include <string>
#include <vector>

namespace test_support {

struct LineEnds {
    const char* name;
    // The line ends in turn, one per LF of the text; no CR is followed by an LF of the next end,
    // which would make one CRLF of two line ends.
    std::vector<std::string> ends;
};

inline const std::vector<LineEnds>& line_end_forms() {
    static const std::vector<LineEnds> forms = {
        {"LF", {"\n"}},
        {"CR", {"\r"}},
        {"CRLF", {"\r\n"}},
        {"mixed", {"\n", "\r", "\r\n"}},
    };
    return forms;
}

inline std::string with_line_ends(const std::string& text, const LineEnds& form) {
    std::string out;
    std::size_t next = 0;
    for (char c : text) {
        if (c == '\n') {
            out += form.ends[next++ % form.ends.size()];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace test_support

#endif
