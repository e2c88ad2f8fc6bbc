/* Grammar of SMT-LIB 2 scripts. One parse call reads one command and reports
   it, bottom-up, to a zent::SmtLib2AbstractParser; every exception of a
   callback or of the scanner is caught in the call, everything on the
   parser's stacks is released, and the exception is thrown again when the
   call has returned. */

%code requires {
#include "zentrov/parser/grammarsupport.h"
#include "zentrov/parser/smtlib2parser.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace zent {
namespace smtlib2 {

// A symbol of a term: its name (unquoted), its indices and the sort of an
// "as" qualifier.
struct QualifiedSymbol {
    explicit QualifiedSymbol(const std::string& name) : name(name), indices(nullptr), sort(nullptr) {}
    ~QualifiedSymbol() { delete indices; }
    QualifiedSymbol(const QualifiedSymbol&) = delete;
    QualifiedSymbol& operator=(const QualifiedSymbol&) = delete;

    std::string name;
    std::vector<QNumber>* indices;
    const DataType* sort;
};

struct ParseContext {
    void* scanner;
    SmtLib2AbstractParser* parser;
    std::exception_ptr failure;
    // The call's first token, read before the parse starts, and its text; -1 once it is taken.
    int first_token;
    char* first_text;
};

} // namespace smtlib2
} // namespace zent
}

%code top {
#include <cstdlib>
#include <cstring>
}

%define api.pure full
%define api.prefix {zent_smtlib2_parser_}
%define parse.error verbose
%locations
%param {zent::smtlib2::ParseContext* ctx}
%expect 0

%union {
    char* text;
    const zent::Term* term;
    const zent::DataType* sort;
    std::vector<const zent::Term*>* term_list;
    std::vector<const zent::DataType*>* sort_list;
    std::vector<char*>* text_list;
    std::vector<zent::QNumber>* number_list;
    std::vector<unsigned>* index_list;
    std::pair<std::string, std::string>* attribute;
    std::vector<std::pair<std::string, std::string>>* attribute_list;
    std::vector<std::pair<std::string, const zent::Term*>>* binding_list;
    zent::smtlib2::QualifiedSymbol* symbol;
    std::vector<char>* buffer;
}

%code {
#include "zentrov/parser/smtlibscanners.h"

#include <climits>

using namespace zent;
using namespace zent::grammar;
using zent::smtlib2::ParseContext;
using zent::smtlib2::QualifiedSymbol;

// The parse call proper; zent_smtlib2_parser_parse below runs it.
#undef yyparse
#define yyparse parse_one_command
#undef yylex
#define yylex guarded_lex

// Deep nesting is limited by memory only.
#define YYMAXDEPTH 1000000000L

int zent_smtlib2_parser_lex(YYSTYPE* value, YYLTYPE* position, void* scanner);

namespace {

// The scanner's failure ends the call through a token no rule accepts.
int guarded_lex(YYSTYPE* value, YYLTYPE* position, ParseContext* ctx);

void zent_smtlib2_parser_error(YYLTYPE*, ParseContext* ctx, const char* message) {
    if (ctx->failure) {
        return;
    }
    try {
        ctx->parser->handle_error(message);
    } catch (...) {
        ctx->failure = std::current_exception();
    }
}

// Reports a numeral out of range; never returns.
[[noreturn]] void bad_numeral(ParseContext* ctx, const char* text) {
    std::string message = std::string("numeral out of range: ") + text;
    ctx->parser->handle_error(message.c_str());
    throw Abandon();
}

// The name of a :named term is a symbol; never returns.
[[noreturn]] void named_without_symbol(ParseContext* ctx, const char* text) {
    std::string message = std::string("the value of :named is not a symbol: ") + text;
    ctx->parser->handle_error(message.c_str());
    throw Abandon();
}

// A sort constructor makes one placeholder sort per parameter.
const long max_sort_arity = 65535;

long numeral(ParseContext* ctx, const char* text, long limit) {
    long value = 0;
    if (!narrow_numeral(text, limit, &value)) {
        bad_numeral(ctx, text);
    }
    return value;
}

std::string name_of(const char* text) {
    return symbol_name(text);
}

const Term* make_symbol_term(SmtLib2AbstractParser* parser, const QualifiedSymbol& symbol) {
    if (symbol.indices) {
        return parser->make_term(symbol.name, symbol.sort, *symbol.indices);
    }
    return parser->make_term(symbol.name, symbol.sort);
}

const Term* make_application(SmtLib2AbstractParser* parser, const QualifiedSymbol& symbol,
                             const std::vector<const Term*>& args) {
    if (symbol.indices) {
        return parser->make_term(symbol.name, symbol.sort, *symbol.indices, args);
    }
    return parser->make_term(symbol.name, symbol.sort, args);
}

// "(_ symbol n1 n2 ...)" of an attribute value.
std::string indexed_text(const char* symbol, const std::vector<QNumber>& numbers) {
    std::string text = std::string("(_ ") + symbol;
    for (const QNumber& n : numbers) {
        text += " " + n.to_str();
    }
    return text + ")";
}

std::string joined_text(const std::vector<char*>& texts) {
    std::string text = "(";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        text += (i ? " " : "") + std::string(texts[i]);
    }
    return text + ")";
}

} // namespace

