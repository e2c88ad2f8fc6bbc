/* Grammar of the SMV model language (LALR(1)): a list of modules, one command, or one LTL
   expression, chosen by parse_mode_flag on the first token. Trees are built from the parser
   environment's nodes; lists are CONS chains. */

%require "3.0"
%define api.prefix {brannoc_yy}
%expect 0

%code top {
#include "core/parser/parse_stacks.h"

/* The parse stacks start on the call stack and grow on the heap up to the int range. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 2147483647
#define YYMALLOC parser_stack_alloc
#define YYFREE parser_stack_free
}

%code requires {
#include "core/utils/handles.h"
}

%code {
#include "core/parser/smv_parser.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_flatten.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/opt/opts_handler.h"
#include "core/parser/parser.h"
#include "core/parser/psl/psl_parser.h"
#include "core/utils/error_mgr.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/utils/word_number.h"
#include "quarl/mm.h"

#include <cstdlib>
#include <vector>

int parse_mode_flag = SMV_PARSE_MODEL;
node_ptr parsed_tree = nullptr;
BrannocEnv_ptr __brannoc_parser_env__ = nullptr;

static NodeMgr_ptr smv_nodes(void) {
    return (NodeMgr_ptr)BrannocEnv_get_value(__brannoc_parser_env__, ENV_NODE_MGR);
}

static OptsHandler_ptr smv_options(void) {
    return (OptsHandler_ptr)BrannocEnv_get_value(__brannoc_parser_env__, ENV_OPTS_HANDLER);
}

static node_ptr new_node(int type, node_ptr left, node_ptr right) {
    return NodeMgr_new_node(smv_nodes(), type, left, right);
}

static node_ptr new_lined_node(int type, node_ptr left, node_ptr right, int line) {
    return NodeMgr_new_lined_node(smv_nodes(), type, left, right, line);
}

static node_ptr find_node(int type, node_ptr left, node_ptr right) {
    return NodeMgr_find_node(smv_nodes(), type, left, right);
}

static node_ptr cons(node_ptr element, node_ptr rest) {
    return NodeMgr_cons(smv_nodes(), element, rest);
}

/* The shared copy of a parsed leaf; the parsed one is released. */
static node_ptr shared_leaf(node_ptr parsed) {
    node_ptr shared = NodeMgr_find_atom(smv_nodes(), parsed);
    NodeMgr_free_node(smv_nodes(), parsed);
    return shared;
}

/* The left operand of ".": a name. */
static bool is_dot_prefix(node_ptr node) {
    int type = node_get_type(node);
    return type == ATOM || type == DOT || type == ARRAY || type == SELF;
}

static bool is_callee(node_ptr node) {
    int type = node_get_type(node);
    return type == ATOM || type == DOT || type == SELF;
}

/* A signed decimal word constant whose value is 2^(width-1), such as 0sd8_128, is in its range
   only as the operand of a unary minus; used anywhere else it is refused as the scanner refuses
   0sd8_129, at its own line. */
static void refuse_unnegated_signed_minimum(node_ptr operand) {
    if (node_get_type(operand) != NUMBER_SIGNED_WORD) {
        return;
    }
    auto number = (WordNumber_ptr)car(operand);
    const char* text = WordNumber_get_parsed_string(number);
    if (text == nullptr || (text[2] != 'd' && text[2] != 'D') || !WordNumber_get_sign(number)) {
        return;
    }
    brannoc_yylineno = node_get_lineno(operand);
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(__brannoc_parser_env__, ENV_ERROR_MANAGER);
    ErrorMgr_rpterr(errors, "value of a decimal Signed Word constant %s is outside of its width",
                    text);
}

static bool is_lax(void) {
    return OptsHandler_get_bool_option_value(smv_options(), OPT_PARSER_IS_LAX);
}

/* "body IN context": CONTEXT(context, body), or the body itself. */
static node_ptr context_body(node_ptr expression, node_ptr context) {
    return context != nullptr ? new_node(CONTEXT, context, expression) : expression;
}

/* The body of a command as a shared CONTEXT with its context normalised. */
static node_ptr wrapped_body(node_ptr body) {
    if (node_get_type(body) == CONTEXT) {
        node_ptr context = CompileFlatten_concat_contexts(__brannoc_parser_env__, nullptr, car(body));
        return find_node(CONTEXT, context, cdr(body));
    }
    return find_node(CONTEXT, nullptr, body);
}

/* V and T are rewritten through U and S: a V b = !(!a U !b). */
static node_ptr negated_binary(int type, node_ptr left, node_ptr right, int line) {
    node_ptr not_left = new_lined_node(NOT, left, nullptr, node_get_lineno(left));
    node_ptr not_right = new_lined_node(NOT, right, nullptr, node_get_lineno(right));
    return new_lined_node(NOT, new_lined_node(type, not_left, not_right, line), nullptr, line);
}

static bool backward_banner_printed = false;

/* With "backward_compatibility", a case condition written 1 stands for TRUE. */
static node_ptr case_condition(node_ptr condition, int colon_line) {
    if (!opt_backward_comp(smv_options()) || node_get_type(condition) != NUMBER ||
        node_get_int(condition) != 1) {
        return condition;
    }
    auto streams =
        (StreamMgr_ptr)BrannocEnv_get_value(__brannoc_parser_env__, ENV_STREAM_MANAGER);
    if (!backward_banner_printed) {
        StreamMgr_print_error(streams,
                              "\nWARNING *** Option backward_compatibility (-old) is deprecate ***\n");
        StreamMgr_print_error(
            streams,
            "WARNING *** and will no longer be supported in future Brannoc versions. ***\n\n");
        backward_banner_printed = true;
    }
    const char* input_file = get_input_file(smv_options());
    StreamMgr_print_error(streams, "WARNING (");
    if (input_file != nullptr) {
        StreamMgr_print_error(streams, "file %s", input_file);
    } else {
        StreamMgr_print_error(streams, "file stdin");
    }
    StreamMgr_print_error(streams, ", line %d) : Deprecated use of \"1\" for case condition\n",
                          colon_line);
    return new_node(TRUE, nullptr, nullptr);
}

static node_ptr case_end(void) {
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(__brannoc_parser_env__, ENV_ERROR_MANAGER);
    return ErrorMgr_failure_make(errors, "case conditions are not exhaustive",
                                 FAILURE_CASE_NOT_EXHAUSTIVE, brannoc_yylineno);
}

#define CHECK_KIND(expression, kind)                                                              \
    do {                                                                                          \
        if (!isCorrectExp((expression), (kind))) {                                                \
            YYABORT;                                                                              \
        }                                                                                         \
    } while (0)

#define LAX_OR_ABORT()                                                                            \
    do {                                                                                          \
        if (!is_lax()) {                                                                          \
            YYABORT;                                                                              \
        }                                                                                         \
    } while (0)
}

%union {
    int lineno;
    node_ptr node;
}

%token TOK_END 0

