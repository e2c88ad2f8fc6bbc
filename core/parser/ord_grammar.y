/* Grammar of variable-ordering files: a sequence of names. The entries wait on the stack and
   are taken into the list from the last to the first once the end of the input is reached, each
   put in front, so that the list ends in the order of the text. */

%require "3.6"
%define api.prefix {parser_ord_}
/* Every reduction waits for a lookahead that can follow it, so that an error is found before any
   entry of the text is taken into the list. */
%define lr.default-reduction accepting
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
#include "core/parser/parser_ord.h"
#include "core/parser/parser_ord_private.h"

#include "core/node/node.h"

/* True while the first identifier of an entry is awaited. */
static bool _is_main_var = true;
}

%union {
    node_ptr node;
}

%token TOK_LB 258 TOK_RB 259
%token <node> TOK_ATOM 260 TOK_NUMBER 261
%token TOK_DOT 262 TOK_MINUS 263

%type <node> entry name

%%

entries
  : %empty
  | entry entries                  { parser_ord_add_var(parser_ord_get_global_parser(), $1); }
  ;

entry
  : entry_start name               { $$ = $2; }
  ;

entry_start
  : %empty                         { _is_main_var = true; }
  ;

name
  : TOK_ATOM
      {
          if (_is_main_var) {
              $$ = parser_ord_mk_dot(parser_ord_get_global_parser(), nullptr, $1);
              _is_main_var = false;
          } else {
              $$ = $1;
          }
      }
  | name TOK_DOT TOK_ATOM
      { $$ = parser_ord_mk_dot(parser_ord_get_global_parser(), $1, $3); }
  | name TOK_DOT TOK_NUMBER
      { $$ = parser_ord_mk_bit(parser_ord_get_global_parser(), $1, node_get_int($3)); }
  | name TOK_LB TOK_NUMBER TOK_RB
      { $$ = parser_ord_mk_array(parser_ord_get_global_parser(), $1, $3); }
  | name TOK_LB TOK_MINUS TOK_NUMBER TOK_RB
      {
          ParserOrd_ptr parser = parser_ord_get_global_parser();
          node_ptr index = parser_ord_mk_num(parser, -node_get_int($4));
          $$ = parser_ord_mk_array(parser, $1, index);
      }
  ;