// An action's exception ends the call with YYABORT; the symbols of the
// action's own rule are released by the owners it made of them.
#define GUARD(...)                                                                            \
    try {                                                                                     \
        __VA_ARGS__                                                                           \
    } catch (const Abandon&) {                                                                \
        YYABORT;                                                                              \
    } catch (...) {                                                                           \
        ctx->failure = std::current_exception();                                              \
        YYABORT;                                                                              \
    }

#define READER (ctx->parser)
}

%token END 0 "$end"
%token <text> BINCONSTANT 258
%token <text> HEXCONSTANT 259
%token <text> RATCONSTANT 260
%token <text> NUMERAL 261
%token <text> STRING 262
%token <text> SYMBOL 263
%token <text> KEYWORD 264
%token SCANNER_FAILURE 265
%token TK_AS 266 "as"
%token TK_UNDERSCORE 267 "_"
%token TK_LET 268 "let"
%token TK_BANG 269 "!"
%token TK_FORALL 270 "forall"
%token TK_EXISTS 271 "exists"
%token TK_SET_LOGIC 272 "set-logic"
%token TK_DECLARE_SORT 273 "declare-sort"
%token TK_DEFINE_SORT 274 "define-sort"
%token TK_DECLARE_FUN 275 "declare-fun"
%token TK_DEFINE_FUN 276 "define-fun"
%token TK_PUSH 277 "push"
%token TK_POP 278 "pop"
%token TK_ASSERT 279 "assert"
%token TK_CHECK_SAT 280 "check-sat"
%token TK_GET_ASSERTIONS 281 "get-assertions"
%token TK_GET_UNSAT_CORE 282 "get-unsat-core"
%token TK_GET_PROOF 283 "get-proof"
%token TK_SET_OPTION 284 "set-option"
%token TK_GET_INFO 285 "get-info"
%token TK_SET_INFO 286 "set-info"
%token TK_GET_ASSIGNMENT 287 "get-assignment"
%token TK_GET_MODEL 288 "get-model"
%token TK_GET_VALUE 289 "get-value"
%token TK_EXIT 290 "exit"
%token TK_GET_INTERPOLANT 291 "get-interpolant"
%token TK_CHECK_ALLSAT 292 "check-allsat"
%token TK_CHECK_SAT_ASSUMPTIONS 293 "check-sat-assumptions"
%token TK_GET_UNSAT_ASSUMPTIONS 294 "get-unsat-assumptions"
%token TK_RESET_ASSERTIONS 295 "reset-assertions"
%token TK_INTERNAL_PARSE_TERMS 296 ".internal-parse-terms"

