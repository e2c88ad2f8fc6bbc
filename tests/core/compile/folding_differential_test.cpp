// Constant folding against GMP: random literal-only integer expressions read by the SMV reader,
// folded by the reader's constant resolution (the simplifying constructors) and by the constant
// operators of the BDD encoding with and without use_ansi_c_div_op, each compared with the exact
// value. A value in the 32-bit range must come out as that value; any other result must be the
// error, or the FAILURE, of an operation without a value; a literal beyond the range must be
// refused by the reader. FOLDING_EXPRESSIONS sets the number of expressions, FOLDING_SEED the
// seed of the first.

#include "core/wff/const_ops.h"
#include "tests/core/compile/flatten_env.h"
#include "tests/support/smv_integer_expressions.h"
#include "tests/support/test_scale.h"

#include <cstdlib>
#include <set>
#include <string>

namespace {

using smv_integers::Expressions;
using smv_integers::Outcome;

long environment_count(const char* name, long otherwise) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : otherwise;
}

class FoldingDifferential : public FlattenEnv {
protected:
    // The parsed expression, or null with the reader's report in *error.
    node_ptr read(const std::string& text, std::string* error) {
        node_ptr tree = nullptr;
        int status = 1;
        *error =
            error_of([&] { status = Parser_ReadSimpExprFromString(env, text.c_str(), &tree); });
        if (status != 0 || tree == nullptr) {
            if (*error == "no error") {
                *error = "parse failed";
            }
            return nullptr;
        }
        return cdr(car(tree));
    }

    // The parsed expression through the constant operators, a conditional taking the branch its
    // condition picks.
    node_ptr leaf_value(node_ptr e) {
        switch (node_get_type(e)) {
        case NUMBER:
            return ExprMgr_number(exprs, node_get_int(e));
        case TRUE:
            return ExprMgr_true(exprs);
        case FALSE:
            return ExprMgr_false(exprs);
        case FAILURE:
            return e;
        case UMINUS:
            return node_unary_minus(leaf_value(car(e)), nullptr, env);
        case CASE:
        case IFTHENELSE: {
            node_ptr condition = leaf_value(car(car(e)));
            if (node_is_failure(condition)) {
                return condition;
            }
            return leaf_value(ExprMgr_is_true(exprs, condition) ? cdr(car(e)) : cdr(e));
        }
        default:
            break;
        }
        node_ptr left = leaf_value(car(e));
        node_ptr right = leaf_value(cdr(e));
        switch (node_get_type(e)) {
        case PLUS:
            return node_plus(left, right, env);
        case MINUS:
            return node_minus(left, right, env);
        case TIMES:
            return node_times(left, right, env);
        case DIVIDE:
            return node_divide(left, right, env);
        case MOD:
            return node_mod(left, right, env);
        case LT:
            return node_lt(left, right, env);
        case LE:
            return node_le(left, right, env);
        case GT:
            return node_gt(left, right, env);
        case GE:
            return node_ge(left, right, env);
        case EQUAL:
            return node_equal(left, right, env);
        case NOTEQUAL:
            return node_not_equal(left, right, env);
        default:
            ADD_FAILURE() << "unexpected node type " << node_get_type(e);
            return ExprMgr_number(exprs, 0);
        }
    }

    // What the library gave, in the words of the oracle.
    std::string shown(const Outcome& expected) {
        return expected.ok ? expected.value.text() : "failure \"" + expected.failure + "\"";
    }
    std::string shown(node_ptr value) {
        if (node_is_failure(value)) {
            return std::string("failure \"") + ErrorMgr_failure_get_msg(errors, value) + "\"";
        }
        return node_get_type(value) == NUMBER ? std::to_string(node_get_int(value))
                                              : "(not a number)";
    }
};

TEST_F(FoldingDifferential, LiteralExpressionsFoldAsGmpComputes) {
    const long count = environment_count("FOLDING_EXPRESSIONS",
                                         (long)test_support::sample_size<size_t>(3000, 100000));
    const uint32_t seed = (uint32_t)environment_count("FOLDING_SEED", 61080000);
    Expressions expressions(seed);
    long disagreements = 0;
    long without_value = 0;
    long refused = 0;
    for (long n = 0; n < count && disagreements < 20; ++n) {
        const int root = expressions.make(1 + (int)(n % 5));
        const std::string text = expressions.text(root);
        // The constructors round toward zero whatever the option says.
        const bool ansi = n % 2 == 0;
        OptsHandler_set_bool_option_value(opts, OPT_USE_ANSI_C_DIV_OP, ansi);
        std::string disagreement;

        std::string error;
        node_ptr tree = read(text, &error);
        const std::string refused_literal = expressions.refused_literal(root);
        if (!refused_literal.empty()) {
            ++refused;
            if (tree != nullptr ||
                error.find("illegal integer: \"" + refused_literal + "\"") == std::string::npos) {
                disagreement = "literal " + refused_literal + " not refused: " + error;
            }
        } else if (tree == nullptr) {
            disagreement = "not read: " + error;
        } else {
            std::set<std::string> failures;
            const Outcome folded = expressions.folded(root, &failures);
            node_ptr value = nullptr;
            error = error_of([&] { value = CompileFlatten_resolve_number(st, tree, nullptr); });
            if (folded.ok) {
                const std::string got = error != "no error" ? error
                                        : value == nullptr  ? "no number"
                                                            : shown(value);
                if (got != folded.value.text()) {
                    disagreement = "folded " + got + ", exact " + folded.value.text();
                }
            } else {
                ++without_value;
                bool named = false;
                for (const std::string& failure : failures) {
                    named = named || error.find(failure) != std::string::npos;
                }
                if (!named) {
                    disagreement =
                        "folded with the report \"" + error + "\", exact: " + *failures.begin();
                }
            }
            const std::string expected = shown(expressions.evaluated(root, ansi));
            const std::string got = shown(leaf_value(tree));
            if (disagreement.empty() && got != expected) {
                disagreement = std::string("constant operators") +
                               (ansi ? "" : " (floor division)") + " gave " + got + ", exact " +
                               expected;
            }
        }
        if (!disagreement.empty()) {
            ++disagreements;
            ADD_FAILURE() << "seed " << seed << ", expression " << n << ": " << text << "\n"
                          << disagreement;
        }
    }
    OptsHandler_set_bool_option_value(opts, OPT_USE_ANSI_C_DIV_OP, true);
    EXPECT_EQ(0, disagreements);
    // The sample reaches both ends: results out of range and literals the reader refuses.
    EXPECT_GT(without_value, count / 20);
    EXPECT_GT(refused, 0);
    std::printf("%ld expressions (seed %u): %ld without a value, %ld refused by the reader, %ld "
                "disagreements\n",
                count, seed, without_value, refused, disagreements);
}

} // namespace
