// The circuits of the AIG word clausifier against the direct clausifier and
// the SMT-LIB semantics: for every input assignment, unit propagation over
// the clauses of each bit-blast mode forces the result bits to the same
// value, and the assignment it reaches satisfies every clause.
#include "tests/zentrov/theory/bv/bv_testing.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace bvtesting;
using zent::IEEEFloat;
using zent::bv::AigWordClausifier;
using zent::bv::WordClausifier;
using zent::bv::WordClausifierInterface;

// The clauses of one circuit and the literals of its inputs and result.
struct ModeCircuit {
    // Has to hold the finished circuit before the first call of value(), which builds the
    // propagator from its clauses.
    RecordingSink sink;
    // One entry per input term, in the order given to build_circuit; value() matches its numbers
    // to them by position.
    std::vector<BvLitList> inputs;
    BvLitList out;
    // Made by the first call of value() and reused for all later assignments.
    std::unique_ptr<Propagator> propagator;

    // The result's value with the inputs at the given values; -1 when a bit
    // stays open or the clauses are not satisfied.
    std::int64_t value(const std::vector<std::uint64_t>& values) {
        if (!propagator) {
            propagator.reset(new Propagator(sink.clauses));
        }
        BvLitList assumed;
        // Runs over the inputs, not the values, so surplus values are ignored. The tests use this
        // to pass {a, b} to a unary operator too. Fewer values than inputs would read past the
        // end.
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            assume_value(assumed, inputs[i], values[i]);
        }
        // The inputs are free, so no assignment of them may lead to a conflict.
        EXPECT_TRUE(propagator->run(assumed));
        // Forced result bits alone would not show that the circuit has a model; every clause must
        // hold as well.
        EXPECT_TRUE(propagator->all_satisfied());
        return propagated_value(*propagator, out);
    }
};

// Builds the circuit of t over its inputs in a clausifier; an AIG
// clausifier is shared between circuits, each under a backtrack point of its
// own, so that its labels and the new sink start together.
void build_circuit(WordClausifierInterface& c, ModeCircuit& k, const Term* t,
                   const std::vector<const Term*>& inputs) {
    // Inputs are encoded before the result, so that their literals exist and are known whatever
    // the circuit later folds away.
    for (const Term* x : inputs) {
        c.notify_interface_term(x, k.sink);
        BvLitList copy;
        // The copy is not used. The call is made for its effect: it encodes the input, whose own
        // bits get_bits() can then return as literals instead of open ones.
        EXPECT_TRUE(c.make_bits(x, copy, k.sink));
        BvLitList bits;
        EXPECT_TRUE(c.get_bits(x, bits)) << x->to_str();
        k.inputs.push_back(bits);
    }
    c.notify_interface_term(t, k.sink);
    EXPECT_TRUE(c.make_bits(t, k.out, k.sink)) << t->to_str();
}

struct AigCircuits : ::testing::Test {
    const Term* bv_var(const std::string& name, unsigned w) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(w)));
    }
    TermManager tm;
};

// Mode 0 is the direct clausifier, mode 1 the AIG without logic synthesis and mode 2 the AIG with
// it. Each is compared with op.eval and not just with the others.
TEST_F(AigCircuits, EveryOperatorAtWidthsOneToFourAgreesInEveryMode) {
    for (unsigned w = 1; w <= 4; ++w) {
        const Term* x = bv_var("ax" + std::to_string(w), w);
        const Term* y = bv_var("ay" + std::to_string(w), w);
        // The two AIG clausifiers serve all operators of a width, while the direct one is new for
        // each operator.
        AigWordClausifier tseitin(&tm, false);
        AigWordClausifier synthesis(&tm, true);
        for (const Op& op : operators(w)) {
            SCOPED_TRACE(op.name + " at width " + std::to_string(w));
            const Term* t = op.make(tm, x, y);
            // A unary operator gets x alone, so y is no input of its circuit.
            const std::vector<const Term*> inputs =
                op.arity == 2 ? std::vector<const Term*>{x, y} : std::vector<const Term*>{x};
            WordClausifier direct(&tm);
            ModeCircuit modes[3];
            build_circuit(direct, modes[0], t, inputs);
            WordClausifierInterface* aig[2] = {&tseitin, &synthesis};
            for (int m = 0; m < 2; ++m) {
                // Every ModeCircuit has a sink that numbers its own atoms. Labels left from the
                // previous operator would name literals of another sink, and the pop removes them;
                // the clauses already recorded in the circuit stay.
                aig[m]->push_backtrack_point();
                build_circuit(*aig[m], modes[m + 1], t, inputs);
                aig[m]->pop_backtrack_point();
            }
            const std::uint64_t n = std::uint64_t(1) << w;
            for (std::uint64_t a = 0; a < n; ++a) {
                // A unary operator runs once per a, with b = 0. A binary one at width 4 runs over
                // 16 * 16 = 256 pairs.
                for (std::uint64_t b = 0; b < (op.arity == 2 ? n : 1); ++b) {
                    // Signed like the result of value(), where -1 means an open bit; an expected
                    // value here has at most four bits and cannot be mistaken for it.
                    const std::int64_t expected = static_cast<std::int64_t>(op.eval(a, b));
                    for (int m = 0; m < 3; ++m) {
                        ASSERT_EQ(modes[m].value({a, b}), expected)
                            << "mode " << m << " inputs " << a << " " << b;
                    }
                }
            }
        }
    }
}

