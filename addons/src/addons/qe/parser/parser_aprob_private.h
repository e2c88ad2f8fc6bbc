#ifndef ADDONS_SRC_ADDONS_QE_PARSER_PARSER_APROB_PRIVATE_H
#define ADDONS_SRC_ADDONS_QE_PARSER_PARSER_APROB_PRIVATE_H

// What the abstraction-problem scanner, grammar and parse procedures share.

#include "core/utils/handles.h"

#include <cstdio>

// The environment of the parse under way.
extern BrannocEnv_ptr __aprob_parser_env__;
extern FILE* parser_aprob_in;
extern char* parser_aprob_text;

// The caller's result slot.
void parser_aprob_set_global_parser(node_ptr* slot);
void parser_aprob_set_global_parser_result(node_ptr problem);
node_ptr* parser_aprob_get_global_parser(void);
void parser_aprob_reset_global_parser(void);

int parser_aprob_lex(void);
int parser_aprob_parse(void);
void parser_aprob_error(const char* message);
void yyerror_lined(const char* message, int line);

// PRED (EQDEF (name, formula), NUMBER 0) at the line; a null name is the printed formula.
node_ptr brannoc_make_pred(node_ptr formula, node_ptr name, int line);

// Scanner buffers: over a stream (16384 bytes) or a text; the current one is deleted at the end.
void parser_aprob_scan_stream(FILE* stream);
void parser_aprob_scan_text(const char* text);
void parser_aprob_end_scan(void);

#endif
