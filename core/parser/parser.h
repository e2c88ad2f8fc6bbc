#ifndef CORE_PARSER_PARSER_H
#define CORE_PARSER_PARSER_H

// The parser package: the library's door to its model grammar. Readers open a model file (through
// the preprocessors of option "pp_list"), a command or expression file, or a string framed with a
// start keyword, run the SMV grammar of smv_parser.h in the matching mode and hand back the tree.
// The syntax errors of the last parse are kept as a list of SYNTAX_ERROR records.
//
// The grammar's state is process-wide: one parse runs at a time. Every reader removes the input it
// installed and restores option "input_file" on every way out, including a library error raised
// during the parse.

#include "core/parser/parser_pkg.h"
#include "core/utils/handles.h"

#include <cstdio>
#include <string>

#define OPT_PARSER_IS_LAX "parser_is_lax"

// State shared with the PSL grammar: the environment of its actions, its input stream, the last
// property read and its name.
extern BrannocEnv_ptr __psl_parser_env__;
extern FILE* psl_yyin;
extern node_ptr psl_parsed_tree;
extern node_ptr psl_property_name;

// Reads a model file, or the standard input without a name, in model mode; 0 when the grammar
// accepted it (the module list is in parsed_tree), 1 otherwise. A library error raised during the
// parse closes the input and is reported as "Parser error".
int Parser_ReadSMVFromFile(BrannocEnv_ptr env, const char* filename);
// Reads the model named by the name (stored into option "input_file") or by option "input_file",
// prints the syntax errors and records that a model was read; returns 0. A rejected model ends
// through the error manager with status 1.
int Parser_read_model(BrannocEnv_ptr env, const char* filename);

// Parses, in command mode, the head text, the words from the second on (each followed by a
// blank) and the tail text. 0 and the tree in *result when accepted, 1 otherwise.
int Parser_ReadCmdFromString(BrannocEnv_ptr env, int argc, const char** argv, const char* head,
                             const char* tail, node_ptr* result);
// "SIMPWFF text ;": SIMPWFF(CONTEXT(null, expression)).
int Parser_ReadSimpExprFromString(BrannocEnv_ptr env, const char* text, node_ptr* result);
// "NEXTWFF text ;": NEXTWFF(CONTEXT(null, expression)).
int Parser_ReadNextExprFromString(BrannocEnv_ptr env, const char* text, node_ptr* result);
// "ITYPE text ;": ITYPE(type).
int Parser_ReadTypeFromString(BrannocEnv_ptr env, const char* text, node_ptr* result);
// "COMPID text ;": COMPID(name).
int Parser_ReadIdentifierExprFromString(BrannocEnv_ptr env, const char* text, node_ptr* result);

// A whole file (standard input without a name) in command mode; the grammar's result.
int Parser_ReadCmdFromFile(BrannocEnv_ptr env, const char* filename, node_ptr* result);
int Parser_ReadNextExprFromFile(BrannocEnv_ptr env, const char* filename, node_ptr* result);
// A whole file in expression mode; the grammar's result, the tree in parsed_tree.
int Parser_ReadLtlExprFromFile(BrannocEnv_ptr env, const char* filename);

// Makes the file (standard input without a name) the input of the scanners; a file that cannot
// be opened is a parse-time error.
void Parser_OpenInput(BrannocEnv_ptr env, const char* filename);
void Parser_CloseInput(void);

// The errors of the last parse in order of occurrence, or null.
node_ptr Parser_get_syntax_errors_list(BrannocEnv_ptr env);
// Stores the record's fields into the places that are given.
void Parser_get_syntax_error(node_ptr error, const char** filename, int* lineno, const char** token,
                             const char** message);
void Parser_print_syntax_error(node_ptr error, FILE* file);
void parser_add_syntax_error(BrannocEnv_ptr env, const char* filename, int lineno,
                             const char* token, const char* message);
void parser_free_parsed_syntax_errors(BrannocEnv_ptr env);

// PSL properties. From words: every word that is not null, each followed by a blank, then ";";
// 0 and the tree in *result when accepted, 1 otherwise. From a file: the property must be the
// file's whole text; 0 and the tree in *result when accepted, non-zero otherwise (the place is
// left alone).
int Parser_read_psl_from_string(BrannocEnv_ptr env, int argc, const char** argv, node_ptr* result);
int Parser_read_psl_from_file(BrannocEnv_ptr env, const char* filename, node_ptr* result);
// The hand-over of a model file's stream between the model and the PSL scanner.
void Parser_switch_to_psl(void);
void Parser_switch_to_smv(void);

// A character reader: the next byte of a scanner's input, or -1 at its end.
typedef int (*ParserCharReader)(void);
// Drops characters up to and including "--/"; warns on the output when the input ends first.
int Parser_skip_multiline_comment(ParserCharReader read_char);
// Drops characters up to and including the next line end's first byte (LF or CR); the LF of a
// CRLF is left to the scanner, whose line count takes the pair as one line end.
int Parser_skip_one_line_comment(ParserCharReader read_char);

// The line count of a scanner: LF, CR and CRLF each end one line, also when the CR and the LF of
// a CRLF are read apart. The line stops at its largest value rather than overflow.
typedef struct ParserLines_TAG {
    int* line;
    bool after_cr;
} ParserLines;
// Counts the line ends in the bytes read next.
void Parser_count_lines(ParserLines* lines, const char* text, size_t length);
// The same for one byte, cheap for the bytes that change nothing.
inline void Parser_count_line_byte(ParserLines* lines, char c) {
    if (c == '\n' || c == '\r' || lines->after_cr) {
        Parser_count_lines(lines, &c, 1);
    }
}
// A line's text with its line end (CR, LF or CRLF) written as one LF, as error messages show it.
std::string Parser_line_with_newline(const char* line);

#endif