/* Keywords and operators carry their line. */
%token <lineno> TOK_CONSTRAINT 258 TOK_ITYPE 259 TOK_MODULE 260 TOK_PROCESS 261
%token <lineno> TOK_VAR 269 TOK_FROZENVAR 270 TOK_IVAR 271 TOK_FUN 272 TOK_DEFINE 273
%token <lineno> TOK_MDEFINE 274 TOK_INIT 275 TOK_TRANS 276 TOK_INVAR 277 TOK_SPEC 278
%token <lineno> TOK_CTLSPEC 279 TOK_LTLSPEC 280 TOK_COMPUTE 281 TOK_NAME 282 TOK_PSLSPEC 283
%token <lineno> TOK_CONSTANTS 284 TOK_INVARSPEC 285 TOK_FAIRNESS 286 TOK_COMPASSION 287
%token <lineno> TOK_JUSTICE 288 TOK_ISA 289 TOK_ASSIGN 290 TOK_OF 291
%token <lineno> TOK_SEMI 293 TOK_LP 294 TOK_RP 295 TOK_RB 296 TOK_LCB 297 TOK_RCB 298
%token <lineno> TOK_EQDEF 299 TOK_TWODOTS 300 TOK_SELF 301 TOK_CASE 302 TOK_ESAC 303
%token <lineno> TOK_COLON 304 TOK_IN 305 TOK_SIMPWFF 306 TOK_NEXTWFF 307 TOK_LTLWFF 308
%token <lineno> TOK_CTLWFF 310 TOK_COMPWFF 311 TOK_COMPID 312
%token <lineno> TOK_ARRAY 313 TOK_BOOLEAN 314 TOK_INTEGER 315 TOK_REAL 316 TOK_WORD 317
%token <lineno> TOK_BOOL 318 TOK_WORD1 319 TOK_CONSTARRAY 320 TOK_WAREAD 321 TOK_WAWRITE 322
%token <lineno> TOK_SIGNED 323 TOK_UNSIGNED 324 TOK_EXTEND 325 TOK_UWCONST 326
%token <lineno> TOK_SWCONST 327 TOK_WRESIZE 328 TOK_WSIZEOF 329 TOK_WTOINT 330 TOK_COUNT 331
%token <lineno> TOK_FLOOR 332 TOK_TYPEOF 333
%token <lineno> TOK_COMMA 342 TOK_IMPLIES 343 TOK_IFF 344 TOK_OR 345 TOK_XOR 346 TOK_XNOR 347
%token <lineno> TOK_AND 348 TOK_NOT 349 TOK_QUESTIONMARK 350
%token <lineno> TOK_EX 351 TOK_AX 352 TOK_EF 353 TOK_AF 354 TOK_EG 355 TOK_AG 356 TOK_EE 357
%token <lineno> TOK_AA 358 TOK_SINCE 359 TOK_UNTIL 360 TOK_TRIGGERED 361 TOK_RELEASES 362
%token <lineno> TOK_EBF 363 TOK_EBG 364 TOK_ABF 365 TOK_ABG 366 TOK_BUNTIL 367 TOK_MMIN 368
%token <lineno> TOK_MMAX 369 TOK_OP_NEXT 370 TOK_OP_GLOBAL 371 TOK_OP_FUTURE 372
%token <lineno> TOK_OP_PREC 373 TOK_OP_NOTPRECNOT 374 TOK_OP_HISTORICAL 375 TOK_OP_ONCE 376
%token <lineno> TOK_EQUAL 377 TOK_NOTEQUAL 378 TOK_LT 379 TOK_GT 380 TOK_LE 381 TOK_GE 382
%token <lineno> TOK_UNION 383 TOK_SETIN 384 TOK_LSHIFT 385 TOK_RSHIFT 386 TOK_LROTATE 387
%token <lineno> TOK_RROTATE 388 TOK_MOD 389 TOK_PLUS 390 TOK_MINUS 391 TOK_TIMES 392
%token <lineno> TOK_DIVIDE 393 TOK_NEXT 394 TOK_SMALLINIT 395 TOK_CONCATENATION 396
%token <lineno> TOK_LB 397 TOK_DOT 398
%token <lineno> TOK_PRED 400 TOK_PREDSLIST 401 TOK_MIRROR 402 TOK_DEFINE_PROPERTY 403
%token <lineno> TOK_DELAY_EVENT 404 TOK_INITIALLY_OCCURS 405 TOK_INITIALLY_HOLDS 406
%token <lineno> TOK_INITIALLY_OCCURS_AFTER 407 TOK_INITIALLY_HOLDS_AFTER 408
%token <lineno> TOK_ALWAYS_OCCURS_AFTER 409 TOK_ALWAYS_HOLDS_AFTER 410

/* Values carry a fresh node. */
%token <node> TOK_ATOM 334 TOK_FALSEEXP 335 TOK_TRUEEXP 336 TOK_NUMBER 337 TOK_NUMBER_FRAC 338
%token <node> TOK_NUMBER_REAL 339 TOK_NUMBER_EXP 340 TOK_NUMBER_WORD 341

%type <node> modules module module_sign module_params module_body module_element
%type <node> var_decls var_decl input_decls input_decl fun_decls fun_decl fun_arg_types
%type <node> defines define mdefines mdefine array_define array_elements array_defines
%type <node> assigns assign constants_body constants_list dotted_name
%type <node> invar_body ctl_body ltl_body compute_body opt_context context_name
%type <node> pred_item mirror_item preds_list pattern delay
%type <node> decl_name qualified_name type var_type module_type actual_params scalar_values
%type <node> scalar_value command
%type <node> constant number atomic postfix primary call call_args operand count_args
%type <node> case_list case_item set_list signed_int range
%type <node> term2 term3 term4 term5 term6 term7 term8 term9 term10 term11 term12 term13
%type <node> term14 term15 term16 basic_expr ctl_form ltl_form prefix_form
%type <node> right2 right3 right4 right5 right7 right8 right9
%type <node> ctl_and ctl_or ctl_iff ctl_implies
%type <node> bound2 bound3 bound4 bound5
%type <node> simple_expr next_expr ctl_expr ltl_expr compute_expr

/* Both resolve a reduction against the operators below level 10 as shift. A range bound
   followed by "*" goes on as a product, also where a function argument type could end there. A
   temporal form in a right operand takes as much as its operand level allows. */
%precedence FUN_ARG_BOUND PREFIX_OPERAND
%precedence TOK_EQUAL TOK_NOTEQUAL TOK_LT TOK_GT TOK_LE TOK_GE TOK_SETIN TOK_UNION TOK_LSHIFT
            TOK_RSHIFT TOK_PLUS TOK_MINUS TOK_TIMES TOK_DIVIDE TOK_MOD TOK_CONCATENATION

/* After a complete declaration, definition or assignment, an error is recovered inside the
   list rather than after the section. */
%precedence SECTION_END
%precedence error

%start begin

%%

/* The parse modes: an empty marker chosen by the first token checks the mode. */
/* The end of the input is part of each alternative, so that parsed_tree is written only once
   the whole input has been accepted. */
begin
  : model_mode modules TOK_END     { parsed_tree = $2; }
  | command_mode command TOK_END   { parsed_tree = $2; }
  | expression_mode ltl_expr TOK_END { parsed_tree = $2; }
  ;

model_mode
  : %empty
      {
          if (parse_mode_flag != SMV_PARSE_MODEL) {
              brannoc_yyerror("unexpected MODULE definition encountered during parsing");
              YYABORT;
          }
      }
  ;

command_mode
  : %empty
      {
          if (parse_mode_flag != SMV_PARSE_COMMAND) {
              brannoc_yyerror("unexpected command encountered during parsing");
              YYABORT;
          }
      }
  ;

expression_mode
  : %empty
      {
          if (parse_mode_flag != SMV_PARSE_EXPRESSION) {
              brannoc_yyerror("unexpected expression encountered during parsing");
              YYABORT;
          }
      }
  ;

/* ---------------------------------------------------------------- operands */

constant
  : TOK_FALSEEXP
  | TOK_TRUEEXP
  | TOK_NUMBER_WORD
  | TOK_NUMBER_FRAC
  | TOK_NUMBER_REAL
  | TOK_NUMBER_EXP
  ;

number
  : TOK_NUMBER
  | TOK_PLUS TOK_NUMBER            { $$ = $2; }
  ;

