%{
/* Lexer of the BIP modelling language. */
#include <iostream>
#include <string>

#include "frontend/scanner.h"

using token = tarnwick::Parser::token;

#undef YY_DECL
#define YY_DECL int tarnwick::Scanner::lex(tarnwick::Parser::semantic_type* yylval, \
                                           tarnwick::location* yylloc)

/* Every match moves the end of the current range over the matched text. */
#define YY_USER_ACTION yylloc->columns(yyleng);

#define TEXT_TOKEN(code)                                 \
    do {                                                 \
        yylval->text = new std::string(yytext, yyleng); \
        return token::code;                              \
    } while (false)

/* A comment moves the range by its two opening characters only; inside it, a line break
   starts a new line and a blank moves the start to the end, as between tokens. */
static void skip_comment(tarnwick::location* where, const char* text, int length) {
    where->end.column -= static_cast<std::uint32_t>(length - 2);
    for (int i = 2; i < length; ++i) {
        const char c = text[i];
        if (c == '\n') {
            where->lines(1);
            where->step();
        } else if (c == ' ' || c == '\t' || c == '\f' || c == '\r') {
            where->step();
        }
    }
}
%}

%option c++
%option prefix="BIP"
%option noyywrap
%option nounput
%option batch
%option debug
%option 8bit
%option nodefault

D   [0-9]
L   [a-zA-Z_]
H   [a-fA-F0-9]
E   [Ee][+-]?{D}+
FS  (f|F|l|L)
IS  (u|U|l|L)*
/* A block comment up to the first star and slash, and one that the input ends in. */
COMMENT       "/*"([^*]|"*"+[^*/])*"*"+"/"
OPEN_COMMENT  "/*"([^*]|"*"+[^*/])*"*"*

%%

%{
    yylloc->step();
%}

{COMMENT}        { skip_comment(yylloc, yytext, yyleng); }
{OPEN_COMMENT}   {
                    skip_comment(yylloc, yytext, yyleng);
                    std::cerr << "EOF in comment" << std::endl;
                }
"//"[^\n]*      { skip_comment(yylloc, yytext, yyleng); }

"float"         { return token::CT_FLOAT; }
"int"           { return token::CT_INT; }
"bool"          { return token::CT_BOOL; }
"package"       { return token::PACKAGE_T; }
"port"          { return token::PORT_T; }
"atom"          { return token::ATOM_T; }
"connector"     { return token::CONNECTOR_T; }
"type"          { return token::TYPE_T; }
"end"           { return token::END_T; }
"compound"      { return token::COMPOUND_T; }
"component"     { return token::COMPONENT_T; }
"data"          { return token::DATA_T; }
"export"        { return token::EXPORT_T; }
"place"         { return token::PLACE_T; }
"initial"       { return token::INITIAL_T; }
"on"            { return token::ON_T; }
"to"            { return token::TO_T; }
"from"          { return token::FROM_T; }
"provided"      { return token::PROVIDED_T; }
"do"            { return token::DO_T; }
"if"            { return token::IF_T; }
"then"          { return token::THEN_T; }
"else"          { return token::ELSE_T; }
"fi"            { return token::FI_T; }
"internal"      { TEXT_TOKEN(INTERNAL_T); }
"define"        { return token::DEFINE_T; }
"down"          { return token::DOWN_ACTION; }
"BIPTARGET"     { return token::TARGET_STATE; }
"true"          { TEXT_TOKEN(TRUE_LITERAL); }
"false"         { TEXT_TOKEN(FALSE_LITERAL); }

{L}({L}|{D})*   { TEXT_TOKEN(IDENTIFIER); }

0[xX]{H}+{IS}   { TEXT_TOKEN(INT_LITERAL); }
0{D}+{IS}       { TEXT_TOKEN(INT_LITERAL); }
{D}+{IS}        { TEXT_TOKEN(INT_LITERAL); }
{D}*"."{D}+({E})?{FS}?  { TEXT_TOKEN(FLOAT_LITERAL); }
{D}+"."{D}*({E})?{FS}?  { TEXT_TOKEN(FLOAT_LITERAL); }

"&&"            { return token::AND_OP; }
"||"            { return token::OR_OP; }
"<="            { return token::LE_OP; }
">="            { return token::GE_OP; }
"=="            { return token::EQ_OP; }
"!="            { return token::NE_OP; }
";"             { return token::SEMICOL_T; }
"{"             { return token::LBRACE_T; }
"}"             { return token::RBRACE_T; }
","             { return token::COMMA_T; }
"="             { return token::ASSIGN_OP; }
"("             { return token::LPAREN_T; }
")"             { return token::RPAREN_T; }
"."             { return token::DOT_T; }
"!"             { return token::NOT_OP; }
"-"             { return token::MINUS_OP; }
"+"             { return token::PLUS_OP; }
"*"             { return token::MULT_OP; }
"/"             { return token::DIV_OP; }
"<"             { return token::LT_OP; }
">"             { return token::GT_OP; }

[ \t\f\r]+      { yylloc->step(); }
\n              { yylloc->lines(1); yylloc->step(); }

 /* Anything else is skipped; it still widens the range of the next token. */
.               { }

%%

namespace tarnwick {

Scanner::Scanner(std::istream* in, std::ostream* out) : BIPFlexLexer(in, out) {}

} // namespace tarnwick

/* The engine's own entry point is not used for BIP text: the parser calls `lex`. */
int BIPFlexLexer::yylex() {
    std::cerr << "in BIPFlexLexer::yylex() !" << std::endl;
    return 0;
}
