#ifndef CORE_PARSER_PARSER_ID_LIST_H
#define CORE_PARSER_PARSER_ID_LIST_H

// The identifier-list file reader: a text of identifiers (qualified names, numbered components
// and array elements) read into a list of shared name nodes, in the order of the text. An
// identifier given twice keeps its last place, with a warning for the earlier one. One text is
// read at a time.

#include "core/utils/handles.h"

#include <cstdio>

ParserIdList_ptr ParserIdList_create(BrannocEnv_ptr env);
void ParserIdList_destroy(ParserIdList_ptr self);

// Reads the whole stream (the library's input stream when null) and adds its identifiers to the
// list. The caller opens and closes the stream. An error of the text is reported on the error
// stream and ends through the error manager with status 1.
void ParserIdList_parse_from_file(ParserIdList_ptr self, FILE* file);
void ParserIdList_parse_from_string(ParserIdList_ptr self, const char* text);
// The parser's own list, valid until it is destroyed or reset.
NodeList_ptr ParserIdList_get_id_list(ParserIdList_ptr self);
// Replaces the list by a new empty one.
void ParserIdList_reset(ParserIdList_ptr self);

// Fills the parser package's entry points of the reader.
void parser_id_list_register_entry_points(void);

// For the grammar's actions: the parser being filled, and the identifiers it adds.
void parser_idlist_set_global_parser(ParserIdList_ptr parser);
ParserIdList_ptr parser_idlist_get_global_parser(void);
void parser_idlist_reset_global_parser(void);
// Puts the identifier in front of the list, or warns when the list holds it already.
void parser_id_list_add_id(ParserIdList_ptr self, node_ptr id);
node_ptr parser_id_list_mk_atom(ParserIdList_ptr self, const char* name);
node_ptr parser_id_list_mk_num(ParserIdList_ptr self, int value);
node_ptr parser_id_list_mk_dot(ParserIdList_ptr self, node_ptr prefix, node_ptr component);
node_ptr parser_id_list_mk_array(ParserIdList_ptr self, node_ptr array, node_ptr index);
node_ptr parser_id_list_mk_bit(ParserIdList_ptr self, node_ptr variable, int bit);
// Reports an error of the running parse at the current token and ends through the error
// manager with status 1.
[[noreturn]] void parser_idlist_error(const char* message);

#endif