atomic
  : TOK_ATOM
  | constant
  | number
  | TOK_SELF                       { $$ = new_node(SELF, nullptr, nullptr); }
  | TOK_LP basic_expr TOK_RP       { $$ = $2; }
  | TOK_NEXT TOK_LP basic_expr TOK_RP
      { $$ = new_lined_node(NEXT, $3, nullptr, $1); }
  | TOK_FLOOR TOK_LP basic_expr TOK_RP
      { $$ = new_lined_node(FLOOR, $3, nullptr, $1); }
  | TOK_BOOL TOK_LP basic_expr TOK_RP
      { $$ = new_lined_node(CAST_BOOL, $3, nullptr, $1); }
  | TOK_WORD1 TOK_LP basic_expr TOK_RP
      { $$ = new_lined_node(CAST_WORD1, $3, nullptr, $1); }
  | TOK_SIGNED TOK_LP basic_expr TOK_RP
      { $$ = new_lined_node(CAST_SIGNED, $3, nullptr, $1); }
  | TOK_UNSIGNED TOK_LP basic_expr TOK_RP
      { $$ = new_lined_node(CAST_UNSIGNED, $3, nullptr, $1); }
  | TOK_EXTEND TOK_LP basic_expr TOK_COMMA basic_expr TOK_RP
      { $$ = new_lined_node(EXTEND, $3, $5, $1); }
  | TOK_WRESIZE TOK_LP basic_expr TOK_COMMA basic_expr TOK_RP
      { $$ = new_lined_node(WRESIZE, $3, $5, $1); }
  | TOK_UNSIGNED TOK_WORD TOK_LB simple_expr TOK_RB TOK_LP basic_expr TOK_RP
      { $$ = new_lined_node(CAST_TO_UNSIGNED_WORD, $7, $4, $1); }
  | TOK_SIGNED TOK_WORD TOK_LB simple_expr TOK_RB TOK_LP basic_expr TOK_RP
      {
          $$ = new_lined_node(CAST_SIGNED, new_lined_node(CAST_TO_UNSIGNED_WORD, $7, $4, $1),
                              nullptr, $1);
      }
  | TOK_UWCONST TOK_LP simple_expr TOK_COMMA term5 TOK_RP
      { $$ = new_lined_node(UWCONST, $3, $5, $1); }
  | TOK_SWCONST TOK_LP simple_expr TOK_COMMA term5 TOK_RP
      { $$ = new_lined_node(SWCONST, $3, $5, $1); }
  | TOK_WSIZEOF TOK_LP next_expr TOK_RP
      { $$ = new_lined_node(WSIZEOF, $3, nullptr, $1); }
  | TOK_WTOINT TOK_LP next_expr TOK_RP
      { $$ = new_lined_node(CAST_TOINT, $3, nullptr, $1); }
  | TOK_WAREAD TOK_LP basic_expr TOK_COMMA basic_expr TOK_RP
      { $$ = new_lined_node(WAREAD, $3, $5, $1); }
  | TOK_WAWRITE TOK_LP basic_expr TOK_COMMA basic_expr TOK_COMMA basic_expr TOK_RP
      { $$ = new_lined_node(WAWRITE, $3, new_node(WAWRITE, $5, $7), $2); }
  | TOK_CONSTARRAY TOK_LP TOK_TYPEOF TOK_LP qualified_name TOK_RP TOK_COMMA basic_expr TOK_RP
      { $$ = new_lined_node(CONSTARRAY, new_node(TYPEOF, $5, nullptr), $8, $1); }
  | TOK_COUNT TOK_LP count_args TOK_RP
      { $$ = new_lined_node(COUNT, reverse($3), nullptr, $2); }
  | TOK_CASE case_list TOK_ESAC    { $$ = $2; }
  ;

count_args
  : basic_expr                     { $$ = cons($1, nullptr); }
  | count_args TOK_COMMA basic_expr { $$ = cons($3, $1); }
  ;

postfix
  : atomic
  | postfix TOK_DOT TOK_ATOM
      {
          if (!is_dot_prefix($1)) {
              brannoc_yyerror_lined("incorrect DOT expression", $2);
              YYABORT;
          }
          $$ = new_lined_node(DOT, $1, $3, $2);
      }
  | postfix TOK_DOT TOK_NUMBER
      {
          if (!is_dot_prefix($1)) {
              brannoc_yyerror_lined("incorrect DOT expression", $2);
              YYABORT;
          }
          $$ = new_lined_node(DOT, $1, $3, $2);
      }
  | postfix TOK_LB next_expr TOK_RB
      {
          refuse_unnegated_signed_minimum($1);
          $$ = new_lined_node(ARRAY, $1, $3, $2);
      }
  | postfix TOK_LB simple_expr TOK_COLON simple_expr TOK_RB
      {
          refuse_unnegated_signed_minimum($1);
          $$ = new_lined_node(BIT_SELECTION, $1, new_lined_node(COLON, $3, $5, $4), $2);
      }
  ;

primary
  : postfix
  | TOK_MINUS primary              { $$ = new_lined_node(UMINUS, $2, nullptr, $1); }
  | TOK_NOT primary
      {
          refuse_unnegated_signed_minimum($2);
          $$ = new_lined_node(NOT, $2, nullptr, $1);
      }
  ;

/* A call's callee is a whole primary or another call; its result takes no "." or "[". */
call
  : primary TOK_LP call_args TOK_RP
      {
          if (!is_callee($1)) {
              brannoc_yyerror_lined("incorrect DOT expression", $2);
              YYABORT;
          }
          $$ = new_lined_node(NFUNCTION, $1, $3, $2);
      }
  | call TOK_LP call_args TOK_RP
      {
          brannoc_yyerror_lined("incorrect DOT expression", $2);
          YYABORT;
      }
  ;

call_args
  : next_expr                      { $$ = cons($1, nullptr); }
  | call_args TOK_COMMA next_expr  { $$ = cons($3, $1); }
  ;

operand
  : primary                        { refuse_unnegated_signed_minimum($1); $$ = $1; }
  | call
  ;

case_list
  : case_item                      { $$ = new_node(CASE, $1, case_end()); }
  | case_item case_list            { $$ = new_node(CASE, $1, $2); }
  ;

case_item
  : basic_expr TOK_COLON basic_expr TOK_SEMI
      { $$ = new_lined_node(COLON, case_condition($1, $2), $3, $2); }
  ;

/* ---------------------------------------------------------------- infix levels */

/* The right operand of an operator below level 10 may also be a temporal form, which then takes
   the rest of the level-10 (CTL) or level-11 (LTL) term: x = EF y = z is EQUAL(x, EF(y = z)). */
prefix_form
  : ctl_form
  | ltl_form
  ;

right2
  : operand
  | prefix_form
  ;

term2
  : operand
  | term2 TOK_CONCATENATION right2 { $$ = new_lined_node(CONCATENATION, $1, $3, $2); }
  ;

right3
  : term2 %prec PREFIX_OPERAND
  | prefix_form
  ;

term3
  : term2 %prec PREFIX_OPERAND
  | term3 TOK_TIMES right3         { $$ = new_lined_node(TIMES, $1, $3, $2); }
  | term3 TOK_DIVIDE right3        { $$ = new_lined_node(DIVIDE, $1, $3, $2); }
  | term3 TOK_MOD right3           { $$ = new_lined_node(MOD, $1, $3, $2); }
  ;

right4
  : term3 %prec PREFIX_OPERAND
  | prefix_form
  ;

term4
  : term3 %prec PREFIX_OPERAND
  | term4 TOK_PLUS right4          { $$ = new_lined_node(PLUS, $1, $3, $2); }
  | term4 TOK_MINUS right4         { $$ = new_lined_node(MINUS, $1, $3, $2); }
  ;

