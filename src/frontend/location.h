#ifndef TARNWICK_FRONTEND_LOCATION_H
#define TARNWICK_FRONTEND_LOCATION_H

#include <cstdint>
#include <iosfwd>
#include <string>

namespace tarnwick {

class ASTNode;

// A point of a source text. Lines and columns count from 1; a column counts bytes.
class position {
public:
    explicit position(const std::string* file = nullptr, std::uint32_t line_number = 1,
                      std::uint32_t column_number = 1)
        : filename(file), line(line_number), column(column_number) {}

    void initialize(const std::string* file = nullptr, std::uint32_t line_number = 1,
                    std::uint32_t column_number = 1) {
        filename = file;
        line = line_number;
        column = column_number;
    }
    // Moves down by `count` lines, back to the first column.
    void lines(std::uint32_t count = 1) {
        if (count != 0) {
            line += count;
            column = 1;
        }
    }
    void columns(std::uint32_t count = 1) { column += count; }

    const std::string* filename; // not owned
    std::uint32_t line;
    std::uint32_t column;
};

// The source range of a token or construct: from `begin` to `end`, where `end` is the position
// just after the last character.
class location {
public:
    explicit location(const std::string* file = nullptr, std::uint32_t line_number = 1,
                      std::uint32_t column_number = 1)
        : begin(file, line_number, column_number), end(file, line_number, column_number) {}
    location(const position& first, const position& last) : begin(first), end(last) {}

    void initialize(const std::string* file = nullptr, std::uint32_t line_number = 1,
                    std::uint32_t column_number = 1) {
        begin.initialize(file, line_number, column_number);
        end = begin;
    }
    // Starts the next range where this one ends.
    void step() { begin = end; }
    void columns(std::uint32_t count = 1) { end.columns(count); }
    void lines(std::uint32_t count = 1) { end.lines(count); }

    position begin;
    position end;
};

// "file:line.column"; the file part only when a file name is set.
std::ostream& operator<<(std::ostream& out, const position& where);
// The start, then "-line.column" when the range ends on a later line, or "-column" when it ends
// further right on the same line; the end column printed is the last character's.
std::ostream& operator<<(std::ostream& out, const location& range);

// Stamps a source range into a syntax-tree node.
void set_node_location(ASTNode* node, const location& range);
// Stamps the range from the start of `first` to the end of `last` into a node.
void set_node_location(ASTNode* node, const location& first, const location& last);

} // namespace tarnwick

#endif
