/* Grammar of SMT-LIB 1.2 benchmarks. One parse call reads a whole benchmark
   and reports its parts, bottom-up, to a zent::SmtLib1Parser; exceptions are
   handed over as in the SMT-LIB 2 grammar. */

%code requires {
#include "zentrov/parser/grammarsupport.h"
#include "zentrov/parser/smtlib1parser.h"

#include <exception>
#include <vector>

namespace zent {
namespace smtlib1 {

struct ParseContext {
    void* scanner;
    SmtLib1Parser* parser;
    std::exception_ptr failure;
};

} // namespace smtlib1
} // namespace zent
}

%code top {
#include <cstdlib>
#include <cstring>
}

%define api.pure full
%define api.prefix {zent_smtlib1_parser_}
%locations
%param {zent::smtlib1::ParseContext* ctx}
%expect 0

%union {
    char* text;
    const zent::Term* term;
    std::vector<const zent::Term*>* term_list;
    const zent::DataType* sort;
    std::vector<const zent::DataType*>* sort_list;
    std::vector<char>* buffer;
}

%code {
#include "zentrov/parser/smtlibscanners.h"

#include <climits>
#include <string>

using namespace zent;
using namespace zent::grammar;
using zent::smtlib1::ParseContext;

#undef yyparse
#define yyparse parse_benchmark
#undef yylex
#define yylex guarded_lex

#define YYMAXDEPTH 1000000000L

int zent_smtlib1_parser_lex(YYSTYPE* value, YYLTYPE* position, void* scanner);

namespace {

int guarded_lex(YYSTYPE* value, YYLTYPE* position, ParseContext* ctx);

void zent_smtlib1_parser_error(YYLTYPE*, ParseContext* ctx, const char* message) {
    if (ctx->failure) {
        return;
    }
    try {
        ctx->parser->handle_error(message);
    } catch (...) {
        ctx->failure = std::current_exception();
    }
}

// A size or width: a numeral that fits an int.
std::size_t size_of(ParseContext* ctx, const char* text) {
    long value = 0;
    if (!narrow_numeral(text, INT_MAX, &value)) {
        ctx->parser->handle_error(std::string("numeral out of range: ") + text);
        throw Abandon();
    }
    return static_cast<std::size_t>(value);
}

} // namespace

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
%token <text> VAR 258
%token <text> FVAR 259
%token <text> IDENTIFIER 260
%token <text> BVDECCONSTANT 261
%token <text> BVBINCONSTANT 262
%token <text> BVHEXCONSTANT 263
%token <text> NUMERAL 264
%token <text> STRING 265
%token <text> USER_VALUE 266
%token <text> SYMBOL 267
%token <text> ATTRIBUTE 268
%token SCANNER_FAILURE 269
%token TK_LET 270 "let"
%token TK_FLET 271 "flet"
%token TK_ASSUMPTION 272 ":assumption"
%token TK_FORMULA 273 ":formula"
%token TK_EXTRAFUNS 274 ":extrafuns"
%token TK_EXTRAPREDS 275 ":extrapreds"
%token TK_EXTRASORTS 276 ":extrasorts"
%token TK_LOGIC 277 ":logic"
%token TK_STATUS 278 ":status"

%type <text> bench_name logic_name status_name term_symbol term_var
%type <term> an_term
%type <term_list> an_term_list
%type <sort> sort_symb
%type <sort_list> sort_list

%destructor { std::free($$); } <text>
%destructor { delete $$; } <term_list> <sort_list>

%start benchmark

%%

benchmark:
    '(' IDENTIFIER bench_name bench_attribute_list ')'
    {
        GUARD(Text word($2); Text name($3);
              if (std::strcmp(word.get(), "benchmark") != 0) {
                  READER->handle_error("syntax error");
                  throw Abandon();
              })
    }
;

bench_name:
    IDENTIFIER
  | SYMBOL
;

bench_attribute_list:
    bench_attribute
  | bench_attribute_list bench_attribute
;

bench_attribute:
    TK_LOGIC logic_name { GUARD(Text logic($2); READER->handle_logic(logic.get());) }
  | TK_STATUS status_name { GUARD(Text status($2); READER->handle_status(status.get());) }
  | TK_ASSUMPTION an_term { GUARD(READER->handle_assumption($2);) }
  | TK_FORMULA an_term { GUARD(READER->handle_formula($2);) }
  | TK_EXTRASORTS '(' extra_sort_list ')'
  | TK_EXTRAFUNS '(' func_decl_list ')'
  | TK_EXTRAPREDS '(' pred_decl_list ')'
  | ATTRIBUTE STRING
    { GUARD(Text name($1); Text value($2); READER->handle_attribute(name.get(), value.get());) }
  | ATTRIBUTE USER_VALUE
    { GUARD(Text name($1); Text value($2); READER->handle_attribute(name.get(), value.get());) }
;

logic_name:
    IDENTIFIER
  | IDENTIFIER '[' NUMERAL ']'
    {
        GUARD(Text name($1); Text n($3);
              $$ = copy_text(std::string(name.get()) + "[" + n.get() + "]");)
    }
;

status_name:
    IDENTIFIER
;

an_term:
    '(' begin_define_namespace define_decl an_term ')'
    { GUARD(READER->pop_define_namespace(); $$ = $4;) }
  | term_var { GUARD(Text name($1); $$ = READER->make_term(name.get());) }
  | NUMERAL { GUARD(Text n($1); $$ = READER->make_number_term(n.get());) }
  | BVDECCONSTANT '[' NUMERAL ']'
    {
        GUARD(Text digits($1); Text width($3);
              $$ = READER->make_number_term(digits.get() + 2, size_of(ctx, width.get()), 10);)
    }
  | BVBINCONSTANT
    {
        GUARD(Text n($1);
              $$ = READER->make_number_term(n.get() + 5, std::strlen(n.get()) - 5, 2);)
    }
  | BVHEXCONSTANT
    {
        GUARD(Text n($1);
              $$ = READER->make_number_term(n.get() + 5, 4 * (std::strlen(n.get()) - 5), 16);)
    }
  | '(' term_symbol an_term_list ')'
    {
        GUARD(Text name($2); Owned<std::vector<const Term*>> args($3);
              $$ = READER->make_term(name.get(), *args);)
    }
  | '(' term_symbol '[' NUMERAL ']' an_term_list ')'
    {
        GUARD(Text name($2); Text i($4); Owned<std::vector<const Term*>> args($6);
              $$ = READER->make_term(name.get(), QNumber::from_str(i.get()), *args);)
    }
  | '(' term_symbol '[' NUMERAL ':' NUMERAL ']' an_term_list ')'
    {
        GUARD(Text name($2); Text i($4); Text j($6); Owned<std::vector<const Term*>> args($8);
              $$ = READER->make_term(name.get(), QNumber::from_str(i.get()),
                                     QNumber::from_str(j.get()), *args);)
    }
  | '(' an_term ')' { $$ = $2; }
;

term_symbol:
    IDENTIFIER
  | VAR
  | FVAR
  | SYMBOL
;

term_var:
    IDENTIFIER
  | VAR
  | FVAR
;

an_term_list:
    an_term
    {
        GUARD(Owned<std::vector<const Term*>> terms(new std::vector<const Term*>());
              terms->push_back($1);
              $$ = terms.release();)
    }
  | an_term_list an_term
    {
        GUARD(Owned<std::vector<const Term*>> terms($1); terms->push_back($2);
              $$ = terms.release();)
    }
;

begin_define_namespace:
    TK_LET { GUARD(READER->push_define_namespace();) }
  | TK_FLET { GUARD(READER->push_define_namespace();) }
;

define_decl:
    '(' VAR an_term ')' { GUARD(Text name($2); READER->define_symbol(name.get(), $3);) }
  | '(' FVAR an_term ')' { GUARD(Text name($2); READER->define_symbol(name.get(), $3);) }
;

extra_sort_list:
    IDENTIFIER { GUARD(Text name($1); READER->handle_extrasort(name.get());) }
  | extra_sort_list IDENTIFIER { GUARD(Text name($2); READER->handle_extrasort(name.get());) }
;

func_decl_list:
    func_decl
  | func_decl_list func_decl
;

func_decl:
    '(' IDENTIFIER sort_symb ')'
    { GUARD(Text name($2); READER->handle_declaration(name.get(), $3);) }
  | '(' IDENTIFIER sort_symb sort_list ')'
    {
        GUARD(Text name($2); Owned<std::vector<const DataType*>> rest($4);
              std::vector<const DataType*> sorts(1, $3);
              sorts.insert(sorts.end(), rest->begin(), rest->end());
              READER->handle_declaration(name.get(), READER->make_sort(sorts));)
    }
;

pred_decl_list:
    pred_decl
  | pred_decl_list pred_decl
;

pred_decl:
    '(' IDENTIFIER sort_list ')'
    {
        GUARD(Text name($2); Owned<std::vector<const DataType*>> sorts($3);
              sorts->push_back(READER->make_bool_sort());
              READER->handle_declaration(name.get(), READER->make_sort(*sorts));)
    }
  | '(' IDENTIFIER ')'
    { GUARD(Text name($2); READER->handle_declaration(name.get(), READER->make_bool_sort());) }
;

sort_list:
    sort_symb
    {
        GUARD(Owned<std::vector<const DataType*>> sorts(new std::vector<const DataType*>());
              sorts->push_back($1);
              $$ = sorts.release();)
    }
  | sort_list sort_symb
    {
        GUARD(Owned<std::vector<const DataType*>> sorts($1); sorts->push_back($2);
              $$ = sorts.release();)
    }
;

sort_symb:
    IDENTIFIER { GUARD(Text name($1); $$ = READER->make_sort(name.get());) }
  | IDENTIFIER '[' NUMERAL ']'
    {
        GUARD(Text name($1); Text width($3);
              $$ = READER->make_sort(name.get(), size_of(ctx, width.get()));)
    }
  | IDENTIFIER '[' NUMERAL ':' NUMERAL ']'
    {
        GUARD(Text name($1); Text w1($3); Text w2($5);
              $$ = READER->make_sort(name.get(), size_of(ctx, w1.get()),
                                     size_of(ctx, w2.get()));)
    }
;

%%

namespace {

int guarded_lex(YYSTYPE* value, YYLTYPE* position, ParseContext* ctx) {
    try {
        return zent_smtlib1_parser_lex(value, position, ctx->scanner);
    } catch (...) {
        ctx->failure = std::current_exception();
        return SCANNER_FAILURE;
    }
}

} // namespace

int zent_smtlib1_parser_parse(void* scanner, zent::SmtLib1Parser* parser) {
    ParseContext ctx{scanner, parser, nullptr};
    int result = parse_benchmark(&ctx);
    if (ctx.failure) {
        std::rethrow_exception(ctx.failure);
    }
    return result;
}
