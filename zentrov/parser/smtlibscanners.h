// Entry points of the generated SMT-LIB scanners and grammars. A scanner
// reads the stream set as its extra value; a parse call reports what it
// reads to the reader given to it.
#ifndef ZENTROV_PARSER_SMTLIBSCANNERS_H
#define ZENTROV_PARSER_SMTLIBSCANNERS_H

#include <iosfwd>

namespace zent {
class SmtLib1Parser;
class SmtLib2AbstractParser;
} // namespace zent

// 0, or 1 with errno set (EINVAL for a null place, ENOMEM).
int zent_smtlib2_parser_lex_init(void** scanner);
void zent_smtlib2_parser_set_extra(std::istream* stream, void* scanner);
std::istream* zent_smtlib2_parser_get_extra(void* scanner);
int zent_smtlib2_parser_get_lineno(void* scanner);
int zent_smtlib2_parser_lex_destroy(void* scanner);
// Reads at most one command: 0 when one was reported; 1 when none was (the end
// of input, blanks and comments aside, or a syntax error that the reader's
// handle_error did not turn into an exception; a token outside a command is a
// syntax error); 2 when the parser's stacks could not grow. Exceptions of the
// callbacks and of the scanner pass through, after everything the call held
// is released.
int zent_smtlib2_parser_parse(void* scanner, zent::SmtLib2AbstractParser* parser);

int zent_smtlib1_parser_lex_init(void** scanner);
void zent_smtlib1_parser_set_extra(std::istream* stream, void* scanner);
std::istream* zent_smtlib1_parser_get_extra(void* scanner);
int zent_smtlib1_parser_get_lineno(void* scanner);
int zent_smtlib1_parser_lex_destroy(void* scanner);
// Reads one whole benchmark: 0 when it was accepted, 1 after a syntax error
// whose report returned, 2 when the parser's stacks could not grow.
int zent_smtlib1_parser_parse(void* scanner, zent::SmtLib1Parser* parser);

#endif
