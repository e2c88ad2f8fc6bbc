/*
 * Expression texts drawn from a seeded generator become the bodies of defines in one model, which
 * load_random_model loads and whose define names it collects. That call has to come first, since
 * the other helpers work on the loaded symbols and their encoding. A test then builds a trace with
 * random_complete_trace, lets the evaluator compute values on it, and turns a step into a cube.
 * encoding_agrees compares a computed value with the body under that cube, while other_value
 * supplies wrong values for tests that need a mismatch.
 */
#ifndef TESTS_CORE_TRACE_EVAL_DEFINE_ORACLE_H
#define TESTS_CORE_TRACE_EVAL_DEFINE_ORACLE_H

// Random DEFINEs over Booleans, small ranges and words of width at most 4, reading current,
// next and input values, in a model read by the library's reader; random complete steps of a
// trace over it; and the BDD encoding as the second computation of a define's value: under the
// assignment of a step (as a cube of the variables' bits) the body must equal the value.

#include "tests/core/trace/trace_env.h"

#include "core/trace/eval/trace_eval.h"

#include <random>
#include <string>
#include <vector>

namespace define_oracle {

// Texts of random expressions of a type.
class DefineGen {
public:
    // Every choice draws from this one generator, so adding or removing a draw changes the texts
    // that follow it for the same seed.
    explicit DefineGen(unsigned seed) : rng_(seed) {}

    std::string boolean(int depth) {
        // Each recursive call passes depth - 1, so generation ends here at the latest. The leaves
        // mix state, frozen, input and next operands with constants, which spreads the defines
        // over the categories.
        if (depth <= 0) {
            return pick({"a", "b", "fz", "ib", "next(a)", "next(b)", "TRUE", "FALSE"});
        }
        switch (below(9)) {
        case 0:
            return "!" + boolean(depth - 1);
        // Two labels on one branch double its weight: binary connectives come up in 2 of 9 draws,
        // the other branches in 1 of 9.
        case 1:
        case 2:
            return "(" + boolean(depth - 1) + " " + pick({"&", "|", "xor", "xnor", "->", "<->"}) +
                   " " + boolean(depth - 1) + ")";
        case 3:
            return "(" + integer(depth - 1) + " " + pick({"=", "!=", "<", ">", "<=", ">="}) + " " +
                   integer(depth - 1) + ")";
        case 4: {
            // The width, 2 to 4, is drawn once and used for both operands, because a comparison
            // needs words of equal width.
            int width = 2 + below(3);
            return "(" + word(width, depth - 1) + " " + pick({"=", "!=", "<", ">", "<=", ">="}) +
                   " " + word(width, depth - 1) + ")";
        }
        case 5:
            return "(signed(" + word(3, depth - 1) + ") " + pick({"<", ">="}) + " signed(" +
                   word(3, depth - 1) + "))";
        case 6:
            // The closing TRUE branch makes the case exhaustive, so some branch applies under any
            // assignment.
            return "case " + boolean(depth - 1) + " : " + boolean(depth - 1) +
                   "; TRUE : " + boolean(depth - 1) + "; esac";
        case 7:
            return "(" + integer(depth - 1) + (coin() ? " in {0, 2, 5})" : " in 1..2)");
        default:
            return boolean(depth - 1);
        }
    }

    std::string integer(int depth) {
        // One draw in four stops early, so expressions of varying size appear at the same depth.
        if (depth <= 0 || below(4) == 0) {
            return pick({"r", "q", "fr", "ir", "next(r)", "0", "1", "3"});
        }
        switch (below(4)) {
        case 0:
        case 1:
            // Division is left out, so no divisor can be zero. Values stay small too: leaves are
            // at most 4, so three nested levels of products reach at most 4^8 = 65536.
            return "(" + integer(depth - 1) + " " + pick({"+", "-", "*"}) + " " +
                   integer(depth - 1) + ")";
        case 2:
            return "(" + boolean(depth - 1) + " ? " + integer(depth - 1) + " : " +
                   integer(depth - 1) + ")";
        default:
            return "(-" + integer(depth - 1) + ")";
        }
    }

