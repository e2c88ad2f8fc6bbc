/* Grammar of abstraction-problem texts (LALR(1)): variable sections, predicates, mirrors and the
   formula after "ABSTRACT". Trees are built from the parse's environment; lists are CONS chains,
   the newest element first. */

%require "3.0"
%define api.prefix {parser_aprob_}
%expect 0

%code top {
#include "core/parser/parse_stacks.h"

/* Grown stacks are taken from the reader's pool, so that a parse left by a library error
   releases them. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
#define YYMALLOC parser_stack_alloc
#define YYFREE parser_stack_free
}

%code requires {
#include "core/utils/handles.h"
}

%code {
#include "addons/src/addons/qe/parser/parser_aprob.h"
#include "addons/src/addons/qe/parser/parser_aprob_private.h"

#include "addons/src/addons/qe/qe_utils.h"
#include "core/cinit/brannoc_env.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/utils/error_mgr.h"

static NodeMgr_ptr aprob_nodes(void) {
    return (NodeMgr_ptr)BrannocEnv_get_value(__aprob_parser_env__, ENV_NODE_MGR);
}

static node_ptr new_node(int type, node_ptr left, node_ptr right) {
    return NodeMgr_new_node(aprob_nodes(), type, left, right);
}

static node_ptr new_lined_node(int type, node_ptr left, node_ptr right, int line) {
    return NodeMgr_new_lined_node(aprob_nodes(), type, left, right, line);
}

static node_ptr cons(node_ptr element, node_ptr rest) {
    return NodeMgr_cons(aprob_nodes(), element, rest);
}

/* The left operand of "." and "[": a name. */
static bool is_name_prefix(node_ptr node) {
    int type = node_get_type(node);
    return type == ARRAY || type == SELF || type == ATOM || type == DOT;
}

static node_ptr negated(node_ptr number) {
    return new_node(NUMBER, NODE_FROM_INT(-node_get_int(number)), nullptr);
}

static node_ptr case_end(void) {
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(__aprob_parser_env__, ENV_ERROR_MANAGER);
    return ErrorMgr_failure_make(errors, "case conditions are not exhaustive",
                                 FAILURE_CASE_NOT_EXHAUSTIVE, parser_aprob_lineno);
}
}

%union {
    node_ptr node;
    int lineno;
}

%token <lineno> TOK_ABSTRACT TOK_VAR TOK_PRED TOK_MIRROR TOK_ARRAY TOK_BOOL TOK_OF TOK_BOOLEAN
%token <lineno> TOK_INTEGER TOK_REAL TOK_WORD1 TOK_WORD TOK_SIGNED TOK_UNSIGNED TOK_EXTEND
%token <lineno> TOK_EXISTS TOK_CASE TOK_ESAC TOK_MOD TOK_NEXT TOK_SELF TOK_UNION TOK_SETIN
%token <lineno> TOK_XOR TOK_XNOR TOK_WAREAD TOK_WAWRITE TOK_FLOOR
%token <lineno> TOK_LP TOK_RP TOK_LB TOK_RB TOK_LCB TOK_RCB TOK_EQDEF TOK_PLUS TOK_MINUS
%token <lineno> TOK_TIMES TOK_DIVIDE TOK_LSHIFT TOK_RSHIFT TOK_LROTATE TOK_RROTATE TOK_EQUAL
%token <lineno> TOK_NOTEQUAL TOK_LE TOK_GE TOK_LT TOK_GT TOK_TWODOTS TOK_DOT TOK_IMPLIES TOK_IFF
%token <lineno> TOK_OR TOK_AND TOK_NOT TOK_COMMA TOK_COLON TOK_SEMI TOK_CONCATENATION
%token <node> TOK_ATOM TOK_NUMBER TOK_NUMBER_WORD TOK_NUMBER_REAL TOK_NUMBER_FRAC
%token <node> TOK_NUMBER_EXP TOK_FALSEEXP TOK_TRUEEXP

%type <node> var_sections var_section var_decls var_decl pred_decls pred_decl mirror_decls
%type <node> type enum_values enum_value enum_path var_id pred_name integer_value range
%type <node> constant primary postfix case_items case_item concat product sum shift set set_items
%type <node> union_expr in_expr comparison quantified conjunction disjunction equivalence
%type <node> formula qvars qvar

