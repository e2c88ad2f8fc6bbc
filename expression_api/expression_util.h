#ifndef EXPRESSION_API_EXPRESSION_UTIL_H
#define EXPRESSION_API_EXPRESSION_UTIL_H

#include "core/node/node_types.h"

#include <string>

namespace brannoc {

class Expression;

// The API's operators and constants: 0 to 31 take two operands (CASE and IFTHENELSE three),
// 32 to 39 one, 40 to 47 are constants.
enum ExpressionType : int {
    EXPR_EQDEF = 0,
    EXPR_CASE = 1,
    EXPR_COLON = 2,
    EXPR_IFTHENELSE = 3,
    EXPR_IMPLIES = 4,
    EXPR_IFF = 5,
    EXPR_OR = 6,
    EXPR_XOR = 7,
    EXPR_XNOR = 8,
    EXPR_AND = 9,
    EXPR_EQUAL = 10,
    EXPR_NOTEQUAL = 11,
    EXPR_LT = 12,
    EXPR_GT = 13,
    EXPR_LE = 14,
    EXPR_GE = 15,
    EXPR_UNION = 16,
    EXPR_SETIN = 17,
    EXPR_MOD = 18,
    EXPR_PLUS = 19,
    EXPR_MINUS = 20,
    EXPR_TIMES = 21,
    EXPR_DIVIDE = 22,
    EXPR_BIT = 23,
    EXPR_LSHIFT = 24,
    EXPR_RSHIFT = 25,
    EXPR_LROTATE = 26,
    EXPR_RROTATE = 27,
    EXPR_BIT_SELECTION = 28,
    EXPR_CONCATENATION = 29,
    EXPR_EXTEND = 30,
    EXPR_WRESIZE = 31,
    EXPR_NOT = 32,
    EXPR_UMINUS = 33,
    EXPR_NEXT = 34,
    EXPR_SMALLINIT = 35,
    EXPR_CAST_BOOL = 36,
    EXPR_CAST_WORD1 = 37,
    EXPR_CAST_SIGNED = 38,
    EXPR_CAST_UNSIGNED = 39,
    EXPR_FALSE = 40,
    EXPR_TRUE = 41,
    EXPR_NUMBER = 42,
    EXPR_NUMBER_UNSIGNED_WORD = 43,
    EXPR_NUMBER_SIGNED_WORD = 44,
    EXPR_NUMBER_FRAC = 45,
    EXPR_NUMBER_REAL = 46,
    EXPR_NUMBER_EXP = 47
};

// The library's node types by arity and kind, and their API operators.
class BrannocExpressionUtil {
public:
    static bool is_binary_operator(NodeType type);
    static bool is_ternary_operator(NodeType type);
    static bool is_unary_operator(NodeType type);
    static bool is_constant_node(NodeType type);
    static bool is_identifier_node(NodeType type);

    // A node type outside the operator table gives -1.
    static ExpressionType expression_type(NodeType type);
    // A value outside 0 to 47 gives 0.
    static NodeType get_Brannoc_type(ExpressionType type);

    // The quoted name under which a predicate is declared as a variable.
    static std::string predicate_name(const Expression& expression);
};

} // namespace brannoc

#endif
