// Helpers shared by the generated SMT-LIB scanners and grammars: ownership
// of token texts and lists, and the hand-over of exceptions across the
// parser's C code.
#ifndef ZENTROV_PARSER_GRAMMARSUPPORT_H
#define ZENTROV_PARSER_GRAMMARSUPPORT_H

#include "zentrov/utils/qnumber.h"

#include <cstddef>
#include <cstdlib>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace zent {
namespace grammar {

struct FreeText {
    void operator()(char* text) const { std::free(text); }
};
// A token text, a malloc block.
using Text = std::unique_ptr<char, FreeText>;

struct FreeTextList {
    void operator()(std::vector<char*>* list) const {
        for (char* text : *list) {
            std::free(text);
        }
        delete list;
    }
};
using TextList = std::unique_ptr<std::vector<char*>, FreeTextList>;

template <class T> using Owned = std::unique_ptr<T>;

// A malloc copy of n characters and a NUL; throws std::bad_alloc.
char* copy_text(const char* text, std::size_t n);
char* copy_text(const std::string& text);

// Thrown by an action when the reader's error report returned: the call
// is abandoned without an exception of its own.
struct Abandon {};

// The value of a numeral no greater than limit, or false.
bool narrow_numeral(const char* text, long limit, long* value);

// The name of a symbol as the scanner delivers it: without its bars when it is quoted.
std::string symbol_name(const std::string& text);

} // namespace grammar

namespace scanner {

// A refill of the SMT-LIB 2 scanner: characters taken one at a time, no
// more than max_size, stopping after the first ')'.
int read_to_parenthesis(std::istream* in, char* buffer, int max_size);
// A refill of the SMT-LIB 1.2 scanner: one read of no more than max_size
// characters; 0 at the end or after a failure.
int read_block(std::istream* in, char* buffer, int max_size);
// A fatal error of a scanner: std::bad_alloc when memory ran out, else
// zent::Exception with the message. The scanner's own report, which would
// end the process, is never called.
[[noreturn]] void fail(const char* message, void (*report)(const char*, void*));

} // namespace scanner
} // namespace zent

#endif