%start problem

%%

problem
  : var_sections pred_decls mirror_decls TOK_ABSTRACT formula TOK_SEMI
      {
          parser_aprob_set_global_parser_result(
              aprob_make_abstraction_problem(aprob_nodes(), $1, $2, $3, $5));
      }
  ;

var_sections
  : %empty                         { $$ = nullptr; }
  | var_sections var_section       { $$ = cons($2, $1); }
  ;

var_section
  : TOK_VAR                        { $$ = new_lined_node(VAR, nullptr, nullptr, $1); }
  | TOK_VAR var_decls              { $$ = new_lined_node(VAR, $2, nullptr, $1); }
  ;

var_decls
  : var_decl                       { $$ = cons($1, nullptr); }
  | var_decls var_decl             { $$ = cons($2, $1); }
  ;

var_decl
  : var_id TOK_COLON type TOK_SEMI { $$ = new_lined_node(COLON, $1, $3, $2); }
  ;

pred_decls
  : %empty                         { $$ = nullptr; }
  | pred_decls pred_decl           { $$ = cons($2, $1); }
  ;

pred_decl
  : TOK_PRED formula TOK_SEMI      { $$ = brannoc_make_pred($2, nullptr, $1); }
  | TOK_PRED TOK_LT pred_name TOK_GT TOK_EQDEF formula TOK_SEMI
      { $$ = brannoc_make_pred($6, $3, $1); }
  ;

mirror_decls
  : %empty                         { $$ = nullptr; }
  | mirror_decls TOK_MIRROR var_id TOK_SEMI
      { $$ = cons(new_lined_node(MIRROR, $3, nullptr, $2), $1); }
  ;

type
  : TOK_BOOLEAN                    { $$ = new_node(BOOLEAN, nullptr, nullptr); }
  | TOK_INTEGER                    { $$ = new_node(INT, nullptr, nullptr); }
  | TOK_REAL                       { $$ = new_node(REAL, nullptr, nullptr); }
  | TOK_WORD TOK_LB formula TOK_RB { $$ = new_lined_node(UNSIGNED_WORD, $3, nullptr, $1); }
  | TOK_UNSIGNED TOK_WORD TOK_LB formula TOK_RB
      { $$ = new_lined_node(UNSIGNED_WORD, $4, nullptr, $1); }
  | TOK_SIGNED TOK_WORD TOK_LB formula TOK_RB
      { $$ = new_lined_node(SIGNED_WORD, $4, nullptr, $1); }
  | range
  | TOK_LCB enum_values TOK_RCB    { $$ = new_lined_node(SCALAR, $2, nullptr, $1); }
  | TOK_ARRAY TOK_WORD TOK_LB formula TOK_RB TOK_OF TOK_WORD TOK_LB formula TOK_RB
      { $$ = new_lined_node(WORDARRAY, $4, $9, $1); }
  | TOK_ARRAY range TOK_OF type    { $$ = new_lined_node(ARRAY, $2, $4, $1); }
  ;

enum_values
  : enum_value                     { $$ = cons($1, nullptr); }
  | enum_values TOK_COMMA enum_value { $$ = cons($3, $1); }
  ;

enum_value
  : enum_path                      { $$ = NodeMgr_find_atom(aprob_nodes(), $1); }
  | integer_value                  { $$ = NodeMgr_find_atom(aprob_nodes(), $1); }
  | TOK_FALSEEXP
  | TOK_TRUEEXP
  ;

enum_path
  : TOK_ATOM
  | enum_path TOK_DOT TOK_ATOM     { $$ = new_lined_node(DOT, $1, $3, $2); }
  ;

var_id
  : TOK_ATOM
  | var_id TOK_DOT TOK_ATOM        { $$ = new_node(DOT, $1, $3); }
  | var_id TOK_DOT TOK_NUMBER      { $$ = new_node(DOT, $1, $3); }
  | var_id TOK_LB integer_value TOK_RB { $$ = new_node(ARRAY, $1, $3); }
  ;