// Terms share one clausifier per width and mode, so later requests meet the
// labels of earlier ones.
TEST_F(AigCircuits, RandomNestedTermsUpToWidthEightAgreeInEveryMode) {
    // A fixed seed, so that a failure comes back on the next run.
    std::mt19937 rng(61);
    for (unsigned w = 1; w <= 8; ++w) {
        SCOPED_TRACE("width " + std::to_string(w));
        // Three variables at odd widths, two at even ones.
        const unsigned nvars = 2 + w % 2;
        std::vector<const Term*> vars;
        for (unsigned i = 0; i < nvars; ++i) {
            vars.push_back(bv_var("ar" + std::to_string(w) + "_" + std::to_string(i), w));
        }
        RandomTerms gen(tm, w, vars, rng);
        std::unique_ptr<WordClausifierInterface> clausifiers[3] = {
            std::unique_ptr<WordClausifierInterface>(new WordClausifier(&tm)),
            std::unique_ptr<WordClausifierInterface>(new AigWordClausifier(&tm, false)),
            std::unique_ptr<WordClausifierInterface>(new AigWordClausifier(&tm, true))};
        // One sink per mode for all rounds of a width. The shared clausifiers reuse their literals
        // from round to round, so the clauses have to gather in one place.
        RecordingSink sinks[3];
        std::vector<BvLitList> var_bits[3];
        // The variables are encoded up front and their literals kept, as every round assumes
        // values for the same ones.
        for (int m = 0; m < 3; ++m) {
            for (const Term* v : vars) {
                clausifiers[m]->notify_interface_term(v, sinks[m]);
                BvLitList copy;
                clausifiers[m]->make_bits(v, copy, sinks[m]);
                BvLitList bits;
                clausifiers[m]->get_bits(v, bits);
                var_bits[m].push_back(bits);
            }
        }
        for (int round = 0; round < 8; ++round) {
            // Rounds 0, 3 and 6 ask for an atom, the other five for a word.
            const bool is_atom = round % 3 == 0;
            RandomTerms::Node node = is_atom ? gen.atom(2) : gen.word(3);
            SCOPED_TRACE(node.term->to_str());
            BvLitList out[3];
            for (int m = 0; m < 3; ++m) {
                WordClausifierInterface& c = *clausifiers[m];
                if (is_atom) {
                    // An atom yields a single literal; as a list of one bit it is read back below
                    // in the same way as a word.
                    out[m] = {c.bit_blast(node.term, sinks[m])};
                } else {
                    c.notify_interface_term(node.term, sinks[m]);
                    ASSERT_TRUE(c.make_bits(node.term, out[m], sinks[m]));
                }
            }
            const unsigned total = w * nvars;
            // With up to 8 input bits every assignment is tried: 256 for two variables of width 4.
            // Three variables of width 3 have 9 bits and get 40 random assignments instead.
            const std::uint64_t count = total <= 8 ? std::uint64_t(1) << total : 40;
            std::vector<std::vector<std::uint64_t>> assignments;
            for (std::uint64_t k = 0; k < count; ++k) {
                std::vector<std::uint64_t> values;
                for (unsigned i = 0; i < nvars; ++i) {
                    // In the full case k is cut into fields of w bits: at width 4, k = 58 gives 10
                    // to the first variable and 3 to the second.
                    values.push_back(total <= 8 ? (k >> (i * w)) & mask(w) : gen.pick(1u << w));
                }
                // The assignments are drawn once, before the loop over the modes, so that every
                // mode is tested on the same ones.
                assignments.push_back(values);
            }
            for (int m = 0; m < 3; ++m) {
                // Made anew in each round, because the sink has gained clauses since the last one.
                Propagator p(sinks[m].clauses);
                for (const auto& values : assignments) {
                    BvLitList assumed;
                    for (unsigned i = 0; i < nvars; ++i) {
                        assume_value(assumed, var_bits[m][i], values[i]);
                    }
                    ASSERT_TRUE(p.run(assumed)) << "mode " << m;
                    ASSERT_EQ(propagated_value(p, out[m]),
                              static_cast<std::int64_t>(node.eval(values)))
                        << "mode " << m;
                }
            }
        }
    }
}

