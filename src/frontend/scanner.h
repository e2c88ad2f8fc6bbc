#ifndef TARNWICK_FRONTEND_SCANNER_H
#define TARNWICK_FRONTEND_SCANNER_H

// The generated scanner defines the engine class itself before it includes this header.
#if !defined(yyFlexLexerOnce)
#undef yyFlexLexer
#define yyFlexLexer BIPFlexLexer
#include <FlexLexer.h>
#endif

#include <iosfwd>

#include "src/frontend/bip_parser.hpp"
#include "src/frontend/location.h"

namespace tarnwick {

// The lexer of BIP models over the engine `BIPFlexLexer`. A byte that is neither part of a token
// nor white space (blank, tab, line break, carriage return, form feed, vertical tab) is a syntax
// error at its position, and so is a block comment that the input ends in, at its opening;
// comments and white space yield nothing.
class Scanner : public BIPFlexLexer {
public:
    // Reads `in` and echoes to `out`; null stands for the standard input and output.
    explicit Scanner(std::istream* in = nullptr, std::ostream* out = nullptr);

    // The next token's code (0 at the end of the input, and on every call after it). Tokens
    // that carry their text get a new string in `value->text`, owned by the receiver. Moves
    // `where` over the token.
    virtual int lex(Parser::semantic_type* value, location* where);

protected:
    // Each read of the input first checks the time limit of the run (vostrel::check_deadline).
    int LexerInput(char* buffer, int size) override;

private:
    // The range of the "/*" that opened the block comment being read.
    location comment_opening_;
};

} // namespace tarnwick

#endif
