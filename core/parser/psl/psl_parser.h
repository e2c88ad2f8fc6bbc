#ifndef CORE_PARSER_PSL_PSL_PARSER_H
#define CORE_PARSER_PSL_PSL_PARSER_H

// The PSL scanner and grammar: their process-wide state and operations. One PSL parse runs at a
// time; the readers of the parser package (parser.h) set the environment and the input first.
// The tree of the last property accepted is psl_parsed_tree, its name psl_property_name.

#include "core/utils/handles.h"

#include <cstddef>
#include <cstdio>
#include <string>

// Grammar: 0 when a property was accepted, 1 after a syntax error or an unexpected end of the
// input, 2 when the parse stack would exceed 10000 entries.
int psl_yyparse(void);
extern int psl_yychar;
extern int psl_yynerrs;
// "PSL parse error line N: " (N = psl_yylineno + brannoc_yylineno - 1), the formatted message
// and a newline on the library's error stream.
void psl_yyerror(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "PSL parse error line N: \n"; returns 1.
int psl_error(void);

// Scanner.
#ifndef YY_TYPEDEF_YY_BUFFER_STATE
#define YY_TYPEDEF_YY_BUFFER_STATE
typedef struct yy_buffer_state* YY_BUFFER_STATE;
#endif

int psl_yylex(void);
extern int psl_yylineno;
extern char* psl_yytext;
extern int psl_yyleng;
extern FILE* psl_yyin;
extern FILE* psl_yyout;
extern int psl_yy_flex_debug;

YY_BUFFER_STATE psl_yy_create_buffer(FILE* file, int size);
void psl_yy_delete_buffer(YY_BUFFER_STATE buffer);
void psl_yy_flush_buffer(YY_BUFFER_STATE buffer);
void psl_yy_switch_to_buffer(YY_BUFFER_STATE buffer);
void psl_yypush_buffer_state(YY_BUFFER_STATE buffer);
void psl_yypop_buffer_state(void);
void psl_yyrestart(FILE* file);
// The array's last two bytes must be NUL; null otherwise.
YY_BUFFER_STATE psl_yy_scan_buffer(char* base, size_t size);
YY_BUFFER_STATE psl_yy_scan_bytes(const char* bytes, int length);
YY_BUFFER_STATE psl_yy_scan_string(const char* text);
// Frees every buffer and resets the scanner, the line counter back to 1.
int psl_yylex_destroy(void);
int psl_yyget_lineno(void);
void psl_yyset_lineno(int line);
FILE* psl_yyget_in(void);
void psl_yyset_in(FILE* file);
FILE* psl_yyget_out(void);
void psl_yyset_out(FILE* file);
int psl_yyget_leng(void);
char* psl_yyget_text(void);
int psl_yyget_debug(void);
void psl_yyset_debug(int flag);

// Called as a parse starts: the end of the input is token 258 until the parser has had it; a
// parser that asks again (after discarding it in error recovery) gets 0 and stops.
void psl_scanner_start_parse(void);
// The bytes of the current buffer that the scanner has not read yet.
std::string psl_scanner_unread(void);
// True when the current buffer reads a stream (not a text in memory).
bool psl_scanner_reads_stream(void);

#endif