right5
  : term4 %prec PREFIX_OPERAND
  | prefix_form
  ;

term5
  : term4 %prec PREFIX_OPERAND
  | term5 TOK_LSHIFT right5        { $$ = new_lined_node(LSHIFT, $1, $3, $2); }
  | term5 TOK_RSHIFT right5        { $$ = new_lined_node(RSHIFT, $1, $3, $2); }
  ;

signed_int
  : TOK_NUMBER
  | TOK_PLUS TOK_NUMBER            { $$ = $2; }
  | TOK_MINUS TOK_NUMBER
      {
          setcar($2, NODE_FROM_INT(-node_get_int($2)));
          $$ = $2;
      }
  ;

range
  : signed_int TOK_TWODOTS signed_int { $$ = new_lined_node(TWODOTS, $1, $3, $2); }
  ;

set_list
  : basic_expr
  | set_list TOK_COMMA basic_expr  { $$ = new_lined_node(UNION, $1, $3, $2); }
  ;

term6
  : term5 %prec PREFIX_OPERAND
  | range
  | TOK_LCB set_list TOK_RCB       { $$ = $2; }
  ;

right7
  : term6 %prec PREFIX_OPERAND
  | prefix_form
  ;

term7
  : term6 %prec PREFIX_OPERAND
  | term7 TOK_UNION right7         { $$ = new_lined_node(UNION, $1, $3, $2); }
  ;

right8
  : term7 %prec PREFIX_OPERAND
  | prefix_form
  ;

term8
  : term7 %prec PREFIX_OPERAND
  | term8 TOK_SETIN right8         { $$ = new_lined_node(SETIN, $1, $3, $2); }
  ;

right9
  : term8 %prec PREFIX_OPERAND
  | prefix_form
  ;

term9
  : term8 %prec PREFIX_OPERAND
  | term9 TOK_EQUAL right9         { $$ = new_lined_node(EQUAL, $1, $3, $2); }
  | term9 TOK_NOTEQUAL right9      { $$ = new_lined_node(NOTEQUAL, $1, $3, $2); }
  | term9 TOK_LT right9            { $$ = new_lined_node(LT, $1, $3, $2); }
  | term9 TOK_GT right9            { $$ = new_lined_node(GT, $1, $3, $2); }
  | term9 TOK_LE right9            { $$ = new_lined_node(LE, $1, $3, $2); }
  | term9 TOK_GE right9            { $$ = new_lined_node(GE, $1, $3, $2); }
  ;

term10
  : term9 %prec PREFIX_OPERAND
  | ctl_form
  ;

ctl_form
  : TOK_EX term10                  { $$ = new_lined_node(EX, $2, nullptr, $1); }
  | TOK_AX term10                  { $$ = new_lined_node(AX, $2, nullptr, $1); }
  | TOK_EF term10                  { $$ = new_lined_node(EF, $2, nullptr, $1); }
  | TOK_AF term10                  { $$ = new_lined_node(AF, $2, nullptr, $1); }
  | TOK_EG term10                  { $$ = new_lined_node(EG, $2, nullptr, $1); }
  | TOK_AG term10                  { $$ = new_lined_node(AG, $2, nullptr, $1); }
  | TOK_AA TOK_LB ctl_implies TOK_UNTIL ctl_implies TOK_RB
      { $$ = new_lined_node(AU, $3, $5, $1); }
  | TOK_EE TOK_LB ctl_implies TOK_UNTIL ctl_implies TOK_RB
      { $$ = new_lined_node(EU, $3, $5, $1); }
  | TOK_AA TOK_LB ctl_implies TOK_BUNTIL range ctl_implies TOK_RB
      { $$ = new_lined_node(ABU, new_lined_node(AU, $3, $6, $1), $5, $1); }
  | TOK_EE TOK_LB ctl_implies TOK_BUNTIL range ctl_implies TOK_RB
      { $$ = new_lined_node(EBU, new_lined_node(EU, $3, $6, $1), $5, $1); }
  | TOK_EBF range term10           { $$ = new_lined_node(EBF, $3, $2, $1); }
  | TOK_ABF range term10           { $$ = new_lined_node(ABF, $3, $2, $1); }
  | TOK_EBG range term10           { $$ = new_lined_node(EBG, $3, $2, $1); }
  | TOK_ABG range term10           { $$ = new_lined_node(ABG, $3, $2, $1); }
  | TOK_NOT ctl_form               { $$ = new_lined_node(NOT, $2, nullptr, $1); }
  ;

/* Path formulas inside A[...] and E[...]: no temporal binary operator, no conditional. */
ctl_and
  : term10
  | ctl_and TOK_AND term10         { $$ = new_lined_node(AND, $1, $3, $2); }
  ;

ctl_or
  : ctl_and
  | ctl_or TOK_OR ctl_and          { $$ = new_lined_node(OR, $1, $3, $2); }
  | ctl_or TOK_XOR ctl_and         { $$ = new_lined_node(XOR, $1, $3, $2); }
  | ctl_or TOK_XNOR ctl_and        { $$ = new_lined_node(XNOR, $1, $3, $2); }
  ;

ctl_iff
  : ctl_or
  | ctl_iff TOK_IFF ctl_or         { $$ = new_lined_node(IFF, $1, $3, $2); }
  ;

ctl_implies
  : ctl_iff
  | ctl_iff TOK_IMPLIES ctl_implies { $$ = new_lined_node(IMPLIES, $1, $3, $2); }
  ;

term11
  : term10
  | ltl_form
  ;

ltl_form
  : TOK_OP_NEXT term11             { $$ = new_lined_node(X, $2, nullptr, $1); }
  | TOK_OP_PREC term11             { $$ = new_lined_node(Y, $2, nullptr, $1); }
  | TOK_OP_NOTPRECNOT term11       { $$ = new_lined_node(Z, $2, nullptr, $1); }
  | TOK_OP_GLOBAL term11           { $$ = new_lined_node(G, $2, nullptr, $1); }
  | TOK_OP_HISTORICAL term11       { $$ = new_lined_node(H, $2, nullptr, $1); }
  | TOK_OP_FUTURE term11           { $$ = new_lined_node(F, $2, nullptr, $1); }
  | TOK_OP_ONCE term11             { $$ = new_lined_node(O, $2, nullptr, $1); }
  | TOK_OP_GLOBAL TOK_LB TOK_NUMBER TOK_COMMA TOK_NUMBER TOK_RB term11
      { $$ = new_lined_node(G, $7, new_lined_node(TWODOTS, $3, $5, $1), $1); }
  | TOK_OP_HISTORICAL TOK_LB TOK_NUMBER TOK_COMMA TOK_NUMBER TOK_RB term11
      { $$ = new_lined_node(H, $7, new_lined_node(TWODOTS, $3, $5, $1), $1); }
  | TOK_OP_FUTURE TOK_LB TOK_NUMBER TOK_COMMA TOK_NUMBER TOK_RB term11
      { $$ = new_lined_node(F, $7, new_lined_node(TWODOTS, $3, $5, $1), $1); }
  | TOK_OP_ONCE TOK_LB TOK_NUMBER TOK_COMMA TOK_NUMBER TOK_RB term11
      { $$ = new_lined_node(O, $7, new_lined_node(TWODOTS, $3, $5, $1), $1); }
  | TOK_NOT ltl_form               { $$ = new_lined_node(NOT, $2, nullptr, $1); }
  ;

term12
  : term11
  | term12 TOK_UNTIL term11        { $$ = new_lined_node(U, $1, $3, $2); }
  | term12 TOK_SINCE term11        { $$ = new_lined_node(S, $1, $3, $2); }
  | term12 TOK_RELEASES term11     { $$ = negated_binary(U, $1, $3, $2); }
  | term12 TOK_TRIGGERED term11    { $$ = negated_binary(S, $1, $3, $2); }
  ;

