/* Grammar of identifier-list files: a sequence of identifiers. The entries wait on the stack
   and are taken into the list from the last to the first once the end of the input is reached,
   each put in front, so that the list ends in the order of the text. */

%require "3.6"
%define api.prefix {parser_idlist_}
%expect 0

%code top {
#include "core/parser/parse_stacks.h"

/* The stack grows as far as the input needs; a long file is no error. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 2147483647
#define YYMALLOC parser_stack_alloc
#define YYFREE parser_stack_free
}

%code requires {
#include "core/utils/handles.h"
}

%code {
#include "core/parser/parser_id_list.h"
#include "core/parser/parser_id_list_private.h"
}

%union {
    node_ptr node;
}

%token TOK_LB 258 TOK_RB 259
%token <node> TOK_ATOM 260 TOK_NUMBER 261
%token TOK_DOT 262

%type <node> id

%%

entries
  : %empty
  | id entries           { parser_id_list_add_id(parser_idlist_get_global_parser(), $1); }
  ;

id
  : TOK_ATOM
  | id TOK_DOT TOK_ATOM
      { $$ = parser_id_list_mk_dot(parser_idlist_get_global_parser(), $1, $3); }
  | id TOK_DOT TOK_NUMBER
      { $$ = parser_id_list_mk_dot(parser_idlist_get_global_parser(), $1, $3); }
  | id TOK_LB TOK_NUMBER TOK_RB
      { $$ = parser_id_list_mk_array(parser_idlist_get_global_parser(), $1, $3); }
  ;
