// The encoder's frame (fresh names, leaves, cache, retraction, refused
// formats), the FP-BV combination with scripted listeners, and the
// floating-point term helpers against IEEEFloat.
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/fp/fpbvcombination.h"
#include "zentrov/theory/fp/fpbvencoder.h"
#include "zentrov/theory/fp/fptermhelpers.h"
#include "zentrov/utils/configuration.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/logger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

using zent::IEEEFloat;
using zent::QNumber;
using zent::Term;
using zent::TermManager;
using zent::fp::FpBvEncoder;

// The manager is a parameter because the encoder tests work with two of them, and a term must be
// made in the manager that will handle it.
const Term* constant(TermManager& tm, const std::string& name, const zent::DataType* type) {
    return tm.make_constant(tm.make_symbol(name, type));
}

// ---- Encoder frame ----------------------------------------------------------------------

struct EncoderFrame : ::testing::Test {
    // The encoder is given both managers once and reads terms of src while building its results in
    // dst, so both are declared before it and outlive it.
    EncoderFrame() : encoder(&src, &dst) {}
    TermManager src;
    TermManager dst;
    FpBvEncoder encoder;
};

// Concrete rounding modes become numerals of dst, while leaves without a fixed value become fresh
// constants. The rounding variable is named .fp.r1 and the bit-vector leaf after it is still
// .fp.bv1, so rounding leaves count separately.
TEST_F(EncoderFrame, RoundingLeavesAndFloatLeavesAreNamedByTheirCounters) {
    std::vector<const Term*> side;
    for (const Term* r : {src.make_fprounding_even(), src.make_fprounding_zero(),
                          src.make_fprounding_plus_inf(), src.make_fprounding_minus_inf()}) {
        // The encoding must be looked up in dst: is_number is asked of the manager that owns the
        // numeral, not of src, which owns r.
        QNumber v;
        ASSERT_TRUE(dst.is_number(encoder.get_bv_encoding(r, &side)->get_symbol(), &v));
        EXPECT_TRUE(side.empty());
    }
    const Term* rm = constant(src, "rm", src.get_fprounding_type());
    const Term* r = encoder.get_bv_encoding(rm, &side);
    EXPECT_STREQ(r->get_symbol()->get_name(), ".fp.r1");
    EXPECT_TRUE(side.empty());

    // Bit-vector and float leaves share one counter.
    const Term* b = constant(src, "b", src.get_bv_type(3));
    const Term* x = constant(src, "x", src.get_fp_type(3, 2));
    EXPECT_STREQ(encoder.get_bv_encoding(b, &side)->get_symbol()->get_name(), ".fp.bv1");
    EXPECT_TRUE(side.empty());
    EXPECT_STREQ(encoder.get_bv_encoding(x, &side)->get_symbol()->get_name(), ".fp.f2");
    EXPECT_EQ(side.size(), 1u);
    // Again: cached, no side constraint.
    const Term* again = encoder.get_bv_encoding(x, &side);
    EXPECT_EQ(again, encoder.get_cached(x));
    EXPECT_TRUE(side.empty());
}

// The new bit-vector terms are collected while the conversion is encoded and are handed out once
// by get_new_bv_terms. Operands come before the term that uses them, the second operand first: c
// is numbered 1, a is 2 and the sum is 3.
TEST_F(EncoderFrame, UnsignedConversionOfASumMakesThreeBitVectorLeaves) {
    // The vector starts with an unrelated term so that two outcomes can be told apart: when there
    // is nothing new the call returns false and leaves the vector alone, and when there is
    // something it replaces the content.
    std::vector<const Term*> leaves{src.make_true()};
    EXPECT_FALSE(encoder.get_new_bv_terms(leaves));
    EXPECT_EQ(leaves.size(), 1u);
    const Term* a = constant(src, "a", src.get_bv_type(4));
    const Term* c = constant(src, "c", src.get_bv_type(4));
    const Term* sum = src.make_bv_add(a, c);
    const Term* t = src.make_fp_from_ubv(3, 2, src.make_fprounding_even(), sum);
    std::vector<const Term*> side;
    encoder.get_bv_encoding(t, &side);
    ASSERT_TRUE(encoder.get_new_bv_terms(leaves));
    EXPECT_EQ(leaves, (std::vector<const Term*>{c, a, sum}));
    EXPECT_STREQ(encoder.get_cached(c)->get_symbol()->get_name(), ".fp.bv1");
    EXPECT_STREQ(encoder.get_cached(a)->get_symbol()->get_name(), ".fp.bv2");
    EXPECT_STREQ(encoder.get_cached(sum)->get_symbol()->get_name(), ".fp.bv3");
    // The previous successful call took the pending terms, so a second call without an encoding in
    // between has nothing to report.
    EXPECT_FALSE(encoder.get_new_bv_terms(leaves));
}