term13
  : term12
  | term13 TOK_AND term12          { $$ = new_lined_node(AND, $1, $3, $2); }
  ;

term14
  : term13
  | term14 TOK_OR term13           { $$ = new_lined_node(OR, $1, $3, $2); }
  | term14 TOK_XOR term13          { $$ = new_lined_node(XOR, $1, $3, $2); }
  | term14 TOK_XNOR term13         { $$ = new_lined_node(XNOR, $1, $3, $2); }
  ;

term15
  : term14
  | term14 TOK_QUESTIONMARK basic_expr TOK_COLON term15
      { $$ = new_lined_node(IFTHENELSE, new_lined_node(COLON, $1, $3, $2), $5, $2); }
  ;

term16
  : term15
  | term16 TOK_IFF term15          { $$ = new_lined_node(IFF, $1, $3, $2); }
  ;

basic_expr
  : term16
  | term16 TOK_IMPLIES basic_expr  { $$ = new_lined_node(IMPLIES, $1, $3, $2); }
  ;

/* The bounds of range types: level-5 terms without calls. */
bound2
  : primary                        { refuse_unnegated_signed_minimum($1); $$ = $1; }
  | bound2 TOK_CONCATENATION primary
      {
          refuse_unnegated_signed_minimum($3);
          $$ = new_lined_node(CONCATENATION, $1, $3, $2);
      }
  ;

bound3
  : bound2
  | bound3 TOK_TIMES bound2    { $$ = new_lined_node(TIMES, $1, $3, $2); }
  | bound3 TOK_DIVIDE bound2   { $$ = new_lined_node(DIVIDE, $1, $3, $2); }
  | bound3 TOK_MOD bound2      { $$ = new_lined_node(MOD, $1, $3, $2); }
  ;

bound4
  : bound3 %prec FUN_ARG_BOUND
  | bound4 TOK_PLUS bound3 %prec FUN_ARG_BOUND
      { $$ = new_lined_node(PLUS, $1, $3, $2); }
  | bound4 TOK_MINUS bound3 %prec FUN_ARG_BOUND
      { $$ = new_lined_node(MINUS, $1, $3, $2); }
  ;

bound5
  : bound4
  | bound5 TOK_LSHIFT bound4   { $$ = new_lined_node(LSHIFT, $1, $3, $2); }
  | bound5 TOK_RSHIFT bound4   { $$ = new_lined_node(RSHIFT, $1, $3, $2); }
  ;

/* ---------------------------------------------------------------- checked expressions */

simple_expr
  : basic_expr                     { CHECK_KIND($1, SMV_EXPR_SIMPLE); $$ = $1; }
  ;

next_expr
  : basic_expr                     { CHECK_KIND($1, SMV_EXPR_NEXT); $$ = $1; }
  ;

ctl_expr
  : basic_expr                     { CHECK_KIND($1, SMV_EXPR_CTL); $$ = $1; }
  ;

ltl_expr
  : basic_expr                     { CHECK_KIND($1, SMV_EXPR_LTL); $$ = $1; }
  ;

compute_expr
  : TOK_MMIN TOK_LB ctl_expr TOK_COMMA ctl_expr TOK_RB
      { $$ = new_lined_node(MINU, $3, $5, $1); }
  | TOK_MMAX TOK_LB ctl_expr TOK_COMMA ctl_expr TOK_RB
      { $$ = new_lined_node(MAXU, $3, $5, $1); }
  ;

/* ---------------------------------------------------------------- names and types */

decl_name
  : TOK_ATOM
  | decl_name TOK_DOT TOK_ATOM     { $$ = new_node(DOT, $1, $3); }
  | decl_name TOK_DOT TOK_NUMBER   { $$ = new_node(DOT, $1, $3); }
  | decl_name TOK_LB TOK_NUMBER TOK_RB { $$ = new_node(ARRAY, $1, $3); }
  | decl_name TOK_LB TOK_MINUS TOK_NUMBER TOK_RB
      {
          node_ptr index = new_lined_node(NUMBER, NODE_FROM_INT(-node_get_int($4)), nullptr, $3);
          $$ = new_node(ARRAY, $1, index);
      }
  ;

qualified_name
  : TOK_ATOM
  | TOK_SELF                       { $$ = new_node(SELF, nullptr, nullptr); }
  | qualified_name TOK_DOT TOK_ATOM { $$ = new_node(DOT, $1, $3); }
  | qualified_name TOK_DOT TOK_NUMBER { $$ = new_node(DOT, $1, $3); }
  | qualified_name TOK_LB simple_expr TOK_RB { $$ = new_node(ARRAY, $1, $3); }
  ;

context_name
  : TOK_ATOM                       { $$ = shared_leaf($1); }
  | context_name TOK_DOT TOK_ATOM  { $$ = find_node(DOT, $1, shared_leaf($3)); }
  | context_name TOK_LB simple_expr TOK_RB { $$ = find_node(ARRAY, $1, $3); }
  ;

dotted_name
  : TOK_ATOM
  | dotted_name TOK_DOT TOK_ATOM   { $$ = new_lined_node(DOT, $1, $3, $2); }
  ;

type
  : TOK_BOOLEAN                    { $$ = new_node(BOOLEAN, nullptr, nullptr); }
  | TOK_INTEGER                    { $$ = new_node(INT, nullptr, nullptr); }
  | TOK_REAL                       { $$ = new_node(REAL, nullptr, nullptr); }
  | TOK_WORD TOK_LB simple_expr TOK_RB
      { $$ = new_lined_node(UNSIGNED_WORD, $3, nullptr, $1); }
  | TOK_UNSIGNED TOK_WORD TOK_LB simple_expr TOK_RB
      { $$ = new_lined_node(UNSIGNED_WORD, $4, nullptr, $1); }
  | TOK_SIGNED TOK_WORD TOK_LB simple_expr TOK_RB
      { $$ = new_lined_node(SIGNED_WORD, $4, nullptr, $1); }
  | bound5 TOK_TWODOTS bound5  { $$ = new_lined_node(TWODOTS, $1, $3, $2); }
  | TOK_LCB scalar_values TOK_RCB  { $$ = new_lined_node(SCALAR, $2, nullptr, $1); }
  | TOK_ARRAY TOK_WORD TOK_LB simple_expr TOK_RB TOK_OF type
      { $$ = new_lined_node(WORDARRAY_TYPE, $4, $7, $1); }
  | TOK_ARRAY bound5 TOK_TWODOTS bound5 TOK_OF type
      {
          $$ = new_lined_node(ARRAY_TYPE, new_lined_node(TWODOTS, $2, $4, $3), $6, $1);
      }
  | TOK_ARRAY TOK_INTEGER TOK_OF type
      { $$ = new_lined_node(INTARRAY_TYPE, $4, nullptr, $1); }
  ;

scalar_values
  : scalar_value                   { $$ = cons($1, nullptr); }
  | scalar_values TOK_COMMA scalar_value { $$ = cons($3, $1); }
  ;

scalar_value
  : dotted_name                    { $$ = shared_leaf($1); }
  | signed_int                     { $$ = shared_leaf($1); }
  | TOK_FALSEEXP                   { $$ = shared_leaf($1); }
  | TOK_TRUEEXP                    { $$ = shared_leaf($1); }
  ;

var_type
  : type
  | module_type
  | TOK_PROCESS module_type        { $$ = new_lined_node(PROCESS, $2, nullptr, $1); }
  | TOK_ARRAY bound5 TOK_TWODOTS bound5 TOK_OF module_type
      {
          brannoc_yyerror_lined("array of modules is no supported", $1);
          YYABORT;
      }
  ;

