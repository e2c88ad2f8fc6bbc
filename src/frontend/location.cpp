/*
 * Prints source positions and ranges for messages and copies ranges into syntax-tree nodes.
 */
#include "src/frontend/location.h"

#include <ostream>

#include "src/frontend/ast_node.h"

namespace tarnwick {

std::ostream& operator<<(std::ostream& out, const position& where) {
    if (where.filename != nullptr) {
        out << *where.filename << ':';
    }
    return out << where.line << '.' << where.column;
}

std::ostream& operator<<(std::ostream& out, const location& range) {
    // `end` lies one past the last character: 3.5 to 3.9 prints "3.5-8", and the one-character
    // range 3.5 to 3.6 just "3.5". The test for 0 keeps the unsigned subtraction from wrapping.
    const std::uint32_t end_column = range.end.column > 0 ? range.end.column - 1 : 0;
    out << range.begin;
    if (range.begin.line < range.end.line) {
        out << '-' << range.end.line << '.' << end_column;
    } else if (range.begin.column < end_column) {
        out << '-' << end_column;
    }
    return out;
}

void set_node_location(ASTNode* node, const location& range) {
    set_node_location(node, range, range);
}

void set_node_location(ASTNode* node, const location& first, const location& last) {
    const std::string* file = first.begin.filename;
    // The file name comes from `first` alone; a null one becomes an empty string.
    node->set_location(file != nullptr ? *file : std::string(), first.begin.line,
                       first.begin.column, last.end.line, last.end.column);
}

} // namespace tarnwick