%type <text> info_argument attribute_value non_symbol_attribute_value verbatim_term logic_name
%type <term> a_term annotated_term plain_term term_num_constant
%type <sort> a_sort a_sort_param
%type <term_list> term_list define_fun_arg_list
%type <sort_list> sort_list sort_param_list
%type <text_list> attribute_value_list verbatim_term_list
%type <number_list> num_list
%type <index_list> int_list
%type <attribute> term_attribute
%type <attribute_list> term_attribute_list
%type <binding_list> let_bindings let_binding
%type <symbol> term_symbol term_unqualified_symbol

%destructor { std::free($$); } <text>
%destructor { delete $$; } <term_list> <sort_list> <number_list> <index_list> <attribute> <attribute_list> <binding_list> <symbol>
%destructor { FreeTextList()($$); } <text_list>

%start single_command

%%

single_command:
    command { YYACCEPT; }
;

command:
    cmd_set_logic
  | cmd_declare_sort
  | cmd_define_sort
  | cmd_declare_fun
  | cmd_define_fun
  | cmd_push
  | cmd_pop
  | cmd_assert
  | cmd_check_sat
  | cmd_get_assertions
  | cmd_get_unsat_core
  | cmd_get_proof
  | cmd_set_option
  | cmd_get_info
  | cmd_set_info
  | cmd_get_assignment
  | cmd_get_model
  | cmd_get_value
  | cmd_exit
  | cmd_get_interpolant
  | cmd_check_allsat
  | cmd_check_sat_assumptions
  | cmd_get_unsat_assumptions
  | cmd_reset_assertions
  | cmd_internal_parse_term
  | cmd_generic
;

cmd_set_logic:
    '(' TK_SET_LOGIC logic_name ')' { GUARD(Text logic($3); READER->set_logic(logic.get());) }
;

logic_name:
    SYMBOL { $$ = $1; }
;

cmd_declare_sort:
    '(' TK_DECLARE_SORT SYMBOL NUMERAL ')'
    {
        GUARD(Text name($3); Text arity($4);
              READER->declare_sort(name_of(name.get()),
                              static_cast<std::size_t>(numeral(ctx, arity.get(), max_sort_arity)));)
    }
;

cmd_define_sort:
    '(' TK_DEFINE_SORT SYMBOL '(' ')' a_sort ')'
    { GUARD(Text name($3); READER->define_sort(name_of(name.get()), {}, $6);) }
  | '(' TK_DEFINE_SORT SYMBOL '(' sort_param_list ')' a_sort ')'
    {
        GUARD(Text name($3); Owned<std::vector<const DataType*>> params($5);
              READER->define_sort(name_of(name.get()), *params, $7);)
    }
;

cmd_declare_fun:
    '(' TK_DECLARE_FUN SYMBOL '(' ')' a_sort ')'
    { GUARD(Text name($3); READER->declare_function(name_of(name.get()), $6);) }
  | '(' TK_DECLARE_FUN SYMBOL '(' sort_list ')' a_sort ')'
    {
        GUARD(Text name($3); Owned<std::vector<const DataType*>> sorts($5);
              sorts->push_back($7);
              const DataType* sort = READER->make_function_sort(*sorts);
              READER->declare_function(name_of(name.get()), sort);)
    }
;

cmd_define_fun:
    '(' TK_DEFINE_FUN SYMBOL '(' ')' a_sort a_term ')'
    { GUARD(Text name($3); READER->define_function(name_of(name.get()), $6, $7);) }
  | '(' TK_DEFINE_FUN SYMBOL '(' define_fun_arg_list ')' a_sort a_term ')'
    {
        GUARD(Text name($3); Owned<std::vector<const Term*>> params($5);
              READER->pop_let_namespace();
              READER->define_function(name_of(name.get()), *params, $7, $8);)
    }
;

cmd_push:
    '(' TK_PUSH NUMERAL ')'
    { GUARD(Text n($3); READER->push(static_cast<int>(numeral(ctx, n.get(), INT_MAX)));) }
;

cmd_pop:
    '(' TK_POP NUMERAL ')'
    { GUARD(Text n($3); READER->pop(static_cast<int>(numeral(ctx, n.get(), INT_MAX)));) }
;

cmd_assert:
    '(' TK_ASSERT a_term ')' { GUARD(READER->assert_formula($3);) }