// fp.to_bv over every pattern of small formats, with constant rounding
// modes and a rounding-mode variable: IEEEFloat's conversion for the finite
// patterns, and in every mode the direct clausifier's forced result for the
// others. fp.as_ieee_bv gives the pattern itself.
TEST_F(AigCircuits, FloatingPointWordsOfSmallFormatsAgreeInEveryMode) {
    // Pairs of exponent and stored significand widths. With the sign bit, (2, 2) has 2^5 = 32
    // patterns and (4, 3) has 2^8 = 256.
    const unsigned formats[][2] = {{2, 2}, {3, 2}, {2, 3}, {4, 3}};
    const Term* rm = tm.make_constant(tm.make_symbol("arm", tm.get_fprounding_type()));
    AigWordClausifier tseitin(&tm, false);
    AigWordClausifier synthesis(&tm, true);
    WordClausifierInterface* aig[2] = {&tseitin, &synthesis};
    for (WordClausifierInterface* c : aig) {
        // The hooks for the floating-point operators exist only while this is on, so it is set
        // before any circuit is built.
        c->set_fp_combination(true);
    }
    for (const auto& format : formats) {
        const unsigned e = format[0];
        const unsigned m = format[1];
        const std::uint64_t patterns = std::uint64_t(1) << (e + m + 1);
        const Term* x = tm.make_constant(
            tm.make_symbol("ax" + std::to_string(e) + std::to_string(m), tm.get_fp_type(e, m)));
        const Term* as_bv = tm.make_fp_as_ieeebv(x);
        for (int a = 0; a < 2; ++a) {
            aig[a]->push_backtrack_point();
            ModeCircuit k;
            build_circuit(*aig[a], k, as_bv, {x});
            aig[a]->pop_backtrack_point();
            for (std::uint64_t pattern = 0; pattern < patterns; ++pattern) {
                ASSERT_EQ(k.value({pattern}), static_cast<std::int64_t>(pattern));
            }
        }
        for (unsigned width : {1u, 3u, 8u}) {
            // Kinds 0 to 3 fix a constant rounding mode; kind 4 leaves it to the variable rm,
            // which then becomes a second input.
            for (int kind = 0; kind <= 4; ++kind) {
                SCOPED_TRACE("format (" + std::to_string(e) + "," + std::to_string(m) + ") width " +
                             std::to_string(width) + " mode " + std::to_string(kind));
                const Term* rounding = kind < 4 ? mode_term(tm, all_modes[kind]) : rm;
                const Term* t = tm.make_fp_to_bv(width, rounding, x);
                const std::vector<const Term*> inputs =
                    kind < 4 ? std::vector<const Term*>{x} : std::vector<const Term*>{x, rm};
                WordClausifier direct(&tm);
                direct.set_fp_combination(true);
                ModeCircuit modes[3];
                build_circuit(direct, modes[0], t, inputs);
                for (int a = 0; a < 2; ++a) {
                    aig[a]->push_backtrack_point();
                    build_circuit(*aig[a], modes[a + 1], t, inputs);
                    aig[a]->pop_backtrack_point();
                }
                for (IEEEFloat::rounding_mode mode : all_modes) {
                    // A circuit with a constant mode is checked for that mode only, the one with
                    // the variable for all of them.
                    if (kind < 4 && mode != all_modes[kind]) {
                        continue;
                    }
                    for (std::uint64_t pattern = 0; pattern < patterns; ++pattern) {
                        // The mode is passed every time; with a constant mode there is one input
                        // and the second value is ignored.
                        const std::int64_t reference = modes[0].value({pattern, mode});
                        // A negative result means that the direct clausifier left a bit open, and
                        // there would be nothing to compare with.
                        ASSERT_GE(reference, 0) << pattern;
                        std::uint64_t expected = 0;
                        // Where this returns false there is no expected number, and the AIG modes
                        // are held to the direct clausifier's result alone.
                        if (expected_conversion(pattern, e, m, width, mode, expected)) {
                            ASSERT_EQ(reference, static_cast<std::int64_t>(expected)) << pattern;
                        }
                        for (int a = 1; a < 3; ++a) {
                            ASSERT_EQ(modes[a].value({pattern, mode}), reference)
                                << "mode " << a << " pattern " << pattern << " rounding " << mode;
                        }
                    }
                }
            }
        }
    }
}