// The order of first encoding is x, then lt together with y, then neg. Retracting lt therefore
// drops lt, y and neg. Although y is an operand of lt, it goes too, because it was first reached
// through lt.
TEST_F(EncoderFrame, RetractUptoForgetsTheTermAndEverythingAfterIt) {
    const Term* x = constant(src, "x", src.get_fp_type(3, 2));
    const Term* y = constant(src, "y", src.get_fp_type(3, 2));
    const Term* lt = src.make_fp_lt(x, y);
    const Term* neg = src.make_fp_neg(x);
    std::vector<const Term*> side;
    encoder.get_bv_encoding(x, &side);
    encoder.get_bv_encoding(lt, &side);
    encoder.get_bv_encoding(neg, &side);
    // The pointer is kept so that the check after the retraction can tell a surviving encoding
    // from one built anew.
    const Term* ex = encoder.get_cached(x);
    // Asked again after lt: x keeps its place before lt, so that retracting
    // lt leaves the encoding that earlier terms share.
    encoder.get_bv_encoding(x, &side);
    encoder.retract_upto(lt);
    EXPECT_EQ(encoder.get_cached(lt), nullptr);
    EXPECT_EQ(encoder.get_cached(y), nullptr);
    EXPECT_EQ(encoder.get_cached(neg), nullptr);
    EXPECT_EQ(encoder.get_cached(x), ex);
    // The four rounding constants stay.
    EXPECT_NE(encoder.get_cached(src.make_fprounding_even()), nullptr);
}

TEST_F(EncoderFrame, DebugTrackingNamesIntermediatesByTheirLabels) {
    // The flag has to be set before the encoding is requested, since the named intermediates are
    // introduced while the circuit is built.
    encoder.set_debug_flag(true);
    const Term* x = constant(src, "x", src.get_fp_type(3, 2));
    std::vector<const Term*> side;
    encoder.get_bv_encoding(src.make_fp_mul(src.make_fprounding_zero(), x, x), &side);
    std::set<std::string> names;
    for (const Term* s : side) {
        // With tracking on, an intermediate shows up among the side constraints as a binary term
        // whose first child is the named constant. Other constraints of that shape may be
        // collected as well, which does no harm because only the presence of the labels is
        // checked.
        if (s->get_arity() == 2 && s->get_child(0)->get_arity() == 0) {
            names.insert(s->get_child(0)->get_symbol()->get_name());
        }
    }
    for (const char* label : {"mul_mant", "mul_exp", "mul_result", "round_ret", "pack_res_exp",
                              "denorm_shift_rshift", "round_sticky_bit"}) {
        EXPECT_TRUE(names.count(label)) << label;
    }
}

// Formats without a stored significand bit or with a one-bit exponent only
// come from the flat API; they are refused.
TEST_F(EncoderFrame, FormatsTooNarrowForTheCircuitsAreRefused) {
    std::vector<const Term*> side;
    // The pair is exponent width, then stored significand width. So {1, 3} has the one-bit
    // exponent and {3, 0} has no stored significand bit.
    for (auto f : {std::pair<unsigned, unsigned>{1, 3}, {3, 0}}) {
        const Term* x = constant(src, "n" + std::to_string(f.first) + std::to_string(f.second),
                                 src.get_fp_type(f.first, f.second));
        EXPECT_THROW(encoder.get_bv_encoding(src.make_fp_isnan(x), &side), zent::Exception);
    }
}

// ---- FP-BV combination ------------------------------------------------------------------

struct ScriptedListener : zent::FpBvCombListener {
    void set_fp_bv_combination(zent::FpBvCombination* c) override { combination = c; }
    void fp_bv_comb_notify_tell(const Term* t) override { told.push_back(t); }
    // For a term without a script, operator[] inserts and returns an empty vector, so the listener
    // then reports no bits at all.
    void fp_bv_comb_get_bits_value(const Term* t, std::vector<zent::lbool>& out) override {
        out = values[t];
    }
    zent::FpBvCombination* combination = nullptr;
    std::vector<const Term*> told;
    std::map<const Term*, std::vector<zent::lbool>> values;
};