;

cmd_check_sat:
    '(' TK_CHECK_SAT ')' { GUARD(READER->check_sat();) }
;

cmd_get_assertions:
    '(' TK_GET_ASSERTIONS ')' { GUARD(READER->get_assertions();) }
;

cmd_get_unsat_core:
    '(' TK_GET_UNSAT_CORE ')' { GUARD(READER->get_unsat_core();) }
;

cmd_get_proof:
    '(' TK_GET_PROOF ')' { GUARD(READER->get_proof();) }
;

cmd_set_option:
    '(' TK_SET_OPTION KEYWORD NUMERAL ')'
    {
        GUARD(Text key($3); Text n($4);
              READER->set_option(std::string(key.get()),
                            static_cast<int>(numeral(ctx, n.get(), INT_MAX)));)
    }
  | '(' TK_SET_OPTION KEYWORD RATCONSTANT ')'
    {
        GUARD(Text key($3); Text value($4);
              READER->set_option(std::string(key.get()), std::strtod(value.get(), nullptr));)
    }
  | '(' TK_SET_OPTION KEYWORD SYMBOL ')'
    {
        GUARD(Text key($3); Text value($4); std::string keyword(key.get());
              if (std::strcmp(value.get(), "true") == 0) {
                  READER->set_option(keyword, true);
              } else if (std::strcmp(value.get(), "false") == 0) {
                  READER->set_option(keyword, false);
              } else if (std::strcmp(value.get(), "none") == 0) {
                  READER->set_option(keyword, 0.0);
              } else {
                  READER->set_option(keyword, std::string(value.get()));
              })
    }
  | '(' TK_SET_OPTION KEYWORD STRING ')'
    {
        GUARD(Text key($3); Text value($4);
              READER->set_option(std::string(key.get()), std::string(value.get()));)
    }
;

cmd_get_info:
    '(' TK_GET_INFO KEYWORD ')' { GUARD(Text key($3); READER->get_info(key.get());) }
;

cmd_set_info:
    '(' TK_SET_INFO KEYWORD info_argument ')'
    { GUARD(Text key($3); Text value($4); READER->set_info(key.get(), value.get());) }
;

cmd_get_assignment:
    '(' TK_GET_ASSIGNMENT ')' { GUARD(READER->get_assignment();) }
;

cmd_get_model:
    '(' TK_GET_MODEL ')' { GUARD(READER->get_model();) }
;

cmd_get_value:
    '(' TK_GET_VALUE '(' verbatim_term_list ')' ')'
    { GUARD(TextList texts($4); READER->get_value(*texts);) }
;

cmd_exit:
    '(' TK_EXIT ')' { GUARD(READER->exit();) }
;

cmd_get_interpolant:
    '(' TK_GET_INTERPOLANT '(' ')' ')' { GUARD(READER->get_interpolant({});) }
  | '(' TK_GET_INTERPOLANT '(' verbatim_term_list ')' ')'
    { GUARD(TextList texts($4); READER->get_interpolant(*texts);) }
;

cmd_check_allsat:
    '(' TK_CHECK_ALLSAT '(' ')' ')' { GUARD(READER->check_allsat({});) }
  | '(' TK_CHECK_ALLSAT '(' term_list ')' ')'
    { GUARD(Owned<std::vector<const Term*>> terms($4); READER->check_allsat(*terms);) }
;

cmd_check_sat_assumptions:
    '(' TK_CHECK_SAT_ASSUMPTIONS '(' term_list ')' ')'
    { GUARD(Owned<std::vector<const Term*>> terms($4); READER->check_sat_assumptions(*terms);) }
;

cmd_get_unsat_assumptions:
    '(' TK_GET_UNSAT_ASSUMPTIONS ')' { GUARD(READER->get_unsat_assumptions();) }
;

cmd_reset_assertions:
    '(' TK_RESET_ASSERTIONS ')' { GUARD(READER->reset_assertions();) }
;

cmd_internal_parse_term:
    '(' TK_INTERNAL_PARSE_TERMS '(' term_list ')' ')'
    { GUARD(Owned<std::vector<const Term*>> terms($4); READER->internal_set_parsed_terms(*terms);) }