module_type
  : TOK_ATOM                       { $$ = new_node(MODTYPE, $1, nullptr); }
  | TOK_ATOM TOK_LP TOK_RP         { $$ = new_node(MODTYPE, $1, nullptr); }
  | TOK_ATOM TOK_LP actual_params TOK_RP
      { $$ = new_lined_node(MODTYPE, $1, $3, node_get_lineno($1)); }
  ;

actual_params
  : next_expr                      { $$ = cons($1, nullptr); }
  | actual_params TOK_COMMA next_expr { $$ = cons($3, $1); }
  ;

/* ---------------------------------------------------------------- modules */

modules
  : module                         { $$ = cons($1, nullptr); }
  | modules module                 { $$ = cons($2, $1); }
  ;

module
  : TOK_MODULE module_sign module_body { $$ = new_lined_node(MODULE, $2, $3, $1); }
  ;

module_sign
  : TOK_ATOM                       { $$ = new_node(MODTYPE, $1, nullptr); }
  | TOK_ATOM TOK_LP TOK_RP         { $$ = new_node(MODTYPE, $1, nullptr); }
  | TOK_ATOM TOK_LP module_params TOK_RP { $$ = new_node(MODTYPE, $1, $3); }
  ;

module_params
  : TOK_ATOM                       { $$ = cons(shared_leaf($1), nullptr); }
  | module_params TOK_COMMA TOK_ATOM { $$ = cons(shared_leaf($3), $1); }
  ;

module_body
  : %empty                         { $$ = nullptr; }
  | module_body module_element     { $$ = cons($2, $1); }
  | module_body error              { LAX_OR_ABORT(); $$ = $1; }
  ;

optsemi
  : %empty
  | TOK_SEMI
  ;

module_element
  : TOK_VAR var_decls %prec SECTION_END
      { $$ = new_lined_node(VAR, $2, nullptr, $1); }
  | TOK_FROZENVAR input_decls %prec SECTION_END
      { $$ = new_lined_node(FROZENVAR, $2, nullptr, $1); }
  | TOK_IVAR input_decls %prec SECTION_END
      { $$ = new_lined_node(IVAR, $2, nullptr, $1); }
  | TOK_FUN fun_decls %prec SECTION_END
      { $$ = new_lined_node(FUN, $2, nullptr, $1); }
  | TOK_DEFINE defines %prec SECTION_END
      { $$ = new_lined_node(DEFINE, $2, nullptr, $1); }
  | TOK_MDEFINE mdefines %prec SECTION_END
      { $$ = new_lined_node(DEFINE, $2, nullptr, $1); }
  | TOK_ASSIGN assigns %prec SECTION_END
      { $$ = new_lined_node(ASSIGN, $2, nullptr, $1); }
  | TOK_INIT simple_expr optsemi   { $$ = new_lined_node(INIT, $2, nullptr, $1); }
  | TOK_INVAR simple_expr optsemi  { $$ = new_lined_node(INVAR, $2, nullptr, $1); }
  | TOK_TRANS next_expr optsemi    { $$ = new_lined_node(TRANS, $2, nullptr, $1); }
  | TOK_FAIRNESS simple_expr optsemi { $$ = new_lined_node(JUSTICE, $2, nullptr, $1); }
  | TOK_JUSTICE simple_expr optsemi { $$ = new_lined_node(JUSTICE, $2, nullptr, $1); }
  | TOK_COMPASSION TOK_LP simple_expr TOK_COMMA simple_expr TOK_RP optsemi
      { $$ = new_lined_node(COMPASSION, cons($3, $5), nullptr, $1); }
  | TOK_INVARSPEC invar_body       { $$ = new_lined_node(INVARSPEC, $2, nullptr, $1); }
  | TOK_INVARSPEC TOK_NAME qualified_name TOK_EQDEF invar_body
      { $$ = new_lined_node(INVARSPEC, $5, $3, $1); }
  | TOK_SPEC ctl_body              { $$ = new_lined_node(SPEC, $2, nullptr, $1); }
  | TOK_SPEC TOK_NAME qualified_name TOK_EQDEF ctl_body
      { $$ = new_lined_node(SPEC, $5, $3, $1); }
  | TOK_CTLSPEC ctl_body           { $$ = new_lined_node(SPEC, $2, nullptr, $1); }
  | TOK_CTLSPEC TOK_NAME qualified_name TOK_EQDEF ctl_body
      { $$ = new_lined_node(SPEC, $5, $3, $1); }
  | TOK_LTLSPEC ltl_body           { $$ = new_lined_node(LTLSPEC, $2, nullptr, $1); }
  | TOK_LTLSPEC TOK_NAME qualified_name TOK_EQDEF ltl_body
      { $$ = new_lined_node(LTLSPEC, $5, $3, $1); }
  | TOK_COMPUTE compute_body       { $$ = new_lined_node(COMPUTE, $2, nullptr, $1); }
  | TOK_COMPUTE TOK_NAME qualified_name TOK_EQDEF compute_body
      { $$ = new_lined_node(COMPUTE, $5, $3, $1); }
  | TOK_PSLSPEC
      {
          /* Reduced without a lookahead: the PSL parser reads the property from here. */
          psl_parsed_tree = nullptr;
          psl_property_name = nullptr;
          /* A property the PSL parser recovered from a syntax error in is not the one
             written: the model is refused. */
          if (psl_yyparse() != 0 || psl_yynerrs != 0) {
              YYABORT;
          }
          $$ = new_lined_node(PSLSPEC, psl_parsed_tree, psl_property_name, $1);
          psl_property_name = nullptr;
      }
  | TOK_CONSTANTS constants_body TOK_SEMI
      { $$ = new_lined_node(CONSTANTS, $2, nullptr, $1); }
  | pred_item
  | mirror_item
  | TOK_ISA TOK_ATOM               { $$ = new_node(ISA, $2, nullptr); }
  | TOK_DEFINE_PROPERTY qualified_name TOK_EQDEF pattern optsemi
      { $$ = new_node(DEFINE_PROPERTY, $4, $2); }
  ;

var_decls
  : %empty                         { $$ = nullptr; }
  | var_decls var_decl             { $$ = cons($2, $1); }
  | var_decls error                { LAX_OR_ABORT(); $$ = $1; }
  ;

var_decl
  : decl_name TOK_COLON var_type TOK_SEMI { $$ = new_lined_node(COLON, $1, $3, $2); }
  ;

input_decls
  : %empty                         { $$ = nullptr; }
  | input_decls input_decl         { $$ = cons($2, $1); }
  | input_decls error              { LAX_OR_ABORT(); $$ = $1; }
  ;

input_decl
  : decl_name TOK_COLON type TOK_SEMI { $$ = new_lined_node(COLON, $1, $3, $2); }
  ;

fun_decls
  : %empty                         { $$ = nullptr; }
  | fun_decls fun_decl             { $$ = cons($2, $1); }
  | fun_decls error                { LAX_OR_ABORT(); $$ = $1; }
  ;

fun_decl
  : decl_name TOK_COLON fun_arg_types TOK_IMPLIES type TOK_SEMI
      {
          node_ptr signature = new_lined_node(NFUNCTION_TYPE, $3, $5, $4);
          $$ = new_lined_node(COLON, $1, signature, $2);
      }
  ;

fun_arg_types
  : type                           { $$ = cons($1, nullptr); }
  | fun_arg_types TOK_TIMES type   { $$ = cons($3, $1); }
  ;

defines
  : %empty                         { $$ = nullptr; }
  | defines define                 { $$ = cons($2, $1); }
  | defines error                  { LAX_OR_ABORT(); $$ = $1; }
  ;

