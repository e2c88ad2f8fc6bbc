// Comment skipping and line counting shared by the library's scanners: each passes its own raw
// character reader and line counter.

#include "core/parser/parser.h"

#include <climits>
#include <cstdio>

int Parser_skip_one_line_comment(ParserCharReader read_char) {
    for (int c = read_char(); c != -1 && c != '\n' && c != '\r'; c = read_char()) {
    }
    return 0;
}

void Parser_count_lines(ParserLines* lines, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        const bool line_end = c == '\r' || (c == '\n' && !lines->after_cr);
        if (line_end && *lines->line < INT_MAX) {
            ++*lines->line;
        }
        lines->after_cr = c == '\r';
    }
}

int Parser_skip_multiline_comment(ParserCharReader read_char) {
    // The opener's dashes were consumed by the scanner, so they never count towards the closer.
    int before_last = 0;
    int last = 0;
    for (;;) {
        int c = read_char();
        if (c == -1) {
            std::printf("\n Warning: There is no terminator for multiline comment!\n");
            return 0;
        }
        if (before_last == '-' && last == '-' && c == '/') {
            return 0;
        }
        before_last = last;
        last = c;
    }
}

std::string Parser_line_with_newline(const char* line) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text + "\n";
}