;

cmd_generic:
    '(' SYMBOL ')' { GUARD(Text name($2); READER->generic_command(name.get());) }
  | '(' SYMBOL verbatim_term_list ')'
    { GUARD(Text name($2); TextList texts($3); READER->generic_command(name.get(), *texts);) }
;

a_term:
    annotated_term
  | plain_term
;

annotated_term:
    '(' TK_BANG a_term term_attribute_list ')'
    {
        GUARD(Owned<std::vector<std::pair<std::string, std::string>>> attributes($4);
              READER->annotate_term($3, *attributes);
              $$ = $3;)
    }
;

plain_term:
    '(' begin_define_namespace '(' let_bindings ')'
    {
        // The bindings of one let are parallel: every bound term was read before any is bound.
        // The list stays on the stack, where an abandoned parse releases it.
        GUARD(for (const std::pair<std::string, const Term*>& binding : *$4) {
                  READER->define_let_binding(binding.first, binding.second, false);
              })
    }
    a_term ')'
    {
        GUARD(Owned<std::vector<std::pair<std::string, const Term*>>> bindings($4);
              READER->pop_let_namespace(); $$ = $7;)
    }
  | '(' TK_FORALL '(' define_fun_arg_list ')' a_term ')'
    {
        GUARD(Owned<std::vector<const Term*>> vars($4);
              const Term* t = READER->make_forall_term(*vars, $6);
              READER->pop_let_namespace();
              $$ = t;)
    }
  | '(' TK_EXISTS '(' define_fun_arg_list ')' a_term ')'
    {
        GUARD(Owned<std::vector<const Term*>> vars($4);
              const Term* t = READER->make_exists_term(*vars, $6);
              READER->pop_let_namespace();
              $$ = t;)
    }
  | term_num_constant
  | term_symbol
    { GUARD(Owned<QualifiedSymbol> symbol($1); $$ = make_symbol_term(READER, *symbol);) }
  | '(' term_symbol term_list ')'
    {
        GUARD(Owned<QualifiedSymbol> symbol($2); Owned<std::vector<const Term*>> args($3);
              $$ = make_application(READER, *symbol, *args);)
    }
;

term_symbol:
    term_unqualified_symbol
  | '(' TK_AS term_unqualified_symbol a_sort ')' { $3->sort = $4; $$ = $3; }
;

term_unqualified_symbol:
    SYMBOL
    { GUARD(Text name($1); $$ = new QualifiedSymbol(name_of(name.get()));) }
  | '(' TK_UNDERSCORE SYMBOL num_list ')'
    {
        GUARD(Text name($3); Owned<std::vector<QNumber>> indices($4);
              Owned<QualifiedSymbol> symbol(new QualifiedSymbol(name_of(name.get())));
              symbol->indices = indices.release();
              $$ = symbol.release();)
    }
;

term_num_constant:
    NUMERAL { GUARD(Text n($1); $$ = READER->make_number_term(n.get());) }
  | RATCONSTANT { GUARD(Text n($1); $$ = READER->make_number_term(n.get());) }
  | BINCONSTANT
    {
        GUARD(Text n($1); std::size_t digits = std::strlen(n.get()) - 2;
              $$ = READER->make_number_term(n.get() + 2, digits, 2);)
    }
  | HEXCONSTANT
    {
        GUARD(Text n($1); std::size_t digits = std::strlen(n.get()) - 2;
              $$ = READER->make_number_term(n.get() + 2, 4 * digits, 16);)
    }
;

begin_define_namespace:
    TK_LET { GUARD(READER->push_let_namespace();) }
;

let_bindings:
    let_binding
  | let_bindings let_binding
    {
        GUARD(Owned<std::vector<std::pair<std::string, const Term*>>> bindings($1);
              Owned<std::vector<std::pair<std::string, const Term*>>> binding($2);
              bindings->push_back(binding->front());
              $$ = bindings.release();)
    }
;