define
  : decl_name TOK_EQDEF next_expr TOK_SEMI { $$ = new_lined_node(EQDEF, $1, $3, $2); }
  | decl_name TOK_EQDEF array_define TOK_SEMI { $$ = new_lined_node(EQDEF, $1, $3, $2); }
  ;

mdefines
  : %empty                         { $$ = nullptr; }
  | mdefines mdefine               { $$ = cons($2, $1); }
  | mdefines error                 { LAX_OR_ABORT(); $$ = $1; }
  ;

mdefine
  : decl_name TOK_EQDEF array_define TOK_SEMI { $$ = new_lined_node(EQDEF, $1, $3, $2); }
  ;

array_define
  : TOK_LB array_elements TOK_RB   { $$ = new_lined_node(ARRAY_DEF, reverse($2), nullptr, $1); }
  | TOK_LB array_defines TOK_RB    { $$ = new_lined_node(ARRAY_DEF, reverse($2), nullptr, $1); }
  ;

array_elements
  : next_expr                      { $$ = cons($1, nullptr); }
  | array_elements TOK_COMMA next_expr { $$ = cons($3, $1); }
  ;

array_defines
  : array_define                   { $$ = cons($1, nullptr); }
  | array_defines TOK_COMMA array_define { $$ = cons($3, $1); }
  ;

assigns
  : %empty                         { $$ = nullptr; }
  | assigns assign                 { $$ = new_node(AND, $1, $2); }
  | assigns error                  { LAX_OR_ABORT(); $$ = $1; }
  ;

assign
  : qualified_name TOK_EQDEF simple_expr TOK_SEMI { $$ = new_lined_node(EQDEF, $1, $3, $2); }
  | TOK_SMALLINIT TOK_LP qualified_name TOK_RP TOK_EQDEF simple_expr TOK_SEMI
      {
          $$ = new_lined_node(EQDEF, new_lined_node(SMALLINIT, $3, nullptr, $1), $6, $5);
      }
  | TOK_NEXT TOK_LP qualified_name TOK_RP TOK_EQDEF next_expr TOK_SEMI
      { $$ = new_lined_node(EQDEF, new_lined_node(NEXT, $3, nullptr, $1), $6, $5); }
  ;

constants_body
  : %empty                         { $$ = nullptr; }
  | constants_list
  ;

constants_list
  : dotted_name                    { $$ = cons($1, nullptr); }
  | constants_list TOK_COMMA dotted_name { $$ = cons($3, $1); }
  ;

opt_context
  : %empty                         { $$ = nullptr; }
  | TOK_IN context_name            { $$ = $2; }
  ;

invar_body
  : next_expr opt_context optsemi  { $$ = context_body($1, $2); }
  ;

ctl_body
  : ctl_expr opt_context optsemi   { $$ = context_body($1, $2); }
  ;

ltl_body
  : ltl_expr opt_context optsemi   { $$ = context_body($1, $2); }
  ;

compute_body
  : compute_expr opt_context optsemi { $$ = context_body($1, $2); }
  ;

pred_item
  : TOK_PRED simple_expr optsemi   { $$ = brannoc_make_pred($2, nullptr, nullptr, $1); }
  | TOK_PRED TOK_LB TOK_NUMBER TOK_RB simple_expr optsemi
      { $$ = brannoc_make_pred($5, nullptr, $3, $1); }
  | TOK_PRED TOK_LT qualified_name TOK_GT TOK_EQDEF simple_expr optsemi
      { $$ = brannoc_make_pred($6, $3, nullptr, $1); }
  | TOK_PRED TOK_LB TOK_NUMBER TOK_RB TOK_LT qualified_name TOK_GT TOK_EQDEF simple_expr optsemi
      { $$ = brannoc_make_pred($9, $6, $3, $1); }
  ;

mirror_item
  : TOK_MIRROR decl_name optsemi   { $$ = new_lined_node(MIRROR, $2, nullptr, $1); }
  ;

pattern
  : TOK_INITIALLY_HOLDS TOK_LP next_expr TOK_COMMA TOK_NUMBER TOK_COMMA TOK_NUMBER TOK_RP
      { $$ = new_lined_node(INITIALLY_HOLDS, $3, cons($5, $7), $1); }
  | TOK_INITIALLY_OCCURS TOK_LP next_expr TOK_COMMA TOK_NUMBER TOK_COMMA TOK_NUMBER TOK_RP
      { $$ = new_lined_node(INITIALLY_OCCURS, $3, cons($5, $7), $1); }
  | TOK_INITIALLY_HOLDS_AFTER TOK_LP next_expr TOK_COMMA next_expr TOK_COMMA TOK_NUMBER
    TOK_COMMA TOK_NUMBER TOK_RP
      { $$ = new_lined_node(INITIALLY_HOLDS_AFTER, cons($3, $5), cons($7, $9), $1); }
  | TOK_INITIALLY_OCCURS_AFTER TOK_LP next_expr TOK_COMMA next_expr TOK_COMMA TOK_NUMBER
    TOK_COMMA TOK_NUMBER TOK_RP
      { $$ = new_lined_node(INITIALLY_OCCURS_AFTER, cons($3, $5), cons($7, $9), $1); }
  | TOK_ALWAYS_HOLDS_AFTER TOK_LP next_expr TOK_COMMA next_expr TOK_COMMA delay TOK_COMMA
    delay TOK_RP
      { $$ = new_lined_node(ALWAYS_HOLDS_AFTER, cons($3, $5), cons($7, $9), $1); }
  | TOK_ALWAYS_OCCURS_AFTER TOK_LP next_expr TOK_COMMA next_expr TOK_COMMA delay TOK_COMMA
    delay TOK_RP
      { $$ = new_lined_node(ALWAYS_OCCURS_AFTER, cons($3, $5), cons($7, $9), $1); }
  ;

delay
  : next_expr
  | TOK_DELAY_EVENT TOK_LP next_expr TOK_COMMA TOK_NUMBER TOK_RP
      { $$ = new_lined_node(DELAY_EVENT, $3, $5, $1); }
  ;

/* ---------------------------------------------------------------- commands */

command
  : TOK_INIT simple_expr TOK_SEMI  { $$ = new_lined_node(INIT, $2, nullptr, $1); }
  | TOK_FAIRNESS simple_expr TOK_SEMI { $$ = new_lined_node(JUSTICE, $2, nullptr, $1); }
  | TOK_TRANS next_expr TOK_SEMI   { $$ = new_lined_node(TRANS, $2, nullptr, $1); }
  | TOK_CONSTRAINT simple_expr TOK_SEMI { $$ = new_lined_node(CONSTRAINT, $2, nullptr, $1); }
  | TOK_ITYPE type TOK_SEMI        { $$ = new_lined_node(ITYPE, $2, nullptr, $1); }
  | TOK_SIMPWFF simple_expr opt_context optsemi
      { $$ = new_lined_node(SIMPWFF, wrapped_body(context_body($2, $3)), nullptr, $1); }
  | TOK_NEXTWFF invar_body         { $$ = new_lined_node(NEXTWFF, wrapped_body($2), nullptr, $1); }
  | TOK_CTLWFF ctl_body            { $$ = new_lined_node(CTLWFF, wrapped_body($2), nullptr, $1); }
  | TOK_LTLWFF ltl_body            { $$ = new_lined_node(LTLWFF, wrapped_body($2), nullptr, $1); }
  | TOK_COMPWFF compute_body       { $$ = new_lined_node(COMPWFF, wrapped_body($2), nullptr, $1); }
  | TOK_COMPID qualified_name TOK_SEMI { $$ = new_lined_node(COMPID, $2, nullptr, $1); }
  | TOK_PREDSLIST preds_list       { $$ = new_lined_node(PREDS_LIST, $2, nullptr, $1); }
  | error                          { YYABORT; }
  | error TOK_SEMI                 { YYABORT; }
  ;

