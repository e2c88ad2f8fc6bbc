// Comment skipping shared by the library's scanners: each passes its own raw character reader.

#include "core/parser/parser.h"

#include <cstdio>

int Parser_skip_one_line_comment(ParserCharReader read_char) {
    for (int c = read_char(); c != -1 && c != '\n'; c = read_char()) {
    }
    return 0;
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