let_binding:
    '(' SYMBOL a_term ')'
    {
        GUARD(Text name($2);
              $$ = new std::vector<std::pair<std::string, const Term*>>(
                  1, std::make_pair(name_of(name.get()), $3));)
    }
;

define_fun_arg_list:
    '(' SYMBOL a_sort ')'
    {
        GUARD(Text name($2); Owned<std::vector<const Term*>> vars(new std::vector<const Term*>());
              READER->push_let_namespace();
              const Term* v = READER->make_fresh_variable($3);
              READER->define_let_binding(name_of(name.get()), v, true);
              vars->push_back(v);
              $$ = vars.release();)
    }
  | define_fun_arg_list '(' SYMBOL a_sort ')'
    {
        GUARD(Owned<std::vector<const Term*>> vars($1); Text name($3);
              const Term* v = READER->make_fresh_variable($4);
              READER->define_let_binding(name_of(name.get()), v, true);
              vars->push_back(v);
              $$ = vars.release();)
    }
;

term_list:
    a_term
    {
        GUARD(Owned<std::vector<const Term*>> terms(new std::vector<const Term*>());
              terms->push_back($1);
              $$ = terms.release();)
    }
  | term_list a_term
    {
        GUARD(Owned<std::vector<const Term*>> terms($1); terms->push_back($2);
              $$ = terms.release();)
    }
;

num_list:
    NUMERAL
    {
        GUARD(Text n($1); Owned<std::vector<QNumber>> numbers(new std::vector<QNumber>());
              numbers->push_back(QNumber::from_str(n.get()));
              $$ = numbers.release();)
    }
  | num_list NUMERAL
    {
        GUARD(Owned<std::vector<QNumber>> numbers($1); Text n($2);
              numbers->push_back(QNumber::from_str(n.get()));
              $$ = numbers.release();)
    }
;

int_list:
    NUMERAL
    {
        GUARD(Text n($1); Owned<std::vector<unsigned>> numbers(new std::vector<unsigned>());
              numbers->push_back(static_cast<unsigned>(numeral(ctx, n.get(), UINT_MAX)));
              $$ = numbers.release();)
    }
  | int_list NUMERAL
    {
        GUARD(Owned<std::vector<unsigned>> numbers($1); Text n($2);
              numbers->push_back(static_cast<unsigned>(numeral(ctx, n.get(), UINT_MAX)));
              $$ = numbers.release();)
    }
;

term_attribute_list:
    term_attribute
    {
        GUARD(Owned<std::pair<std::string, std::string>> attribute($1);
              Owned<std::vector<std::pair<std::string, std::string>>> attributes(
                  new std::vector<std::pair<std::string, std::string>>());
              attributes->push_back(*attribute);
              $$ = attributes.release();)
    }
  | term_attribute_list term_attribute
    {
        GUARD(Owned<std::vector<std::pair<std::string, std::string>>> attributes($1);
              Owned<std::pair<std::string, std::string>> attribute($2);
              attributes->push_back(*attribute);
              $$ = attributes.release();)
    }
;

term_attribute:
    KEYWORD SYMBOL
    {
        GUARD(Text key($1); Text value($2);
              $$ = new std::pair<std::string, std::string>(key.get(), value.get());)
    }
  | KEYWORD non_symbol_attribute_value
    {
        GUARD(Text key($1); Text value($2);
              if (std::strcmp(key.get(), ":named") == 0) {
                  named_without_symbol(ctx, value.get());
              }
              $$ = new std::pair<std::string, std::string>(key.get(), value.get());)
    }
;

attribute_value:
    SYMBOL
  | non_symbol_attribute_value
;

non_symbol_attribute_value:
    NUMERAL
  | RATCONSTANT
  | STRING
  | TK_LET { GUARD($$ = copy_text("let");) }
  | '(' ')' { GUARD($$ = copy_text("()");) }
  | '(' TK_UNDERSCORE SYMBOL num_list ')'
    {
        GUARD(Text symbol($3); Owned<std::vector<QNumber>> numbers($4);
              $$ = copy_text(indexed_text(symbol.get(), *numbers));)
    }
  | '(' attribute_value_list ')'
    { GUARD(TextList texts($2); $$ = copy_text(joined_text(*texts));) }