pred_name
  : TOK_ATOM
  | TOK_SELF                       { $$ = new_node(SELF, nullptr, nullptr); }
  | pred_name TOK_DOT TOK_ATOM     { $$ = new_node(DOT, $1, $3); }
  | pred_name TOK_DOT TOK_NUMBER   { $$ = new_node(DOT, $1, $3); }
  | pred_name TOK_LB formula TOK_RB { $$ = new_node(ARRAY, $1, $3); }
  ;

integer_value
  : TOK_NUMBER
  | TOK_PLUS TOK_NUMBER            { $$ = $2; }
  | TOK_MINUS TOK_NUMBER           { $$ = negated($2); }
  ;

range
  : integer_value TOK_TWODOTS integer_value { $$ = new_lined_node(TWODOTS, $1, $3, $2); }
  ;

constant
  : TOK_FALSEEXP
  | TOK_TRUEEXP
  | TOK_NUMBER
  | TOK_PLUS TOK_NUMBER            { $$ = $2; }
  | TOK_NUMBER_WORD
  | TOK_NUMBER_FRAC
  | TOK_NUMBER_EXP
  | TOK_NUMBER_REAL
  ;

/* Postfix "." and "[" bind tighter than prefix "-" and "!". */
primary
  : postfix
  | TOK_MINUS primary              { $$ = new_lined_node(UMINUS, $2, nullptr, $1); }
  | TOK_NOT primary                { $$ = new_lined_node(NOT, $2, nullptr, $1); }
  ;

postfix
  : constant
  | TOK_ATOM
  | TOK_SELF                       { $$ = new_node(SELF, nullptr, nullptr); }
  | postfix TOK_DOT TOK_ATOM
      {
          if (!is_name_prefix($1)) {
              yyerror_lined("incorrect DOT expression", $2);
              YYABORT;
          }
          $$ = new_lined_node(DOT, $1, $3, $2);
      }
  | postfix TOK_DOT TOK_NUMBER
      {
          if (!is_name_prefix($1)) {
              yyerror_lined("incorrect DOT expression", $2);
              YYABORT;
          }
          $$ = new_lined_node(DOT, $1, $3, $2);
      }
  | postfix TOK_LB formula TOK_RB
      {
          if (!is_name_prefix($1)) {
              yyerror_lined("incorrect ARRAY expression", $2);
              YYABORT;
          }
          $$ = new_lined_node(ARRAY, $1, $3, $2);
      }
  | postfix TOK_LB formula TOK_COLON formula TOK_RB
      {
          $$ = new_lined_node(BIT_SELECTION, $1, new_lined_node(COLON, $3, $5, $4), $2);
      }
  | TOK_LP formula TOK_RP          { $$ = $2; }
  | TOK_BOOL TOK_LP formula TOK_RP { $$ = new_lined_node(CAST_BOOL, $3, nullptr, $1); }
  | TOK_WORD1 TOK_LP formula TOK_RP { $$ = new_lined_node(CAST_WORD1, $3, nullptr, $1); }
  | TOK_NEXT TOK_LP formula TOK_RP { $$ = new_lined_node(NEXT, $3, nullptr, $1); }
  | TOK_SIGNED TOK_LP formula TOK_RP { $$ = new_lined_node(CAST_SIGNED, $3, nullptr, $1); }
  | TOK_UNSIGNED TOK_LP formula TOK_RP { $$ = new_lined_node(CAST_UNSIGNED, $3, nullptr, $1); }
  | TOK_EXTEND TOK_LP formula TOK_COMMA formula TOK_RP
      { $$ = new_lined_node(EXTEND, $3, $5, $1); }
  | TOK_CASE case_items TOK_ESAC   { $$ = $2; }
  | TOK_WAREAD TOK_LP formula TOK_COMMA formula TOK_RP
      { $$ = new_lined_node(WAREAD, $3, $5, $1); }
  | TOK_WAWRITE TOK_LP formula TOK_COMMA formula TOK_COMMA formula TOK_RP
      { $$ = new_lined_node(WAWRITE, $3, new_node(WAWRITE, $5, $7), $2); }
  | TOK_FLOOR TOK_LP formula TOK_RP { $$ = new_lined_node(FLOOR, $3, nullptr, $1); }
  ;

