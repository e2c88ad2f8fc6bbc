/*
 * Checks BrannocExpressionUtil's translation between the API's operator numbers and the core node
 * types, together with its arity predicates, against one hand-written table. The first test walks
 * the rows in both directions. The arity test walks the same rows and then sweeps the node types
 * that no row mentions, so an operator added to a predicate without a row here makes the sweep
 * fail if its type lies in 100 to 255. The calls are static and need no environment.
 */
#include "expression_api/expression_util.h"

#include <gtest/gtest.h>

namespace {

using brannoc::BrannocExpressionUtil;
using brannoc::ExpressionType;

struct Row {
    int value;
    int node_type;
};

// Each operator's number and node type, as the expression printer names them.
const Row kTable[] = {
    {0, 147},  {1, 152},  {2, 153},  {3, 154},  {4, 163},  {5, 164},  {6, 165},  {7, 166},
    {8, 167},  {9, 168},  {10, 191}, {11, 192}, {12, 193}, {13, 194}, {14, 195}, {15, 196},
    {16, 197}, {17, 198}, {18, 199}, {19, 200}, {20, 201}, {21, 202}, {22, 203}, {23, 208},
    {24, 220}, {25, 221}, {26, 222}, {27, 223}, {28, 224}, {29, 225}, {30, 230}, {31, 236},
    {32, 169}, {33, 204}, {34, 205}, {35, 206}, {36, 226}, {37, 227}, {38, 228}, {39, 229},
    {40, 149}, {41, 150}, {42, 161}, {43, 215}, {44, 216}, {45, 217}, {46, 218}, {47, 219},
};

TEST(ExpressionUtil, OperatorTableMapsBothWays) {
    // The loop below casts plain integers, so these two lines are what ties enumerator names to
    // the numbers in the table.
    EXPECT_EQ(brannoc::EXPR_AND, 9);
    EXPECT_EQ(brannoc::EXPR_NUMBER_EXP, 47);
    for (const Row& row : kTable) {
        ExpressionType type = static_cast<ExpressionType>(row.value);
        EXPECT_EQ(BrannocExpressionUtil::get_Brannoc_type(type), row.node_type) << row.value;
        EXPECT_EQ(BrannocExpressionUtil::expression_type(static_cast<NodeType>(row.node_type)),
                  type)
            << row.value;
    }
}

TEST(ExpressionUtil, ValuesOutsideTheTableGiveZero) {
    // 48 is one past the last row and -1 one before the first, so both ends of the range are
    // tried.
    EXPECT_EQ(BrannocExpressionUtil::get_Brannoc_type(static_cast<ExpressionType>(48)), 0);
    EXPECT_EQ(BrannocExpressionUtil::get_Brannoc_type(static_cast<ExpressionType>(-1)), 0);
}

// The arity classes agree with the numbering: 0 to 31 binary (CASE and IFTHENELSE ternary),
// 32 to 39 unary, 40 to 47 constants; every other core node type is in no class but the
// identifier and FAILURE ones.
TEST(ExpressionUtil, ArityClassesFollowTheNumbering) {
    // Indexed by node type, so a row's node type must stay below 256; the largest now is 236.
    int classified[256] = {};
    for (const Row& row : kTable) {
        NodeType t = static_cast<NodeType>(row.node_type);
        classified[row.node_type] = 1;
        // Row 1 (node type 152) and row 3 (154) lie in the 0 to 31 range but must be ternary and
        // not binary.
        bool ternary = row.value == 1 || row.value == 3;
        EXPECT_EQ(BrannocExpressionUtil::is_ternary_operator(t), ternary) << row.value;
        EXPECT_EQ(BrannocExpressionUtil::is_binary_operator(t), row.value <= 31 && !ternary)
            << row.value;
        EXPECT_EQ(BrannocExpressionUtil::is_unary_operator(t), row.value >= 32 && row.value <= 39)
            << row.value;
        EXPECT_EQ(BrannocExpressionUtil::is_constant_node(t), row.value >= 40) << row.value;
        EXPECT_FALSE(BrannocExpressionUtil::is_identifier_node(t)) << row.value;
    }
    for (int type = 100; type < 256; ++type) {
        if (classified[type] != 0) {
            continue;
        }
        NodeType t = static_cast<NodeType>(type);
        EXPECT_FALSE(BrannocExpressionUtil::is_binary_operator(t)) << type;
        EXPECT_FALSE(BrannocExpressionUtil::is_ternary_operator(t)) << type;
        EXPECT_FALSE(BrannocExpressionUtil::is_unary_operator(t)) << type;
        // FAILURE is the one type reaching this check that must count as a constant.
        EXPECT_EQ(BrannocExpressionUtil::is_constant_node(t), type == FAILURE) << type;
        EXPECT_EQ(BrannocExpressionUtil::is_identifier_node(t), type == ATOM || type == DOT)
            << type;
    }
}

} // namespace
