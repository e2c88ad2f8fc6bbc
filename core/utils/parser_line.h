#ifndef CORE_UTILS_PARSER_LINE_H
#define CORE_UTILS_PARSER_LINE_H

// The scanner's current line, which the node manager stamps on new nodes and the error reports
// print, set for the life of a scope and restored on every way out of it.

#include "core/utils/entry_points.h"

class ParserLineScope {
public:
    explicit ParserLineScope(int line) : saved_(EntryPoints_get_yylineno()) {
        EntryPoints_set_yylineno(line);
    }
    ~ParserLineScope() { EntryPoints_set_yylineno(saved_); }
    ParserLineScope(const ParserLineScope&) = delete;
    ParserLineScope& operator=(const ParserLineScope&) = delete;

    int saved() const { return saved_; }

private:
    int saved_;
};

#endif