// Single precision with a rounding-mode variable, in both encoder modes:
// the rounding cases, and values the exponent arithmetic must not wrap
// (subnormals and tiny normals round to 1 or -1 toward the infinity of their
// sign, zeros give 0 in every mode).
TEST_F(AigCircuits, SinglePrecisionRoundingTable) {
    // Copies the bits of the float without converting its value, since the input of the circuit is
    // the IEEE pattern.
    auto bits_of = [](float v) {
        std::uint32_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        return static_cast<std::uint64_t>(b);
    };
    float tiny = 0;
    const std::uint32_t one_ulp = 1;
    // The pattern 1 is the smallest positive subnormal, 2^-149.
    std::memcpy(&tiny, &one_ulp, sizeof tiny);
    // A normal number, yet so small that its exponent lies far below that of 1.
    const float below = std::ldexp(1.0f, -110);
    struct Row {
        float value;
        IEEEFloat::rounding_mode mode;
        std::int64_t result;
    };
    // 2.5 and 3.5 are ties and go to the even neighbours 2 and 4. The directed modes appear with
    // both signs, because for them the sign decides whether the magnitude grows.
    const Row rows[] = {
        {2.5f, IEEEFloat::RNE, 2},   {3.5f, IEEEFloat::RNE, 4},
        {-2.5f, IEEEFloat::RNE, -2}, {2.7f, IEEEFloat::RTZ, 2},
        {-2.7f, IEEEFloat::RTZ, -2}, {2.1f, IEEEFloat::RTP, 3},
        {-2.1f, IEEEFloat::RTP, -2}, {-2.1f, IEEEFloat::RTN, -3},
        {0.5f, IEEEFloat::RNE, 0},   {0.7f, IEEEFloat::RNE, 1},
        {1.5f, IEEEFloat::RNE, 2},   {0.3f, IEEEFloat::RNE, 0},
        {7.0f, IEEEFloat::RNE, 7},   {7.0f, IEEEFloat::RTZ, 7},
        {-7.0f, IEEEFloat::RTP, -7}, {-7.0f, IEEEFloat::RTN, -7},
        {tiny, IEEEFloat::RTP, 1},   {-tiny, IEEEFloat::RTN, -1},
        {tiny, IEEEFloat::RTN, 0},   {tiny, IEEEFloat::RNE, 0},
        {below, IEEEFloat::RTP, 1},  {-below, IEEEFloat::RTN, -1},
        {-below, IEEEFloat::RTZ, 0}, {0.0f, IEEEFloat::RTP, 0},
        {-0.0f, IEEEFloat::RTN, 0},  {0.0f, IEEEFloat::RTN, 0},
        {-0.0f, IEEEFloat::RTP, 0},  {123456.0f, IEEEFloat::RTN, 123456},
    };
    const Term* x = tm.make_constant(tm.make_symbol("as", tm.get_fp_type(8, 23)));
    const Term* rm = tm.make_constant(tm.make_symbol("asrm", tm.get_fprounding_type()));
    const Term* t = tm.make_fp_to_bv(32, rm, x);
    for (bool ls : {false, true}) {
        SCOPED_TRACE(ls ? "logic synthesis" : "tseitin");
        // Each encoder mode gets a clausifier and a circuit of its own, so no backtrack point is
        // needed here.
        AigWordClausifier c(&tm, ls);
        c.set_fp_combination(true);
        ModeCircuit k;
        build_circuit(c, k, t, {x, rm});
        for (const Row& row : rows) {
            // The mask turns a negative result into its 32-bit pattern: -2 becomes 4294967294. An
            // expected -1 thus becomes 4294967295 and stays distinct from the -1 that value()
            // returns for an open bit.
            EXPECT_EQ(k.value({bits_of(row.value), row.mode}), row.result & 0xffffffff)
                << row.value << " mode " << row.mode;
        }
    }
}

} // namespace
