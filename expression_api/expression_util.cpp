/*
 * Sorts the library's node types by arity and kind, and translates between them and the API's
 * ExpressionType values. One table, kNodeTypes, serves both directions: an API value is the index
 * of its node type, and a search of the entries leads back to the index. The arity and kind tests
 * do not use the table but compare node types by number, so they rest on the order of the NodeType
 * enumeration. Nothing here keeps state between calls.
 */
#include "expression_api/expression_util.h"

#include "expression_api/expression.h"

#include <sstream>

namespace brannoc {

namespace {

// Node type of every ExpressionType, indexed by its value.
constexpr NodeType kNodeTypes[] = {EQDEF,
                                   CASE,
                                   COLON,
                                   IFTHENELSE,
                                   IMPLIES,
                                   IFF,
                                   OR,
                                   XOR,
                                   XNOR,
                                   AND,
                                   EQUAL,
                                   NOTEQUAL,
                                   LT,
                                   GT,
                                   LE,
                                   GE,
                                   UNION,
                                   SETIN,
                                   MOD,
                                   PLUS,
                                   MINUS,
                                   TIMES,
                                   DIVIDE,
                                   BIT,
                                   LSHIFT,
                                   RSHIFT,
                                   LROTATE,
                                   RROTATE,
                                   BIT_SELECTION,
                                   CONCATENATION,
                                   EXTEND,
                                   WRESIZE,
                                   NOT,
                                   UMINUS,
                                   NEXT,
                                   SMALLINIT,
                                   CAST_BOOL,
                                   CAST_WORD1,
                                   CAST_SIGNED,
                                   CAST_UNSIGNED,
                                   FALSE,
                                   TRUE,
                                   NUMBER,
                                   NUMBER_UNSIGNED_WORD,
                                   NUMBER_SIGNED_WORD,
                                   NUMBER_FRAC,
                                   NUMBER_REAL,
                                   NUMBER_EXP};

// The assertion below ties the length to EXPR_NUMBER_EXP, 47, plus one. It checks only the length,
// so an entry must also stand at the index of its enumerator: CASE is entry 1 because EXPR_CASE is
// 1.
constexpr int kExpressionTypeCount = sizeof(kNodeTypes) / sizeof(kNodeTypes[0]);
static_assert(kExpressionTypeCount == 48, "one node type per ExpressionType");

} // namespace

bool BrannocExpressionUtil::is_binary_operator(NodeType type) {
    // A range such as IMPLIES to AND covers whatever NodeType places between its two ends, so a
    // type added there counts as binary with no change here.
    return type == EQDEF || type == COLON || (type >= IMPLIES && type <= AND) ||
           (type >= EQUAL && type <= DIVIDE) || type == BIT ||
           (type >= LSHIFT && type <= CONCATENATION) || type == EXTEND || type == WRESIZE;
}

bool BrannocExpressionUtil::is_ternary_operator(NodeType type) {
    return type == CASE || type == IFTHENELSE;
}

bool BrannocExpressionUtil::is_unary_operator(NodeType type) {
    return type == NOT || type == UMINUS || type == NEXT || type == SMALLINIT ||
           (type >= CAST_BOOL && type <= CAST_UNSIGNED);
}

bool BrannocExpressionUtil::is_constant_node(NodeType type) {
    // FAILURE counts as a constant but has no entry in kNodeTypes, so a node that passes this test
    // need not have an ExpressionType.
    return type == FAILURE || type == FALSE || type == TRUE || type == NUMBER ||
           (type >= NUMBER_UNSIGNED_WORD && type <= NUMBER_EXP);
}

bool BrannocExpressionUtil::is_identifier_node(NodeType type) {
    return type == ATOM || type == DOT;
}

ExpressionType BrannocExpressionUtil::expression_type(NodeType type) {
    // The first match gives the result, so each node type should stand in the table once.
    // IFTHENELSE is found at index 3, which is EXPR_IFTHENELSE.
    for (int i = 0; i < kExpressionTypeCount; ++i) {
        if (kNodeTypes[i] == type) {
            return static_cast<ExpressionType>(i);
        }
    }
    // The enum has int as its fixed underlying type, so it can hold -1 although no enumerator has
    // that value. Callers have to test for it before they use the result as an operator.
    return static_cast<ExpressionType>(-1);
}

NodeType BrannocExpressionUtil::get_Brannoc_type(ExpressionType type) {
    int index = static_cast<int>(type);
    // Both ends are tested because the enum can hold any int. The -1 of expression_type thus
    // becomes node type 0 instead of an index before the table.
    if (index < 0 || index >= kExpressionTypeCount) {
        return static_cast<NodeType>(0);
    }
    return kNodeTypes[index];
}

std::string BrannocExpressionUtil::predicate_name(const Expression& expression) {
    // The quotes are part of the returned text and the rest is what print writes, so two
    // expressions that print alike get the same name.
    std::ostringstream text;
    text << '"';
    expression.print(text);
    text << '"';
    return text.str();
}

} // namespace brannoc