    // An unsigned word of the width, 2 to 4.
    std::string word(int width, int depth) {
        if (depth <= 0 || below(4) == 0) {
            return leaf(width);
        }
        switch (below(9)) {
        case 0:
            return "!" + word(width, depth - 1);
        case 1:
        case 2:
            return "(" + word(width, depth - 1) + " " + pick({"&", "|", "xor", "+", "-", "*"}) +
                   " " + word(width, depth - 1) + ")";
        case 3:
            // The shift amount runs from 0 to the width inclusive; for width 3 it is one of 0, 1,
            // 2 and 3.
            return "(" + word(width, depth - 1) + " " + pick({"<<", ">>"}) + " " +
                   std::to_string(below(width + 1)) + ")";
        case 4:
            // Two words of width 2 concatenate to exactly 4 bits. Narrower results are cut from a
            // word of width 4 instead: width 3 takes bits 2:0.
            if (width == 4) {
                return "(" + word(2, depth - 1) + " :: " + word(2, depth - 1) + ")";
            }
            return word(4, depth - 1) + "[" + std::to_string(width - 1) + ":0]";
        case 5:
            // Extending by one bit needs an operand one bit narrower. For width 2 that would be a
            // word of width 1, below the supported range, so a word of width 3 is resized down
            // instead.
            if (width > 2) {
                return "extend(" + word(width - 1, depth - 1) + ", 1)";
            }
            return "resize(" + word(3, depth - 1) + ", 2)";
        case 6:
            return "(" + boolean(depth - 1) + " ? " + word(width, depth - 1) + " : " +
                   word(width, depth - 1) + ")";
        case 7:
            // The signed operand makes the shift copy the sign bit, as in 100 becoming 110 for
            // width 3; the outer conversion returns the result to the unsigned type the callers
            // expect.
            return "unsigned(signed(" + word(width, depth - 1) + ") >> 1)";
        default:
            return word(width, depth - 1);
        }
    }

    // Uniform over 0 to n - 1; n has to be at least 1, as the distribution's bounds are inclusive.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool coin() { return below(2) == 1; }

private:
    std::string leaf(int width) {
        switch (below(4)) {
        case 0:
            // The literal's value stays below 2^width, for instance 0ud3_0 to 0ud3_7 for width 3,
            // so it fits the declared width.
            return "0ud" + std::to_string(width) + "_" + std::to_string(below(1 << width));
        case 1:
            // Only width 3 has an input word, iu, so the other widths fall back to their state
            // variable.
            if (width == 3) {
                return pick({"u3", "iu", "next(u3)"});
            }
            return width == 2 ? "u2" : "u4";
        default:
            return width == 2 ? pick({"u2", "next(u2)"}) : width == 3 ? "u3" : "u4";
        }
    }
    std::string pick(std::vector<const char*> options) {
        return options[(size_t)below((int)options.size())];
    }

    std::mt19937 rng_;
};

// A model of the variables the generated expressions read, with the DEFINEs given.
inline std::string model_with(const std::vector<std::string>& bodies) {
    // The names and word widths declared here must match the leaves DefineGen emits; a leaf added
    // there needs its declaration here.
    std::string text = "MODULE main\n"
                       "VAR a : boolean; b : boolean; r : 0..3; q : 1..4;\n"
                       "    u2 : unsigned word[2]; u3 : unsigned word[3]; u4 : unsigned word[4];\n"
                       "IVAR ib : boolean; ir : 0..3; iu : unsigned word[3];\n"
                       "FROZENVAR fz : boolean; fr : 0..2;\n"
                       "DEFINE\n";
    for (size_t i = 0; i < bodies.size(); ++i) {
        // The names d0, d1 and so on follow the position in bodies, and load_random_model rebuilds
        // the same names to look the defines up.
        text += "  d" + std::to_string(i) + " := " + bodies[i] + ";\n";
    }
    return text;
}

} // namespace define_oracle

class DefineOracleEnv : public TraceEnv {
public:
    // Loads the model with count random defines of every type, after one define of each
    // category.
    void load_random_model(unsigned seed, int count) {
        define_oracle::DefineGen gen(seed);
        // These bodies are fixed so that coverage of the define categories does not depend on the
        // seed. In order they read state, input, state and input, next, state and next, input and
        // next, and all three.
        std::vector<std::string> bodies = {"a & b",           "!ib",         "a xor ib",
                                           "next(a)",         "next(r) = r", "next(u3) = iu",
                                           "next(r) = r + ir"};
        // The fixed bodies come on top of the requested number: a count of 60 gives 67 defines, d0
        // to d66.
        count += (int)bodies.size();
        for (int i = (int)bodies.size(); i < count; ++i) {
            switch (i % 3) {
            case 0:
                bodies.push_back(gen.boolean(3));
                break;
            case 1:
                bodies.push_back(gen.integer(3));
                break;
            default:
                bodies.push_back(gen.word(2 + gen.below(3), 3));
                break;
            }
        }
        // A failed load returns from this function before any name is collected, and callers wrap
        // the call in the same macro to stop as well.
        ASSERT_NO_FATAL_FAILURE(load_model(define_oracle::model_with(bodies)));
        for (int i = 0; i < count; ++i) {
            defines.push_back(qname("d" + std::to_string(i)));
        }
    }