struct Combination : ::testing::Test {
    // The combination is declared last because it takes pointers to the manager, the solver and
    // the logger, and is connected to both listeners. The stream, the verbosity and the section
    // are set up here because the tests compare the exact text of the log.
    Combination() : dpll(&config.dpll, &tm), comb(&tm, &dpll, &logger) {
        logger.set_stream(out);
        logger.set_verbosity(4);
        logger.enable_section("FPBV");
        comb.set_bv_listener(&bv);
        comb.set_fp_listener(&fp);
    }
    std::string text(const Term* t) {
        std::ostringstream s;
        s << t;
        return s.str();
    }
    TermManager tm;
    zent::Configuration config;
    zent::DpllSolver dpll;
    zent::Logger logger;
    std::ostringstream out;
    ScriptedListener bv;
    ScriptedListener fp;
    zent::FpBvDpllCombination comb;
};

// A term stays inactive only if both listeners give the same defined value for its bits. In the
// second case both sides say {true, undefined}: they agree, yet the undefined bit still causes
// activation.
TEST_F(Combination, ActivationByTheThreeValuedComparison) {
    using zent::l_False;
    using zent::l_True;
    using zent::l_Undef;
    using V = std::vector<zent::lbool>;
    struct Case {
        const char* name;
        V bv, fp;
        bool activates;
    };
    const Case cases[] = {
        {"equal defined", {l_True, l_False}, {l_True, l_False}, false},
        {"one undefined bit-vector bit", {l_True, l_Undef}, {l_True, l_Undef}, true},
        {"mismatch", {l_True, l_False}, {l_True, l_True}, true},
        {"floating-point bit undefined", {l_True, l_False}, {l_Undef, l_False}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name is part of the symbol, so the cases do not share a term or its activation
        // state.
        const Term* t = constant(tm, std::string("w") + c.name, tm.get_bv_type(2));
        comb.tell_term(t);
        EXPECT_EQ(bv.told.back(), t);
        bv.values[t] = c.bv;
        fp.values[t] = c.fp;
        // The log is emptied just before the call so that the search below sees only what this
        // activation wrote.
        out.str("");
        EXPECT_EQ(comb.activate_interface_equalities(), c.activates);
        const std::string log = out.str();
        EXPECT_EQ(log.find("FPBV comb - activated: " + text(t) + "\n") != std::string::npos,
                  c.activates)
            << log;
        std::vector<const Term*> bits;
        comb.get_bits(t, bits);
        ASSERT_EQ(bits.size(), 2u);
        // The bits are kept out of the solver's decisions until activation, which turns them into
        // decision variables. This is the effect of activation on the search, and the return value
        // only reports that it happened.
        EXPECT_EQ(dpll.is_decision_var(dpll.proxy_for_term(bits[0])), c.activates);
        if (c.activates) {
            // Not compared again, even though the values still differ.
            out.str("");
            EXPECT_FALSE(comb.activate_interface_equalities());
            EXPECT_NE(out.str().find("FPBV comb - " + text(t) + " is already active\n"),
                      std::string::npos);
        }
        // Without this the term would stay registered and take part in the activation calls of the
        // following cases.
        comb.retract_term(t);
    }
}

// Both listeners are needed for a comparison. With one absent, the call returns before it compares
// or logs anything.
TEST_F(Combination, AMissingListenerGivesFalseWithoutALogLine) {
    zent::FpBvDpllCombination lone(&tm, &dpll, &logger);
    lone.set_bv_listener(&bv);
    const Term* t = constant(tm, "w", tm.get_bv_type(2));
    lone.tell_term(t);
    // Undefined bits would force activation if the comparison ran, so the false result below can
    // only come from the missing listener.
    bv.values[t] = {zent::l_Undef, zent::l_Undef};
    out.str("");
    EXPECT_FALSE(lone.activate_interface_equalities());
    EXPECT_EQ(out.str(), "");
}

TEST_F(Combination, BitNamesFloatsOtherSortsAndASecondTell) {
    const Term* x = constant(tm, "x", tm.get_fp_type(3, 4));
    comb.tell_term(x);
    EXPECT_EQ(fp.told.back(), x);
    std::vector<const Term*> bits;
    comb.get_bits(x, bits);
    // The width of a float is sign, exponent and stored significand: 1 + 3 + 4 = 8 bits.
    ASSERT_EQ(bits.size(), 8u);
    const std::string stem = "." + std::to_string(x->get_id());
    // Bits are named after the id of the term and not after its symbol, in the form .id[index].
    EXPECT_EQ(std::string(comb.get_bit(x, 7)->get_symbol()->get_name()), stem + "[7]");
    EXPECT_FALSE(dpll.is_decision_var(dpll.proxy_for_term(bits[7])));
    // A second tell is not filtered out: it appends another eight bits and notifies the listener
    // again. The plain names are taken by then, so the new ones get a suffix, and bits[15] is
    // index 7 of the second batch. The total of 16 rather than 24 shows that get_bits replaces the
    // content of its output vector.
    comb.tell_term(x);
    comb.get_bits(x, bits);
    ASSERT_EQ(bits.size(), 16u);
    EXPECT_EQ(std::string(bits[15]->get_symbol()->get_name()), stem + "[7]_0");
    EXPECT_EQ(fp.told.size(), 2u);

    // A term that is neither a bit-vector nor a float is accepted without bits and reaches neither
    // listener, so the count stays at the two notifications for x.
    const Term* p = constant(tm, "p", tm.get_bool_type());
    comb.tell_term(p);
    comb.get_bits(p, bits);
    EXPECT_TRUE(bits.empty());
    EXPECT_EQ(fp.told.size() + bv.told.size(), 2u);
    // An entry without bits is passed over by activation.
    bv.values[x] = std::vector<zent::lbool>(16, zent::l_True);
    fp.values[x] = bv.values[x];
    EXPECT_FALSE(comb.activate_interface_equalities());

    std::vector<zent::lbool> values;
    // The values come from the solver's assignment and not from the listeners: both scripts say
    // true for x, but nothing has been assigned in the solver, so all 16 are undefined.
    comb.get_bits_value(x, values);
    EXPECT_EQ(values, std::vector<zent::lbool>(16, zent::l_Undef));
}

// The variables of bits popped with a backtrack point are the atoms made
// after the pop: the term has no bits until told again, which leaves those
// atoms decision variables.
TEST_F(Combination, BitsPoppedWithABacktrackPoint) {
    const Term* w = constant(tm, "w", tm.get_bv_type(2));
    dpll.push_backtrack_point();
    comb.tell_term(w);
    dpll.pop_backtrack_point();
    std::vector<int> atoms;
    // Three atoms are more than the two bits of w, so both variables released by the pop are taken
    // again.
    for (int i = 0; i < 3; ++i) {
        int v = -1;
        dpll.make_proxy(constant(tm, "a" + std::to_string(i), tm.get_bool_type()), v);
        atoms.push_back(v);
    }
    std::vector<const Term*> bits;
    comb.get_bits(w, bits);
    EXPECT_TRUE(bits.empty());
    // Asking for a bit of a term that has none gives null, so callers must check before using the
    // result.
    EXPECT_EQ(comb.get_bit(w, 0), nullptr);
    comb.tell_term(w);
    for (int v : atoms) {
        EXPECT_TRUE(dpll.is_decision_var(v)) << v;
    }
    comb.get_bits(w, bits);
    ASSERT_EQ(bits.size(), 2u);
    // The second tell creates new bits that start outside the decisions again, just as after a
    // first tell.
    EXPECT_FALSE(dpll.is_decision_var(dpll.proxy_for_term(bits[0])));
}

// The check looks at the form of the name and at whether the solver knows the atom. The name needs
// a leading dot, then digits, then digits in brackets. Either run of digits may be empty, as in
// .[], and a suffix after the closing bracket is accepted. The last row has a proper name but no
// proxy and is rejected.
TEST_F(Combination, DebugHasBitByName) {
    struct Row {
        const char* name;
        bool proxied;
        bool has;
    };
    const Row rows[] = {
        {".12[3]", true, true},  {".[]", true, true},     {".12[3]_0", true, true},
        {"12[3]", true, false},  {".1a[3]", true, false}, {".12[3", true, false},
        {".12]3[", true, false}, {".12[x]", true, false}, {".7[1]", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Term* b = constant(tm, r.name, tm.get_bool_type());
        if (r.proxied) {
            int v = -1;
            dpll.make_proxy(b, v);
        }
        EXPECT_EQ(comb.debug_has_bit(b), r.has);
    }
    const Term* x = constant(tm, "y", tm.get_bv_type(1));
    comb.tell_term(x);
    // A bit made by tell_term passes without an explicit make_proxy, because the combination has
    // already introduced its variable.
    EXPECT_TRUE(comb.debug_has_bit(comb.get_bit(x, 0)));
}

// ---- Term helpers -----------------------------------------------------------------------

struct Helpers : ::testing::Test {
    // Installing the simplifier is separate from using it. The tests below choose with
    // enable_simplifications whether it is applied, and switch it off again before the fixture is
    // torn down.
    Helpers() : simplifier(&tm) { tm.set_simplifier(&simplifier); }
    TermManager tm;
    zent::StdTermSimplifier simplifier;
};

TEST_F(Helpers, AlienTerminalAndConcreteRounding) {
    const zent::DataType* f = tm.get_fp_type(3, 2);
    const Term* x = constant(tm, "x", f);
    const Term* y = constant(tm, "y", f);
    const Term* rm = constant(tm, "rm", tm.get_fprounding_type());
    const Term* b = constant(tm, "b", tm.get_bv_type(6));
    const Term* g = tm.make_uninterpreted_function(
        tm.make_symbol("g", tm.get_function_type({tm.get_bv_type(6)}, f)), {b});
    const Term* r = tm.make_uninterpreted_function(
        tm.make_symbol("r", tm.get_function_type({f}, tm.get_fprounding_type())), {x});
    const Term* sum = tm.make_fp_add(rm, x, y);
    // In format (3,2) the number 12 is 0 011 00 in bits: exponent field 3, which equals the bias,
    // and significand zero, so the value is 1.0.
    const Term* one = tm.make_fp_bits_number(QNumber(12L), 3, 2);
    struct Row {
        const char* name;
        const Term* t;
        bool alien, terminal;
    };
    // The two properties are independent. An uninterpreted function is both alien and terminal,
    // the conversion to a bit-vector is alien only, and the conversion from an unsigned bit-vector
    // is terminal only. An equality is alien as soon as one side is, whichever side that is.
    const Row rows[] = {
        {"variable", x, false, true},
        {"sum", sum, false, false},
        {"numeral", one, false, true},
        {"rounding variable", rm, false, true},
        {"rounding constant", tm.make_fprounding_zero(), false, true},
        {"rounding function", r, true, true},
        {"float function", g, true, true},
        {"equality of floats", tm.make_equal(x, sum), false, false},
        {"equality with an alien side", tm.make_equal(g, x), true, false},
        {"equality with an alien second side", tm.make_equal(x, g), true, false},
        {"to ieee bit-vector", tm.make_fp_as_ieeebv(x), true, false},
        {"from unsigned", tm.make_fp_from_ubv(3, 2, rm, b), false, true},
        {"from ieee", tm.make_fp_from_ieeebv(3, 2, b), false, false},
        {"bit-vector", b, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(zent::fp::is_alien(&tm, row.t), row.alien);
        EXPECT_EQ(zent::fp::is_terminal(&tm, row.t), row.terminal);
    }
    EXPECT_TRUE(zent::fp::is_concrete_rounding(&tm, tm.make_fprounding_minus_inf()));
    EXPECT_FALSE(zent::fp::is_concrete_rounding(&tm, rm));
}

// Random terms over three leaves of (3,2) against the test's own IEEE
// evaluation.
TEST_F(Helpers, EvaluateWithModelMatchesIEEEOnRandomTerms) {
    const IEEEFloat::format fmt(3, 2);
    const zent::DataType* f = tm.get_fp_type(3, 2);
    const Term* leaves[] = {constant(tm, "a", f), constant(tm, "b", f), constant(tm, "c", f)};
    // The index is also stored in IEEEFloat::rm below, so this order must match its numbering of
    // the rounding modes. Swapping two entries would make the term and its expected value round
    // differently.
    const Term* modes[] = {tm.make_fprounding_even(), tm.make_fprounding_zero(),
                           tm.make_fprounding_plus_inf(), tm.make_fprounding_minus_inf()};
    // The fixed seed makes a failing round reproducible.
    std::mt19937 rng(5);
    // A value of format (3,2) has 1 + 3 + 2 = 6 bits, hence the 64 patterns. Patterns that
    // from_bits refuses with an error are drawn again.
    auto pick_value = [&]() {
        for (;;) {
            try {
                return IEEEFloat::from_bits(QNumber(static_cast<long>(rng() % 64)), fmt);
            } catch (const IEEEFloat::error&) {
            }
        }
    };
    for (int round = 0; round < 200; ++round) {
        // The model holds only the leaves and is what the tested function sees. The other map also
        // records the expected value of each term that grow builds.
        zent::hsh::HashMap<const Term*, IEEEFloat> model;
        std::map<const Term*, IEEEFloat> value;
        for (const Term* l : leaves) {
            model[l] = value[l] = pick_value();
        }
        // A random expression of depth 3, with its value beside it.
        std::function<const Term*(int)> grow = [&](int depth) -> const Term* {
            if (depth == 0 || rng() % 4 == 0) {
                return leaves[rng() % 3];
            }
            // The two operands are grown in separate statements because the order in which
            // function arguments are evaluated is unspecified, and a different order would change
            // the sequence of random draws.
            const Term* l = grow(depth - 1);
            const Term* r = grow(depth - 1);
            const unsigned mode = rng() % 4;
            // This is a copy, so setting its rounding mode and computing in place leave the
            // recorded value of l untouched. The compound operators round by the mode of their
            // left operand.
            IEEEFloat v = value.at(l);
            v.rm = mode;
            const Term* t;
            switch (rng() % 5) {
            case 0:
                t = tm.make_fp_add(modes[mode], l, r);
                v += value.at(r);
                break;
            case 1:
                t = tm.make_fp_sub(modes[mode], l, r);
                v -= value.at(r);
                break;
            case 2:
                t = tm.make_fp_mul(modes[mode], l, r);
                v *= value.at(r);
                break;
            case 3:
                t = tm.make_fp_div(modes[mode], l, r);
                v /= value.at(r);
                break;
            default:
                t = tm.make_fp_neg(l);
                v.self_neg();
                break;
            }
            value[t] = v;
            return t;
        };
        const Term* l = grow(3);
        const Term* r = grow(3);
        const bool was_on = round % 2 == 0;
        // The switch is left as set here, so the terms of the next round are grown under it: those
        // of round 1 with simplification on, those of round 2 with it off.
        tm.enable_simplifications(was_on);
        const Term* got = zent::fp::evaluate_with_model(&tm, model, l);
        ASSERT_NE(got, nullptr);
        QNumber bits;
        ASSERT_TRUE(tm.is_number(got->get_symbol(), &bits));
        // Comparing bit patterns rather than floats tells the two zeros apart and lets a NaN match
        // itself.
        EXPECT_EQ(bits.to_str(), value.at(l).get_bits().to_str());
        const Term* lt = zent::fp::evaluate_with_model(&tm, model, tm.make_fp_lt(l, r));
        EXPECT_EQ(lt, value.at(l) < value.at(r) ? tm.make_true() : tm.make_false());
        // Evaluation may change the switch for its own work, but has to hand it back in the state
        // it found, whether that was on or off.
        EXPECT_EQ(tm.is_simplification_enabled(), was_on);
    }
    tm.enable_simplifications(false);
}

TEST_F(Helpers, EvaluationFailsOnAnUnvaluedRoundingVariableAndRestoresTheSwitch) {
    const zent::DataType* f = tm.get_fp_type(3, 2);
    const Term* a = constant(tm, "a", f);
    const Term* rm = constant(tm, "rm", tm.get_fprounding_type());
    zent::hsh::HashMap<const Term*, IEEEFloat> model;
    // The bits of 13 are 0 011 01, which is 1.25 in format (3,2).
    model[a] = IEEEFloat::from_bits(QNumber(13L), IEEEFloat::format(3, 2));
    for (bool on : {false, true}) {
        tm.enable_simplifications(on);
        // The model has no value for rm, so the sum cannot be reduced to a numeral and the result
        // is null.
        EXPECT_EQ(zent::fp::evaluate_with_model(&tm, model, tm.make_fp_add(rm, a, a)), nullptr);
        EXPECT_EQ(tm.is_simplification_enabled(), on);
        // A term in the model is its value without a look at its arguments.
        const Term* sum = tm.make_fp_mul(rm, a, a);
        // Only the whole product gets a value. Since rm is still unvalued, evaluation would fail
        // as above if it went down to the arguments.
        model[sum] = model[a];
        EXPECT_EQ(zent::fp::evaluate_with_model(&tm, model, sum),
                  tm.make_fp_bits_number(QNumber(13L), 3, 2));
        // The visit marks belong to the manager and are shared by its traversals. A mark left
        // behind, particularly by the failed evaluation, would make a later traversal take a term
        // as already visited.
        EXPECT_TRUE(std::none_of(tm.get_visit_marks()->begin(), tm.get_visit_marks()->end(),
                                 [](bool b) { return b; }));
    }
    tm.enable_simplifications(false);
}

} // namespace