;

attribute_value_list:
    attribute_value
    {
        GUARD(Text text($1); TextList texts(new std::vector<char*>());
              texts->push_back(nullptr);
              texts->back() = text.release();
              $$ = texts.release();)
    }
  | attribute_value_list attribute_value
    {
        GUARD(TextList texts($1); Text text($2);
              texts->push_back(nullptr);
              texts->back() = text.release();
              $$ = texts.release();)
    }
;

info_argument:
    NUMERAL
  | RATCONSTANT
  | SYMBOL
  | STRING
;

verbatim_term_list:
    verbatim_term
    {
        GUARD(Text text($1); TextList texts(new std::vector<char*>());
              texts->push_back(nullptr);
              texts->back() = text.release();
              $$ = texts.release();)
    }
  | verbatim_term_list verbatim_term
    {
        GUARD(TextList texts($1); Text text($2);
              texts->push_back(nullptr);
              texts->back() = text.release();
              $$ = texts.release();)
    }
;

verbatim_term:
    attribute_value
  | KEYWORD
;

a_sort:
    SYMBOL { GUARD(Text name($1); $$ = READER->make_sort(name_of(name.get()));) }
  | '(' TK_UNDERSCORE SYMBOL int_list ')'
    {
        GUARD(Text name($3); Owned<std::vector<unsigned>> indices($4);
              $$ = READER->make_sort(name_of(name.get()), *indices);)
    }
  | '(' SYMBOL sort_list ')'
    {
        GUARD(Text name($2); Owned<std::vector<const DataType*>> sorts($3);
              $$ = READER->make_parametric_sort(name_of(name.get()), *sorts);)
    }
;

sort_list:
    a_sort
    {
        GUARD(Owned<std::vector<const DataType*>> sorts(new std::vector<const DataType*>());
              sorts->push_back($1);
              $$ = sorts.release();)
    }
  | sort_list a_sort
    {
        GUARD(Owned<std::vector<const DataType*>> sorts($1); sorts->push_back($2);
              $$ = sorts.release();)
    }
;

sort_param_list:
    a_sort_param
    {
        GUARD(Owned<std::vector<const DataType*>> sorts(new std::vector<const DataType*>());
              sorts->push_back($1);
              $$ = sorts.release();)
    }
  | sort_param_list a_sort_param
    {
        GUARD(Owned<std::vector<const DataType*>> sorts($1); sorts->push_back($2);
              $$ = sorts.release();)
    }
;

a_sort_param:
    SYMBOL
    {
        GUARD(Text name($1); std::string parameter = name_of(name.get());
              READER->declare_sort(parameter, 0);
              $$ = READER->make_sort(parameter);)
    }
;

%%

namespace {

int guarded_lex(YYSTYPE* value, YYLTYPE* position, ParseContext* ctx) {
    if (ctx->first_token >= 0) {
        value->text = ctx->first_text;
        const int token = ctx->first_token;
        ctx->first_token = -1;
        return token;
    }
    try {
        return zent_smtlib2_parser_lex(value, position, ctx->scanner);
    } catch (...) {
        ctx->failure = std::current_exception();
        return SCANNER_FAILURE;
    }
}

} // namespace

int zent_smtlib2_parser_parse(void* scanner, zent::SmtLib2AbstractParser* parser) {
    ParseContext ctx{scanner, parser, nullptr, -1, nullptr};
    // The end of the input, blanks and comments aside, ends the script without a report; any
    // other token that does not open a command is a syntax error.
    YYSTYPE value = {};
    YYLTYPE position = {};
    const int first = guarded_lex(&value, &position, &ctx);
    if (ctx.failure) {
        std::rethrow_exception(ctx.failure);
    }
    if (first == END) {
        return 1;
    }
    ctx.first_token = first;
    ctx.first_text = value.text;
    int result = parse_one_command(&ctx);
    if (ctx.failure) {
        std::rethrow_exception(ctx.failure);
    }
    return result;
}