case_items
  : case_item                      { $$ = new_node(CASE, $1, case_end()); }
  | case_item case_items           { $$ = new_node(CASE, $1, $2); }
  ;

case_item
  : formula TOK_COLON formula TOK_SEMI { $$ = new_lined_node(COLON, $1, $3, $2); }
  ;

concat
  : primary
  | concat TOK_CONCATENATION primary { $$ = new_lined_node(CONCATENATION, $1, $3, $2); }
  ;

product
  : concat
  | product TOK_TIMES concat       { $$ = new_lined_node(TIMES, $1, $3, $2); }
  | product TOK_DIVIDE concat      { $$ = new_lined_node(DIVIDE, $1, $3, $2); }
  | product TOK_MOD concat         { $$ = new_lined_node(MOD, $1, $3, $2); }
  ;

sum
  : product
  | sum TOK_PLUS product           { $$ = new_lined_node(PLUS, $1, $3, $2); }
  | sum TOK_MINUS product          { $$ = new_lined_node(MINUS, $1, $3, $2); }
  ;

shift
  : sum
  | shift TOK_LSHIFT sum           { $$ = new_lined_node(LSHIFT, $1, $3, $2); }
  | shift TOK_RSHIFT sum           { $$ = new_lined_node(RSHIFT, $1, $3, $2); }
  ;

set
  : shift
  | range
  | TOK_LCB set_items TOK_RCB      { $$ = $2; }
  ;

set_items
  : formula
  | set_items TOK_COMMA formula    { $$ = new_lined_node(UNION, $1, $3, $2); }
  ;

union_expr
  : set
  | union_expr TOK_UNION set       { $$ = new_lined_node(UNION, $1, $3, $2); }
  ;

in_expr
  : union_expr
  | in_expr TOK_SETIN union_expr   { $$ = new_lined_node(SETIN, $1, $3, $2); }
  ;

comparison
  : in_expr
  | comparison TOK_EQUAL in_expr   { $$ = new_lined_node(EQUAL, $1, $3, $2); }
  | comparison TOK_NOTEQUAL in_expr { $$ = new_lined_node(NOTEQUAL, $1, $3, $2); }
  | comparison TOK_LT in_expr      { $$ = new_lined_node(LT, $1, $3, $2); }
  | comparison TOK_GT in_expr      { $$ = new_lined_node(GT, $1, $3, $2); }
  | comparison TOK_LE in_expr      { $$ = new_lined_node(LE, $1, $3, $2); }
  | comparison TOK_GE in_expr      { $$ = new_lined_node(GE, $1, $3, $2); }
  ;

quantified
  : comparison
  | TOK_EXISTS qvars TOK_COLON quantified
      { $$ = new_lined_node(EXISTS, $2, $4, $1); }
  | TOK_NOT TOK_EXISTS qvars TOK_COLON quantified
      { $$ = new_lined_node(NOT, new_lined_node(EXISTS, $3, $5, $2), nullptr, $1); }
  ;

conjunction
  : quantified
  | conjunction TOK_AND quantified { $$ = new_lined_node(AND, $1, $3, $2); }
  ;

disjunction
  : conjunction
  | disjunction TOK_OR conjunction { $$ = new_lined_node(OR, $1, $3, $2); }
  | disjunction TOK_XOR conjunction { $$ = new_lined_node(XOR, $1, $3, $2); }
  | disjunction TOK_XNOR conjunction { $$ = new_lined_node(XNOR, $1, $3, $2); }
  ;

equivalence
  : disjunction
  | equivalence TOK_IFF disjunction { $$ = new_lined_node(IFF, $1, $3, $2); }
  ;

formula
  : equivalence
  | equivalence TOK_IMPLIES formula { $$ = new_lined_node(IMPLIES, $1, $3, $2); }
  ;

qvars
  : qvar                           { $$ = cons($1, nullptr); }
  | qvar TOK_COMMA qvars           { $$ = cons($1, $3); }
  ;

qvar
  : var_id
  | TOK_NEXT TOK_LP var_id TOK_RP  { $$ = new_node(NEXT, $3, nullptr); }
  ;

%%
