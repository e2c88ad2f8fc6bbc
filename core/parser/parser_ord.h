#ifndef CORE_PARSER_PARSER_ORD_H
#define CORE_PARSER_PARSER_ORD_H

// The variable-ordering file reader: a text of variable names (qualified names, array elements
// and single bits) read into a list of shared name nodes, in the order of the text. A name given
// twice keeps its last place, with a warning for the earlier one. One text is read at a time.

#include "core/utils/handles.h"

#include <cstdio>

typedef struct ParserOrd_TAG* ParserOrd_ptr;

ParserOrd_ptr ParserOrd_create(BrannocEnv_ptr env);
void ParserOrd_destroy(ParserOrd_ptr self);

// Reads the whole stream (the library's input stream when null) and adds its names to the list.
// The caller opens and closes the stream. A syntax error, an illegal character or a parser stack
// beyond its bound is reported on the error stream; in batch mode the report ends through the
// error manager with status 1, otherwise nothing of that text reaches the list.
void ParserOrd_parse_from_file(ParserOrd_ptr self, FILE* file);
void ParserOrd_parse_from_string(ParserOrd_ptr self, const char* text);
// The parser's own list, valid until it is destroyed or reset.
NodeList_ptr ParserOrd_get_vars_list(const ParserOrd_ptr self);
// Replaces the list by a new empty one.
void ParserOrd_reset(ParserOrd_ptr self);

// For the grammar's actions: the parser being filled, and the names it adds.
void parser_ord_set_global_parser(ParserOrd_ptr parser);
ParserOrd_ptr parser_ord_get_global_parser(void);
void parser_ord_reset_global_parser(void);
// Puts the name in front of the list, or warns when the list holds it already.
void parser_ord_add_var(ParserOrd_ptr self, node_ptr name);
node_ptr parser_ord_mk_atom(ParserOrd_ptr self, const char* name);
node_ptr parser_ord_mk_num(ParserOrd_ptr self, int value);
node_ptr parser_ord_mk_dot(ParserOrd_ptr self, node_ptr context, node_ptr name);
node_ptr parser_ord_mk_array(ParserOrd_ptr self, node_ptr array, node_ptr index);
node_ptr parser_ord_mk_bit(ParserOrd_ptr self, node_ptr variable, int bit);
// Reports an error of the running parse at the current token.
void parser_ord_error(const char* message);

#endif
