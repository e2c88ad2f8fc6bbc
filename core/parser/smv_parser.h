#ifndef CORE_PARSER_SMV_PARSER_H
#define CORE_PARSER_SMV_PARSER_H

// The SMV scanner and grammar: their process-wide state and the operations the parser package's
// readers call. One parse runs at a time; the readers of parser.h set the environment, the mode
// and the input before each parse. The token codes are private to the scanner and the grammar.

#include "core/utils/handles.h"

#include <cstddef>
#include <cstdio>

// Parse modes (parse_mode_flag).
enum SmvParseMode {
    SMV_PARSE_MODEL = 0,
    SMV_PARSE_COMMAND = 1,
    SMV_PARSE_EXPRESSION = 2,
};

// Expression kinds of isCorrectExp.
enum SmvExpressionKind {
    SMV_EXPR_SIMPLE = 0,
    SMV_EXPR_NEXT = 1,
    SMV_EXPR_LTL = 2,
    SMV_EXPR_CTL = 3,
};

extern int parse_mode_flag;
extern node_ptr parsed_tree;
extern BrannocEnv_ptr __brannoc_parser_env__;

// Grammar.
int brannoc_yyparse(void);
void brannoc_yyerror(const char* message);
void brannoc_yyerror_lined(const char* message, int line);
extern int brannoc_yychar;
extern int brannoc_yynerrs;
// True when the expression uses only operators allowed in the kind; reports the first
// offending operator otherwise.
bool isCorrectExp(node_ptr expression, int kind);
// PRED(EQDEF(name, expression), number); a missing name is the expression's printed text as a
// top-level name, a missing number is 0.
node_ptr brannoc_make_pred(node_ptr expression, node_ptr name, node_ptr number, int line);

// Scanner.
#ifndef YY_TYPEDEF_YY_BUFFER_STATE
#define YY_TYPEDEF_YY_BUFFER_STATE
typedef struct yy_buffer_state* YY_BUFFER_STATE;
#endif

int brannoc_yylex(void);
extern int brannoc_yylineno;
extern char* brannoc_yytext;
extern int brannoc_yyleng;
extern FILE* brannoc_yyin;
extern FILE* brannoc_yyout;
extern int brannoc_yy_flex_debug;

YY_BUFFER_STATE brannoc_yy_create_buffer(FILE* file, int size);
void brannoc_yy_delete_buffer(YY_BUFFER_STATE buffer);
void brannoc_yy_flush_buffer(YY_BUFFER_STATE buffer);
void brannoc_yy_switch_to_buffer(YY_BUFFER_STATE buffer);
void brannoc_yypush_buffer_state(YY_BUFFER_STATE buffer);
void brannoc_yypop_buffer_state(void);
void brannoc_yyrestart(FILE* file);
// The array's last two bytes must be NUL; null otherwise.
YY_BUFFER_STATE brannoc_yy_scan_buffer(char* base, size_t size);
YY_BUFFER_STATE brannoc_yy_scan_bytes(const char* bytes, int length);
YY_BUFFER_STATE brannoc_yy_scan_string(const char* text);
int brannoc_yylex_destroy(void);
int brannoc_yyget_lineno(void);
void brannoc_yyset_lineno(int line);
FILE* brannoc_yyget_in(void);
void brannoc_yyset_in(FILE* file);
FILE* brannoc_yyget_out(void);
void brannoc_yyset_out(FILE* file);
int brannoc_yyget_leng(void);
char* brannoc_yyget_text(void);
int brannoc_yyget_debug(void);
void brannoc_yyset_debug(int flag);

// The current input buffer, or null.
YY_BUFFER_STATE smv_scanner_current_buffer(void);

#endif