    // A random value of the variable's type.
    node_ptr random_value(node_ptr var, std::mt19937& rng) {
        SymbType_ptr type = SymbTable_get_var_type(st, var);
        if (SymbType_is_boolean(type)) {
            return boolean_value(std::bernoulli_distribution(0.5)(rng));
        }
        if (SymbType_is_word(type)) {
            int width = SymbType_get_word_width(type);
            // Covers the full range of the width, such as 0 to 7 for width 3.
            return uword(std::uniform_int_distribution<uint64_t>(0, (1u << width) - 1)(rng), width);
        }
        std::vector<node_ptr> values;
        // Types that are neither Boolean nor word are taken as a list of values, which must not be
        // empty: the index bound below is the size minus one.
        for (node_ptr v = SymbType_get_enum_type_values(type); v != nullptr; v = cdr(v)) {
            values.push_back(car(v));
        }
        return values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(rng)];
    }

    // A trace of the given number of steps with every variable assigned (inputs from the second
    // step on).
    Trace_ptr random_complete_trace(int steps, std::mt19937& rng) {
        Trace_ptr trace = new_trace();
        NodeList_ptr vars = Trace_get_symbols(trace);
        for (int k = 0; k < steps; ++k) {
            TraceIter step = k == 0 ? Trace_first_iter(trace) : Trace_append_step(trace);
            for (ListIter_ptr it = NodeList_get_first_iter(vars); !ListIter_is_end(it);
                 it = ListIter_get_next(it)) {
                node_ptr var = NodeList_get_elem_at(vars, it);
                // Besides symbols that are no variables, this skips inputs at the first step,
                // which no transition enters, and frozen variables after it, since their value is
                // set once.
                if (!SymbTable_is_symbol_var(st, var) ||
                    (k == 0 && SymbTable_is_symbol_input_var(st, var)) ||
                    (k > 0 && SymbTable_is_symbol_frozen_var(st, var))) {
                    continue;
                }
                EXPECT_TRUE(Trace_step_put_value(trace, step, var, random_value(var, rng)));
            }
        }
        return trace;
    }

    // The cube of the step's assignment: its state and frozen values, and the values of the
    // next step as next state and inputs.
    bdd_ptr assignment_cube(Trace_ptr trace, TraceIter step) {
        hash_ptr values = trace_eval_make_environment(trace, step);
        bdd_ptr cube = bdd_true(dd);
        StTableIterator* gen = st_init_gen(values);
        void* key;
        void* value;
        while (st_gen(gen, &key, &value) != 0) {
            // A key without a value adds no constraint to the cube.
            if (value == nullptr) {
                continue;
            }
            // Keys may be variables or NEXT nodes; both go into the equality unchanged, so next
            // values constrain the next-state bits.
            bdd_ptr equality =
                BddEnc_expr_to_bdd(bdd_enc, find(EQUAL, (node_ptr)key, (node_ptr)value), nullptr);
            // The conjunction replaces the cube in place, after which the reference to the single
            // equality is released.
            bdd_and_accumulate(dd, &cube, equality);
            bdd_free(dd, equality);
        }
        st_free_gen(gen);
        free_assoc(values);
        return keep(cube);
    }

    // Under the cube the encoding gives the define's body the value.
    bool encoding_agrees(node_ptr define, node_ptr value, bdd_ptr cube) {
        // The cube fixes the variables the body reads, so the body has one value under it. A wrong
        // value makes the equality false there and the entailment fails.
        node_ptr body = SymbTable_get_define_flatten_body(st, define);
        bdd_ptr holds = keep(BddEnc_expr_to_bdd(bdd_enc, find(EQUAL, body, value), nullptr));
        return bdd_entailed(dd, cube, holds);
    }

    // A different value of the same kind.
    node_ptr other_value(node_ptr value) {
        // A number simply grows by one, even past its variable's range, while a word wraps within
        // its width: 3 in width 2 becomes 0. Anything that is no Boolean constant or number is
        // read as a word.
        switch (node_get_type(value)) {
        case TRUE:
            return no();
        case FALSE:
            return yes();
        case NUMBER:
            return num(node_get_int(value) + 1);
        default: {
            auto number = (WordNumber_ptr)car(value);
            int width = WordNumber_get_width(number);
            return uword((WordNumber_get_unsigned_value(number) + 1) % (1u << width), width);
        }
        }
    }

    // Names of the loaded defines in the order of their bodies, so the fixed ones come first.
    std::vector<node_ptr> defines;
};

#endif
