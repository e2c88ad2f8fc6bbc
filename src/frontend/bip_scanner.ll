%{
/* Lexer of the BIP modelling language. */
#include <iostream>
#include <string>

#include "src/frontend/scanner.h"
#include "src/utils/time_limit.h"

using token = tarnwick::Parser::token;

#undef YY_DECL
#define YY_DECL int tarnwick::Scanner::lex(tarnwick::Parser::semantic_type* yylval, \
                                           tarnwick::location* yylloc)

/* Every match outside a comment moves the end of the current range over the matched text. */
#define YY_USER_ACTION           \
    if (YY_START == INITIAL) {   \
        yylloc->columns(yyleng); \
    }

/* Reads grow with the buffer once a token has outgrown its first size, so that such a token
   is scanned again once per doubling of the buffer rather than once per chunk: scanning stays
   linear in the length of the longest token. */
#define YY_READ_BUF_SIZE                                                                  \
    (YY_CURRENT_BUFFER_LVALUE->yy_buf_size > YY_BUF_SIZE ? YY_CURRENT_BUFFER_LVALUE->yy_buf_size \
                                                         : 8192)

/* The message for a byte that is neither part of a token nor white space. */
static std::string illegal_character(unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    std::string shown;
    if (c > ' ' && c < 0x7f && c != '\'' && c != '\\') {
        shown = std::string("'") + static_cast<char>(c) + "'";
    } else {
        shown = std::string("0x") + digits[c >> 4] + digits[c & 0xf];
    }
    return "syntax error, illegal character " + shown;
}

#define TEXT_TOKEN(code)                                 \
    do {                                                 \
        yylval->text = new std::string(yytext, yyleng); \
        return token::code;                              \
    } while (false)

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
/* Comments are read in bounded pieces, so that no token grows with the comment. Inside one, the
   range moves by the opening two characters only: a line break starts a new line and a blank
   moves the start to the end, as between tokens; other characters change nothing. */
%x BLOCK_COMMENT LINE_COMMENT

%%

%{
    yylloc->step();
%}

"/*"            { comment_opening_ = *yylloc; BEGIN(BLOCK_COMMENT); }
<BLOCK_COMMENT>{
"*"{1,64}"/"    { BEGIN(INITIAL); }
"*"{1,64}       { }
[^*\n \t\f\r]{1,64} { }
[ \t\f\r]{1,64}  { yylloc->step(); }
\n              { yylloc->lines(1); yylloc->step(); }
<<EOF>>         {
                    BEGIN(INITIAL);
                    throw tarnwick::Parser::syntax_error(
                        comment_opening_, "syntax error, end of file in the comment opened here");
                }
}

"//"            { BEGIN(LINE_COMMENT); }
<LINE_COMMENT>{
[^\n \t\f\r]{1,64} { }
[ \t\f\r]{1,64}  { yylloc->step(); }
\n              { yylloc->lines(1); yylloc->step(); BEGIN(INITIAL); }
<<EOF>>         { BEGIN(INITIAL); yyterminate(); }
}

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

[ \t\f\r\v]{1,64} { yylloc->step(); }
\n              { yylloc->lines(1); yylloc->step(); }

 /* A NUL byte is no text: the model is refused at its position. */
\0              {
                    throw tarnwick::Parser::syntax_error(*yylloc,
                                                         "syntax error, unexpected NUL byte");
                }

 /* Any other byte starts no token: the model is refused at its position rather than read
    without it. */
.               {
                    throw tarnwick::Parser::syntax_error(
                        *yylloc, illegal_character(static_cast<unsigned char>(yytext[0])));
                }

%%

namespace tarnwick {

Scanner::Scanner(std::istream* in, std::ostream* out) : BIPFlexLexer(in, out) {}

int Scanner::LexerInput(char* buffer, int size) {
    vostrel::check_deadline();
    return BIPFlexLexer::LexerInput(buffer, size);
}

} // namespace tarnwick

/* The engine's own entry point is not used for BIP text: the parser calls `lex`. */
int BIPFlexLexer::yylex() {
    std::cerr << "in BIPFlexLexer::yylex() !" << std::endl;
    return 0;
}
