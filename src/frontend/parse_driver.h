#ifndef TARNWICK_FRONTEND_PARSE_DRIVER_H
#define TARNWICK_FRONTEND_PARSE_DRIVER_H

#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>

#include "src/frontend/ast_translation_unit.h"
#include "src/frontend/location.h"

namespace tarnwick {

class Scanner;

// Receives the syntax tree of a parse. It starts with an empty unit (no package name, no
// definitions, no target), which a successful parse of a non-empty model replaces; the caller
// takes the unit out by moving `unit` away.
class ParseContext {
public:
    ParseContext();

    std::unique_ptr<ASTTranslationUnit> unit;
};

// Parses BIP text from a stream, a string or a file into its parse context, and reports the
// first syntax error of a text on standard error as "file:line.column: message".
class Driver {
public:
    explicit Driver(ParseContext& context);

    // True when the whole text was accepted; `name` is the file name of every location.
    bool parse_stream(std::istream& in, const std::string& name);
    bool parse_string(const std::string& input, const std::string& name);
    // False, without a message, for a file that cannot be opened or is a directory.
    bool parse_file(const std::string& file_name);

    void error(const location& where, const std::string& message);
    void error(const std::string& message);

    // The scanner of the parse in progress; none between parses.
    Scanner* scanner = nullptr;
    ParseContext& context;
    std::string stream_name;
    bool trace_scanning = false;
    bool trace_parsing = false;

    // Parser bookkeeping: how deeply the expressions and statements built so far in the parse
    // in progress nest; unrecorded nodes count 1. Empty between parses.
    std::unordered_map<const ASTNode*, std::uint32_t> nesting;
};

} // namespace tarnwick

#endif
