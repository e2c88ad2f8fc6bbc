// Booleanisation against direct evaluation: random well-typed expressions over Booleans,
// signed and unsigned words of widths 1 to 4, an enumeration and a range, using every operator of
// the scalar and word rules. Under every assignment the expression folded by the expression
// layer's constant operators and its Boolean form evaluated on the bits agree wherever the input
// is defined, and the Boolean form is undefined only where the input is.

#include "tests/core/compile/booleanize_env.h"
#include "tests/core/compile/expr_gen.h"

#include <string>
#include <vector>

namespace {

class BooleanizeOracleTest : public RandomModelEnv {
public:
    // Assignments under which the input was undefined, and those under which both sides were.
    int undefined_inputs = 0;
    int undefined_both = 0;

    // Compares the two sides under every assignment; false when the expression was skipped.
    bool check(const std::string& text) {
        node_ptr expr = parse(text);
        if (expr == nullptr) {
            return false;
        }
        node_ptr flat = nullptr;
        std::string flatten_error =
            error_of([&] { flat = Compile_FlattenSexpExpandDefine(st, expr, nullptr); });
        EXPECT_EQ("no error", flatten_error) << text;
        if (flat == nullptr) {
            return false;
        }
        std::vector<node_ptr> vars;
        collect_vars(flat, false, &vars);
        if (bit_count(vars) > 10) {
            return false;
        }
        node_ptr converted = nullptr;
        std::string error = error_of([&] { converted = Compile_detexpr2bexpr(enc(), expr); });
        EXPECT_EQ("no error", error) << text;
        if (converted == nullptr) {
            return false;
        }

        for (const Assignment& values : assignments(vars)) {
            node_ptr direct = eval3(flat, values);
            node_ptr boolean = eval3(converted, encode_values(values));
            // Where the input is undefined the bits may still decide: undefined values are per
            // bit, and a comparison or connective of bits absorbs them (a zero fill bit never
            // equals one); the expression layer's if-then-else drops a FAILURE beside a constant
            // branch with a warning.
            if (direct == nullptr) {
                ++undefined_inputs;
                undefined_both += boolean == nullptr ? 1 : 0;
                continue;
            }
            if (direct != boolean) {
                std::string shown_values;
                for (const auto& entry : values) {
                    shown_values += shown(entry.first) + "=" + shown(entry.second) + " ";
                }
                ADD_FAILURE() << text << "\n  under " << shown_values << "\n  direct "
                              << (direct == nullptr ? "undefined" : shown(direct)) << ", Boolean "
                              << (boolean == nullptr ? "undefined" : shown(boolean))
                              << "\n  Boolean form " << shown(converted);
                return true;
            }
        }
        return true;
    }
};

TEST_F(BooleanizeOracleTest, RandomExpressionsAgreeWithDirectEvaluation) {
    ExprGen gen(20261217u, [this](bool left, std::string operand, std::string amount) {
        return rotation(left, operand, amount);
    });
    int checked = 0;
    for (int attempt = 0; attempt < 1000 && checked < 200; ++attempt) {
        if (check(gen.boolean(3))) {
            ++checked;
        }
        if (HasFailure()) {
            return;
        }
    }
    EXPECT_GT(checked, 100);
    // Undefined values are not lost wholesale: a good share reaches the Boolean form.
    EXPECT_GT(undefined_both * 3, undefined_inputs) << undefined_both << " of " << undefined_inputs;
}

TEST_F(BooleanizeOracleTest, HandPickedCornersAgreeWithDirectEvaluation) {
    for (const char* text : {
             "(u4 / 0ub4_0000) = u4",
             "(0ub4_1001 mod 0ub4_0000) = u4",
             "(s3 / 0sb3_000) < s3",
             "(s4 / s4) = 0sb4_0001",
             "(s4 mod signed(s2 :: u2)) = s4 mod 0sb4_0011",
             "(u4 << k2) = (u4 >> r)",
             "(s4 >> r) = s4",
             "(s1 + s1) = -s1",
             "resize(s4, 2) = s2",
             "extend(s2, 2) = s4",
             "(case a : u2; b : 0ub2_01; esac) = u2",
             "(r / (r - 1)) = 1",
             "(case a : e; esac) = red",
         }) {
        EXPECT_TRUE(check(text)) << text;
    }
    struct Rotation {
        bool left;
        const char* operand;
        const char* amount;
    } rotations_table[] = {
        {true, "u3", "3"},  {false, "0ub3_101", "2"},  {false, "0ub3_101", "r"},
        {true, "s4", "k2"}, {false, "0sb4_1001", "4"}, {true, "u1", "r"},
    };
    for (const Rotation& row : rotations_table) {
        std::string name = rotation(row.left, row.operand, row.amount);
        EXPECT_TRUE(check("(" + name + " = " + row.operand + ")"))
            << row.operand << " " << row.amount;
    }
}

} // namespace
