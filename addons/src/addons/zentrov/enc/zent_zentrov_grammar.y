/* Grammar of the solver's own infix formula text; every rule builds its term with the flat
   interface in the reader's current environment. */

%require "3.6"
%define api.prefix {zent_zentrov}
%define api.token.prefix {ZZ_}
%expect 0

%code top {
#include "core/parser/parse_stacks.h"

/* The stack starts at 200 entries, doubles, and ends the parse past 10000. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
#define YYMALLOC parser_stack_alloc
#define YYFREE parser_stack_free
}

%code requires {
#include "zentrov/api/zentrov.h"

#include <vector>
}

%code {
#include "addons/src/addons/zentrov/enc/zent_compat.h"
#include "addons/src/addons/zentrov/enc/zent_zentrov_reader.h"
#include "zentrov/api/capi.h"

#include <cstdio>
#include <deque>
#include <stdexcept>
#include <string>

int zent_zentrovlex(void);
static void zent_zentroverror(const char* message);

namespace {

/* The reader's process-wide state. */
zent_env zz_env;
zent_term zz_result;
int zz_errors = 0;
std::string zz_message;
std::deque<std::vector<zent_term>> zz_lists;

std::vector<zent_term>* zz_new_list(zent_term first) {
    zz_lists.emplace_back(1, first);
    return &zz_lists.back();
}

zent_term zz_minus_one(zent_term t) {
    return zent_make_times(zz_env, zent_make_number(zz_env, "-1"), t);
}

zent_term zz_name(const char* name) {
    return zent_make_constant(zz_env, zent_find_decl(zz_env, name));
}

/* An application whose argument count differs from the declaration's arity is refused, like an
   undeclared name: the error term with the last error set. */
zent_term zz_apply(const char* name, std::vector<zent_term>* args) {
    zent_decl decl = zent_find_decl(zz_env, name);
    if (!ZENT_ERROR_DECL(decl) && zent_decl_get_arity(decl) != args->size()) {
        zent::capi::set_error(zz_env, "wrong number of arguments");
        return zent_error_term;
    }
    return zent_make_uif(zz_env, decl, args->data());
}

} // namespace
}

%union {
    const char* text;
    zent_term term;
    std::vector<zent_term>* list;
}

%token <text> NAME 258 INTEGER 259 DECIMAL 260
%token TRUE 261 FALSE 262 UNUSED_263 263 IMPLIES 264 IFF 265 OR 266 XOR 267 AND 268 NAND 269
%token NOT 270 EQUAL 271 NOT_EQUAL 272 LESS_EQUAL 273 GREATER_EQUAL 274 LESS 275 GREATER 276
%token MINUS 277 PLUS 278 TIMES 279 UNUSED_280 280 UNKNOWN

%type <term> formula implication disjunction conjunction negation equality relation sum product
%type <term> unary primary
%type <list> arguments

%%

text
  : formula                               { zz_result = $1; }
  ;

formula
  : implication
  | implication IFF formula               { $$ = zent_make_iff(zz_env, $1, $3); }
  ;

implication
  : disjunction
  | disjunction IMPLIES implication       { $$ = zent_make_or(zz_env, zent_make_not(zz_env, $1), $3); }
  ;

disjunction
  : conjunction
  | disjunction OR conjunction            { $$ = zent_make_or(zz_env, $1, $3); }
  | disjunction XOR conjunction           { $$ = zent_make_not(zz_env, zent_make_iff(zz_env, $1, $3)); }
  ;

conjunction
  : negation
  | conjunction AND negation              { $$ = zent_make_and(zz_env, $1, $3); }
  | conjunction NAND negation             { $$ = zent_make_not(zz_env, zent_make_and(zz_env, $1, $3)); }
  ;

negation
  : equality
  | NOT negation                          { $$ = zent_make_not(zz_env, $2); }
  ;

equality
  : relation
  | equality EQUAL relation               { $$ = zent_make_equal(zz_env, $1, $3); }
  | equality NOT_EQUAL relation           { $$ = zent_make_not(zz_env, zent_make_equal(zz_env, $1, $3)); }
  ;

relation
  : sum
  | relation LESS_EQUAL sum               { $$ = zent_make_leq(zz_env, $1, $3); }
  | relation LESS sum                     { $$ = zent_make_not(zz_env, zent_make_leq(zz_env, $3, $1)); }
  | relation GREATER_EQUAL sum            { $$ = zent_make_leq(zz_env, $3, $1); }
  | relation GREATER sum                  { $$ = zent_make_not(zz_env, zent_make_leq(zz_env, $1, $3)); }
  ;

sum
  : product
  | sum PLUS product                      { $$ = zent_make_plus(zz_env, $1, $3); }
  | sum MINUS product                     { $$ = zent_make_plus(zz_env, $1, zz_minus_one($3)); }
  ;

product
  : unary
  | product TIMES unary                   { $$ = zent_make_times(zz_env, $1, $3); }
  ;

unary
  : primary
  | MINUS unary                           { $$ = zz_minus_one($2); }
  ;

primary
  : NAME                                  { $$ = zz_name($1); }
  | INTEGER                               { $$ = zent_make_number(zz_env, $1); }
  | DECIMAL                               { $$ = zent_make_number(zz_env, $1); }
  | TRUE                                  { $$ = zent_make_true(zz_env); }
  | FALSE                                 { $$ = zent_make_false(zz_env); }
  | NAME '(' arguments ')'                { $$ = zz_apply($1, $3); }
  | '(' formula ')'                       { $$ = $2; }
  ;

arguments
  : formula                               { $$ = zz_new_list($1); }
  | arguments ',' formula                 { $1->push_back($3); $$ = $1; }
  ;

%%

static void zent_zentroverror(const char* message) {
    zent_zentrov_reader_error(message);
}

void zent_zentrov_reader_error(const char* message) {
    if (zz_errors++ == 0) {
        zz_message = std::to_string(zent_zentrov_line) + ": " + message;
    }
}

int zent_zentrov_get_line(void) {
    return zent_zentrov_line;
}

zent_term zent_zentrov_read(zent_env env, const char* text) {
    zz_env = env;
    zz_result = zent_error_term;
    zz_errors = 0;
    zz_message.clear();
    struct yy_buffer_state* buffer = nullptr;
    int status = 1;
    try {
        buffer = zent_set_lexer_buffer(text);
        status = zent_zentrovparse();
    } catch (const std::exception& failure) {
        zent_zentrov_reader_error(failure.what());
        status = 1;
    }
    parser_release_stacks();
    try {
        zent_del_lexer_buffer(buffer);
    } catch (const std::exception& failure) {
        zent_zentrov_reader_error(failure.what());
    }
    zz_lists.clear();
    zent_term result = zz_result;
    zz_result = zent_error_term;
    if (status != 0 || zz_errors != 0) {
        zent::capi::set_error(env, zz_message.empty() ? "syntax error" : zz_message.c_str());
        return zent_error_term;
    }
    return result;
}

void* zent_zentrov_read_repr(void* env, const char* text) {
    zent_env e;
    e.repr = env;
    return zent_zentrov_read(e, text).repr;
}