preds_list
  : pred_item                      { $$ = cons($1, nullptr); }
  | mirror_item                    { $$ = cons($1, nullptr); }
  | preds_list pred_item           { $$ = cons($2, $1); }
  | preds_list mirror_item         { $$ = cons($2, $1); }
  ;

%%

/* ---------------------------------------------------------------- error reports */

static void smv_report_syntax_error(const char* message, bool with_token) {
    BrannocEnv_ptr env = __brannoc_parser_env__;
    OptsHandler_ptr opts = smv_options();
    parser_add_syntax_error(env, get_input_file(opts), brannoc_yylineno, brannoc_yytext, message);
    if (is_lax()) {
        return;
    }
    auto errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    auto streams = (StreamMgr_ptr)BrannocEnv_get_value(env, ENV_STREAM_MANAGER);
    ErrorMgr_start_parsing_err(errors);
    if (with_token) {
        StreamMgr_print_error(streams, "at token \"%s\": %s\n",
                              brannoc_yytext != nullptr ? brannoc_yytext : "", message);
    } else {
        StreamMgr_print_error(streams, ": %s\n", message);
    }
    if (opt_batch(opts)) {
        ErrorMgr_finish_parsing_err(errors);
    }
}

void brannoc_yyerror(const char* message) {
    smv_report_syntax_error(message, true);
}

void brannoc_yyerror_lined(const char* message, int line) {
    brannoc_yylineno = line;
    smv_report_syntax_error(message, false);
}

/* ---------------------------------------------------------------- expression kinds */

namespace {

enum class KindRule {
    Leaf,
    Connective,
    TransparentPrefix,
    NonTemporalInfix,
    NonTemporalPrefix,
    Next,
    CtlPrefix,
    CtlInfix,
    LtlPrefix,
    LtlInfix,
    Other,
};

KindRule kind_rule(int type) {
    switch (type) {
    case FAILURE: case ARRAY: case TWODOTS: case FALSE: case TRUE: case SELF: case ATOM:
    case NUMBER: case DOT: case NUMBER_UNSIGNED_WORD: case NUMBER_SIGNED_WORD: case NUMBER_FRAC:
    case NUMBER_REAL: case NUMBER_EXP: case BIT_SELECTION: case UWCONST: case SWCONST:
    case NFUNCTION: case COUNT:
        return KindRule::Leaf;
    case IMPLIES: case IFF: case OR: case XOR: case XNOR: case AND:
        return KindRule::Connective;
    case NOT: case UMINUS: case FLOOR:
        return KindRule::TransparentPrefix;
    case CASE: case COLON: case IFTHENELSE: case EQUAL: case NOTEQUAL: case LT: case GT: case LE:
    case GE: case UNION: case SETIN: case MOD: case PLUS: case MINUS: case TIMES: case DIVIDE:
    case LSHIFT: case RSHIFT: case LROTATE: case RROTATE: case CONCATENATION: case EXTEND:
    case WAREAD: case WAWRITE: case WRESIZE: case CONSTARRAY: case CAST_TO_UNSIGNED_WORD:
        return KindRule::NonTemporalInfix;
    case CAST_BOOL: case CAST_WORD1: case CAST_SIGNED: case CAST_UNSIGNED: case WSIZEOF:
    case CAST_TOINT: case TYPEOF:
        return KindRule::NonTemporalPrefix;
    case NEXT:
        return KindRule::Next;
    case EX: case AX: case EF: case AF: case EG: case AG: case EBF: case EBG: case ABF: case ABG:
    case EBU: case ABU:
        return KindRule::CtlPrefix;
    case EU: case AU:
        return KindRule::CtlInfix;
    case X: case G: case F: case Y: case Z: case H: case O:
        return KindRule::LtlPrefix;
    case S: case U:
        return KindRule::LtlInfix;
    default:
        return KindRule::Other;
    }
}

// The kind in which the operands of a non-temporal operator are checked.
int non_temporal_kind(int kind) {
    if (kind == SMV_EXPR_CTL) {
        return SMV_EXPR_SIMPLE;
    }
    if (kind == SMV_EXPR_LTL) {
        return SMV_EXPR_NEXT;
    }
    return kind;
}

struct KindVisit {
    node_ptr node;
    int kind;
};

} // namespace

// The walk keeps its own stack: parsed expressions may nest deeper than the call stack allows.
bool isCorrectExp(node_ptr expression, int kind) {
    std::vector<KindVisit> pending{{expression, kind}};
    while (!pending.empty()) {
        KindVisit visit = pending.back();
        pending.pop_back();
        node_ptr node = visit.node;
        if (node == nullptr) {
            continue;
        }
        int type = node_get_type(node);
        const char* message = nullptr;
        switch (kind_rule(type)) {
        case KindRule::Leaf:
            break;
        case KindRule::Connective:
            pending.push_back({cdr(node), visit.kind});
            pending.push_back({car(node), visit.kind});
            break;
        case KindRule::TransparentPrefix:
            pending.push_back({car(node), visit.kind});
            break;
        case KindRule::NonTemporalInfix:
            pending.push_back({cdr(node), non_temporal_kind(visit.kind)});
            pending.push_back({car(node), non_temporal_kind(visit.kind)});
            break;
        case KindRule::NonTemporalPrefix:
            pending.push_back({car(node), non_temporal_kind(visit.kind)});
            break;
        case KindRule::Next:
            if (visit.kind == SMV_EXPR_NEXT || visit.kind == SMV_EXPR_LTL) {
                pending.push_back({car(node), SMV_EXPR_SIMPLE});
            } else {
                message = "unexpected 'next' operator";
            }
            break;
        case KindRule::CtlPrefix:
        case KindRule::CtlInfix:
            if (visit.kind != SMV_EXPR_CTL) {
                message = "unexpected CTL operator";
            } else {
                if (kind_rule(type) == KindRule::CtlInfix) {
                    pending.push_back({cdr(node), SMV_EXPR_CTL});
                }
                pending.push_back({car(node), SMV_EXPR_CTL});
            }
            break;
        case KindRule::LtlPrefix:
        case KindRule::LtlInfix:
            if (visit.kind != SMV_EXPR_LTL) {
                message = "unexpected LTL operator";
            } else {
                if (kind_rule(type) == KindRule::LtlInfix) {
                    pending.push_back({cdr(node), SMV_EXPR_LTL});
                }
                pending.push_back({car(node), SMV_EXPR_LTL});
            }
            break;
        case KindRule::Other:
            return false;
        }
        if (message != nullptr) {
            brannoc_yyerror_lined(message, node_get_lineno(node));
            return false;
        }
    }
    return true;
}

/* ---------------------------------------------------------------- predicates */

node_ptr brannoc_make_pred(node_ptr expression, node_ptr name, node_ptr number, int line) {
    BrannocEnv_ptr env = __brannoc_parser_env__;
    if (name == nullptr) {
        auto printer = (MasterPrinter_ptr)BrannocEnv_get_value(env, ENV_WFF_PRINTER);
        auto strings = (UStringMgr_ptr)BrannocEnv_get_value(env, ENV_STRING_MGR);
        char* text = sprint_node(printer, expression);
        node_ptr atom = find_node(ATOM, (node_ptr)UStringMgr_find_string(strings, text), nullptr);
        MMfree(text);
        name = find_node(DOT, nullptr, atom);
    }
    if (number == nullptr) {
        number = new_lined_node(NUMBER, NODE_FROM_INT(0), nullptr, line);
    }
    return new_lined_node(PRED, new_lined_node(EQDEF, name, expression, line), number, line);
}
