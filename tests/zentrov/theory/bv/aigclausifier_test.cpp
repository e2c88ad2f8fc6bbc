// The frame of the AIG word clausifier: its clause requests and labels,
// backtrack points, retraction, terms it cannot give words, the hook table
// and its log lines.
#include "tests/zentrov/theory/bv/bv_testing.h"

#include <random>
#include <sstream>

namespace {

using namespace bvtesting;
using zent::QNumber;
using zent::bv::AigClauseSink;
using zent::bv::AigWordClausifier;

struct AigFrame : ::testing::Test {
    const Term* var(const std::string& name, unsigned w) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bv_type(w)));
    }
    const Term* boolean(const std::string& name) {
        return tm.make_constant(tm.make_symbol(name, tm.get_bool_type()));
    }
    TermManager tm;
};

// In both encoder modes.
const bool aig_modes[] = {false, true};

TEST_F(AigFrame, PredicatesThatFoldAreConstantsWithoutClauses) {
    const Term* x = var("x", 4);
    const Term* p = boolean("p");
    struct Row {
        const char* what;
        const Term* t;
        BvLit expected;
    };
    const Row rows[] = {
        {"x <=u x", tm.make_bv_ule(x, x), l_true},
        {"x <u x", tm.make_bv_ult(x, x), l_false},
        {"x = x", tm.make_equal(x, x), l_true},
        {"p and not p", tm.make_and(p, tm.make_not(p)), l_false},
        {"true", tm.make_true(), l_true},
        {"false", tm.make_false(), l_false},
        {"x & 0 = 0", tm.make_equal(tm.make_bv_and(x, bv_number(tm, 0, 4)), bv_number(tm, 0, 4)),
         l_true},
    };
    for (bool ls : aig_modes) {
        for (const Row& row : rows) {
            // A new clausifier and sink for each row, so that the counts start at zero and no
            // label of an earlier row can help.
            AigWordClausifier c(&tm, ls);
            RecordingSink sink;
            EXPECT_EQ(c.bit_blast(row.t, sink), row.expected) << row.what;
            EXPECT_TRUE(sink.clauses.empty()) << row.what;
            // Not even the inputs x and p get a literal when the predicate folds.
            EXPECT_EQ(sink.num_atoms(), 0) << row.what;
        }
    }
}

// true and false are the constant edges, never fresh inputs.
TEST_F(AigFrame, BooleanConstantsAreConstantEdges) {
    const Term* p = boolean("p");
    for (bool ls : aig_modes) {
        AigWordClausifier c(&tm, ls);
        RecordingSink sink;
        // Labels p first; the three requests below reduce to p or its complement and have to
        // return this very literal, with its sign turned in the last case.
        const BvLit lp = c.bit_blast(p, sink);
        EXPECT_EQ(c.bit_blast(tm.make_and(p, tm.make_true()), sink), lp);
        EXPECT_EQ(c.bit_blast(tm.make_or(p, tm.make_false()), sink), lp);
        EXPECT_EQ(c.bit_blast(tm.make_iff(p, tm.make_false()), sink), -lp);
        BvLitList bits;
        ASSERT_TRUE(c.get_bits(tm.make_true(), bits));
        EXPECT_EQ(bits, BvLitList{l_true});
        // The one atom is that of p. The constants took none.
        EXPECT_EQ(sink.num_atoms(), 1);
    }
}

// With proxies the circuit defines the sink's literal of the atom itself;
// an atom over a labelled node is tied to its proxy by two clauses.
TEST_F(AigFrame, ProxiesArePresetOrLinked) {
    const Term* x = var("x", 3);
    const Term* y = var("y", 3);
    const Term* lt = tm.make_bv_ult(x, y);
    for (bool ls : aig_modes) {
        AigWordClausifier c(&tm, ls);
        RecordingSink sink;
        // From here on the sink hands out a literal of its own for each atom, recorded in
        // proxy_of.
        sink.proxies = true;
        const BvLit l = c.bit_blast(lt, sink);
        EXPECT_EQ(l, sink.proxy_of[lt]);
        const std::size_t clauses = sink.clauses.size();
        // The negation is the same node seen through a complemented edge, and that node is already
        // labelled l.
        const Term* ge = tm.make_not(lt);
        const BvLit g = c.bit_blast(ge, sink);
        EXPECT_EQ(g, sink.proxy_of[ge]);
        // The node cannot take a second label, so the new proxy g is tied to it by g <-> not l,
        // which the two clauses below spell out.
        ASSERT_EQ(sink.clauses.size(), clauses + 2);
        EXPECT_EQ(sink.clauses[clauses], (BvLitList{l, g}));
        EXPECT_EQ(sink.clauses[clauses + 1], (BvLitList{-g, -l}));
        // Asked again, the atom's circuit is its proxy: nothing new.
        EXPECT_EQ(c.bit_blast(lt, sink), l);
        EXPECT_EQ(sink.clauses.size(), clauses + 2);
        // The bits are asked for after the predicates, and the propagator is built after both, so
        // that it sees every clause.
        BvLitList xb, yb;
        c.make_bits(x, xb, sink);
        c.make_bits(y, yb, sink);
        Propagator p(sink.clauses);
        for (std::uint64_t a = 0; a < 8; ++a) {
            for (std::uint64_t b = 0; b < 8; ++b) {
                BvLitList assumed;
                assume_value(assumed, xb, a);
                assume_value(assumed, yb, b);
                ASSERT_TRUE(p.run(assumed));
                // A forced literal has the value 1 for true and -1 for false, so exactly one of l
                // and g is true on each of the 64 pairs.
                EXPECT_EQ(p.value(l), a < b ? 1 : -1);
                EXPECT_EQ(p.value(g), a < b ? -1 : 1);
            }
        }
    }
}

// bit_blast_theory_eq makes the given literal mean the equality of two terms, and returns false
// when they can never be equal. The cases go from folded equalities through a shared one-bit
// circuit to whole words.
TEST_F(AigFrame, TheoryEqualities) {
    const Term* a = var("a", 1);
    const Term* b = var("b", 1);
    const Term* x = var("x", 3);
    const Term* y = var("y", 3);
    for (bool ls : aig_modes) {
        AigWordClausifier c(&tm, ls);
        RecordingSink sink;
        // Two distinct constants can never be equal: nothing is emitted.
        EXPECT_FALSE(
            c.bit_blast_theory_eq(sink.new_atom(), bv_number(tm, 2, 3), bv_number(tm, 6, 3), sink));
        EXPECT_TRUE(sink.clauses.empty());
        // A term and itself: the unit clause.
        const BvLit l0 = sink.new_atom();
        EXPECT_TRUE(c.bit_blast_theory_eq(l0, x, x, sink));
        ASSERT_EQ(sink.clauses.size(), 1u);
        EXPECT_EQ(sink.clauses[0], BvLitList{l0});
        // One-bit terms: the equality is a complemented edge, whose node
        // takes the negated literal, so that the circuit is lit itself.
        const BvLit l1 = sink.new_atom();
        EXPECT_TRUE(c.bit_blast_theory_eq(l1, a, b, sink));
        // Counted so that the next steps can show what each request adds: nothing for the same
        // equality, two clauses for a second literal.
        const std::size_t after_first = sink.clauses.size();
        // The plain request for a = b finds the circuit already labelled by l1 and returns that
        // literal.
        EXPECT_EQ(c.bit_blast(tm.make_equal(a, b), sink), l1);
        EXPECT_EQ(sink.clauses.size(), after_first);
        // Over the labelled circuit, exactly the two linking clauses.
        const BvLit l2 = sink.new_atom();
        EXPECT_TRUE(c.bit_blast_theory_eq(l2, a, b, sink));
        ASSERT_EQ(sink.clauses.size(), after_first + 2);
        EXPECT_EQ(sink.clauses[after_first], (BvLitList{-l1, l2}));
        EXPECT_EQ(sink.clauses[after_first + 1], (BvLitList{-l2, l1}));
        // Words: lit is the equality of every bit.
        const BvLit l3 = sink.new_atom();
        EXPECT_TRUE(c.bit_blast_theory_eq(l3, x, y, sink));
        BvLitList xb, yb, ab, bb;
        c.make_bits(x, xb, sink);
        c.make_bits(y, yb, sink);
        c.make_bits(a, ab, sink);
        c.make_bits(b, bb, sink);
        Propagator p(sink.clauses);
        // v packs all the inputs: x in bits 0 to 2, y in bits 3 to 5, a in bit 6 and b in bit 7.
        // For v = 81 this gives x = 1, y = 2, a = 1 and b = 0, so l3 and l1 are both false.
        for (std::uint64_t v = 0; v < 64 * 4; ++v) {
            BvLitList assumed;
            assume_value(assumed, xb, v & 7);
            assume_value(assumed, yb, (v >> 3) & 7);
            assume_value(assumed, ab, (v >> 6) & 1);
            assume_value(assumed, bb, (v >> 7) & 1);
            ASSERT_TRUE(p.run(assumed));
            EXPECT_EQ(p.value(l3), (v & 7) == ((v >> 3) & 7) ? 1 : -1);
            EXPECT_EQ(p.value(l1), ((v >> 6) & 1) == ((v >> 7) & 1) ? 1 : -1);
            // l2 has no circuit of its own; only the linking clauses force it to follow l1.
            EXPECT_EQ(p.value(l2), p.value(l1));
        }
    }
}

TEST_F(AigFrame, BitsOfTermsWithoutHooks) {
    const Term* x = var("x", 3);
    AigWordClausifier c(&tm, false);
    RecordingSink sink;
    const Term* sum = tm.make_bv_add(x, bv_number(tm, 1, 3));
    // Gives words to the terms under the sum but encodes nothing yet.
    c.notify_interface_term(sum, sink);
    // A marker value: a get_bits() that fails has to leave the list as it was.
    BvLitList bits = {7};
    EXPECT_FALSE(c.get_bits(sum, bits));
    EXPECT_EQ(bits, BvLitList{7});
    // A variable that was not handed to the clausifier has no word either.
    EXPECT_FALSE(c.get_bits(var("unseen", 2), bits));
    // A numeral: its constant pattern.
    const Term* k = bv_number(tm, 5, 3);
    c.notify_interface_term(k, sink);
    ASSERT_TRUE(c.get_bits(k, bits));
    EXPECT_EQ(bits, (BvLitList{l_true, l_false, l_true}));
    // A variable: open until its inputs are encoded.
    ASSERT_TRUE(c.get_bits(x, bits));
    EXPECT_EQ(bits, BvLitList(3, l_undef));
    // Asking for bits emits no clauses; that is left to make_bits().
    EXPECT_TRUE(sink.clauses.empty());
    BvLitList copy;
    // Encodes the sum and with it x, whose bits were open until now.
    ASSERT_TRUE(c.make_bits(sum, copy, sink));
    ASSERT_TRUE(c.get_bits(x, bits));
    for (BvLit b : bits) {
        // Fresh atoms of the sink start at 2, so a smaller number would mean that x still has an
        // open or constant bit.
        EXPECT_GE(b, 2);
    }
    // The copy is x + 1 for every x.
    Propagator p(sink.clauses);
    for (std::uint64_t v = 0; v < 8; ++v) {
        BvLitList assumed;
        assume_value(assumed, bits, v);
        ASSERT_TRUE(p.run(assumed));
        // Addition is modulo 8, so 7 gives 0.
        EXPECT_EQ(propagated_value(p, copy), static_cast<std::int64_t>((v + 1) & 7));
    }
    BvLitList none;
    // make_bits() wants a term that was notified before; this negation was not, and the call
    // throws.
    EXPECT_THROW(c.make_bits(tm.make_bv_not(x), none, sink), AigWordClausifier::error);
}

// Labels made under a backtrack point go with it: the same request then
// encodes the circuit again with fresh literals. Without an open point the
// labels stay and a repeated request emits nothing.
TEST_F(AigFrame, LabelsAreDroppedPerBacktrackPoint) {
    const Term* x = var("x", 3);
    const Term* y = var("y", 3);
    const Term* outer = tm.make_bv_ult(x, tm.make_bv_add(x, y));
    const Term* inner = tm.make_bv_ule(y, x);
    for (bool ls : aig_modes) {
        AigWordClausifier c(&tm, ls);
        RecordingSink sink;
        // Labelled before any backtrack point is open, so it has to survive both pops below.
        const BvLit kept = c.bit_blast(inner, sink);
        const std::size_t base = sink.clauses.size();
        c.push_backtrack_point();
        const BvLit first = c.bit_blast(outer, sink);
        // The clauses that outer costs on top of inner, used below to recognise a full second
        // encoding.
        const std::size_t one = sink.clauses.size() - base;
        EXPECT_GT(one, 0u);
        c.push_backtrack_point();
        // The inner point sees the labels of the outer one, so the request emits nothing. Popping
        // the inner point therefore leaves outer labelled.
        EXPECT_EQ(c.bit_blast(outer, sink), first);
        c.pop_backtrack_point();
        EXPECT_EQ(sink.clauses.size(), base + one);
        // Drops the labels of outer but takes no clauses back from the sink, which is why the
        // later counts only grow.
        c.pop_backtrack_point();
        // The highest atom so far. The new literal has to lie above it, compared without its sign
        // because the result may be a complemented edge.
        const int atoms = sink.num_atoms();
        const BvLit second = c.bit_blast(outer, sink);
        EXPECT_NE(second, first);
        EXPECT_GT(second < 0 ? -second : second, atoms);
        // The second encoding has the same size as the first: x, y and inner keep their labels and
        // are not encoded again.
        EXPECT_EQ(sink.clauses.size(), base + 2 * one);
        // Labels made outside every point stay.
        EXPECT_EQ(c.bit_blast(inner, sink), kept);
        EXPECT_EQ(c.bit_blast(outer, sink), second);
        EXPECT_EQ(sink.clauses.size(), base + 2 * one);
    }
}

// Random calls of bit_blast and retract_upto: the cached terms always equal
// those of a fresh clausifier that makes only the calls still in force.
TEST_F(AigFrame, RetractionEqualsAReplayOfTheRemainingCalls) {
    // A fixed seed makes the sequence of calls repeatable.
    std::mt19937 rng(103);
    const unsigned w = 3;
    std::vector<const Term*> vars;
    for (int i = 0; i < 3; ++i) {
        vars.push_back(var("v" + std::to_string(i), w));
    }
    RandomTerms gen(tm, w, vars, rng);
    std::vector<const Term*> pool;
    for (int i = 0; i < 14; ++i) {
        pool.push_back(i % 3 == 0 ? gen.atom(2).term : gen.word(2).term);
    }
    // Adds first children of pool terms, or the term itself when it is a leaf. Such terms often
    // have a word already from a larger term, which exercises calls that add nothing.
    for (int i = 0; i < 6; ++i) {
        const Term* t = pool[gen.pick(unsigned(pool.size()))];
        pool.push_back(t->get_arity() > 0 ? t->get_child(0) : t);
    }
    for (int run = 0; run < 6; ++run) {
        // Even runs use the plain encoder, odd runs logic synthesis.
        AigWordClausifier c(&tm, run % 2 == 1);
        std::vector<const Term*> calls;
        for (int step = 0; step < 40; ++step) {
            // About six steps in ten are requests, the others retractions; with no call in force
            // there is nothing to retract.
            if (gen.pick(10) < 6 || calls.empty()) {
                const Term* t = pool[gen.pick(unsigned(pool.size()))];
                // Has to be asked before the call. A request for a term that is already cached
                // adds nothing to undo, so it is not entered in calls.
                const bool fresh = !c.is_cached(t);
                c.bit_blast(t);
                if (fresh) {
                    calls.push_back(t);
                }
            } else {
                const std::size_t k = gen.pick(unsigned(calls.size()));
                // Undoes call k itself and everything after it: with five calls and k = 2, calls 0
                // and 1 remain. The resize keeps the model in step.
                c.retract_upto(calls[k]);
                calls.resize(k);
            }
            // Runs in the plain mode even when c uses logic synthesis, as the cached terms must
            // not depend on the encoder.
            AigWordClausifier replay(&tm, false);
            for (const Term* t : calls) {
                replay.bit_blast(t);
            }
            // Compares the order of the terms as well as their set.
            ASSERT_EQ(c.get_cached_terms(), replay.get_cached_terms()) << "run " << run;
            for (const Term* t : c.get_cached_terms()) {
                ASSERT_TRUE(c.is_cached(t));
            }
        }
        // A null term retracts every call.
        c.retract_upto(nullptr);
        EXPECT_TRUE(c.get_cached_terms().empty());
    }
}

// A term the dispatcher can give no word under a hooked operator fails with
// its one-level text; what got words before stays, and the clausifier goes
// on working.
TEST_F(AigFrame, TermsWithoutWordsFail) {
    const Term* i = tm.make_constant(tm.make_symbol("i", tm.get_integer_type()));
    const Term* j = tm.make_constant(tm.make_symbol("j", tm.get_integer_type()));
    const Term* x = var("x", 4);
    const Term* y = var("y", 4);
    const Term* ult = tm.make_bv_ult(x, y);
    const Term* int_eq = tm.make_equal(i, j);
    const Term* t = tm.make_and(int_eq, ult);
    const zent::DataType* fp = tm.get_fp_type(3, 2);
    const Term* fa = tm.make_constant(tm.make_symbol("fa", fp));
    const Term* fb = tm.make_constant(tm.make_symbol("fb", fp));
    AigWordClausifier c(&tm, false);
    RecordingSink sink;
    try {
        c.bit_blast(t, sink);
        FAIL() << "no error";
    } catch (const zent::Exception& e) {
        // The message names j, not i, because the last argument is visited first.
        EXPECT_EQ(std::string(e.what()), "not supported! " + j->to_shallow_str());
    }
    // For the same reason ult was finished before the integer equality failed. It keeps its word,
    // while the two terms above the failure get none.
    EXPECT_TRUE(c.is_cached(ult));
    EXPECT_FALSE(c.is_cached(t));
    EXPECT_FALSE(c.is_cached(int_eq));
    // After the failure the list and is_cached() still have to agree.
    for (const Term* u : c.get_cached_terms()) {
        EXPECT_TRUE(c.is_cached(u)) << u->to_str();
    }
    // A root of a sort without bits, and floating point with the
    // combination off.
    EXPECT_THROW(c.bit_blast(i, sink), zent::Exception);
    EXPECT_THROW(c.bit_blast(tm.make_equal(fa, fb), sink), zent::Exception);
    const Term* sum = tm.make_bv_add(x, y);
    c.bit_blast(sum);
    c.retract_upto(sum);
    EXPECT_FALSE(c.is_cached(sum));
    // x got its word in the failed call above, before sum was requested, so retracting sum does
    // not reach it.
    EXPECT_TRUE(c.is_cached(x));
    try {
        c.fail(x);
        FAIL() << "no error";
    } catch (const zent::Exception& e) {
        EXPECT_EQ(std::string(e.what()), "not supported! x");
    }
}

TEST_F(AigFrame, TerminationTestIsPolledBeforeEveryHook) {
    class StopAfter : public zent::TerminationTest {
    public:
        explicit StopAfter(int n) : left(n) {}
        // Lets n polls pass and throws on the next one. The operator is const, which is why the
        // counter is mutable.
        void operator()() const override {
            if (--left < 0) {
                throw terminated("stop");
            }
        }
        mutable int left;
    };
    AigWordClausifier c(&tm, true);
    const Term* x = var("x", 3);
    const Term* y = var("y", 3);
    const Term* t = tm.make_bv_mul(tm.make_bv_add(x, y), y);
    // Two polls pass and the third throws. By then only y and x have words; the sum and the
    // product have none.
    StopAfter stop(2);
    c.set_termination_test(&stop);
    EXPECT_THROW(c.bit_blast(t), zent::TerminationTest::terminated);
    EXPECT_EQ(c.get_cached_terms(), (std::vector<const Term*>{y, x}));
    // Without a test the next request runs to its end. It starts from the words of y and x that
    // the stopped call left, so these two still stand first.
    c.set_termination_test(nullptr);
    c.bit_blast(t);
    // t stands before the subterm its call gave a word.
    EXPECT_EQ(c.get_cached_terms(),
              (std::vector<const Term*>{y, x, t, t->get_child(0)}));
}

TEST_F(AigFrame, HookTableAndTerminals) {
    AigWordClausifier c(&tm, false);
    for (unsigned tag : {3u, 4u, 5u, 6u, 11u}) {
        EXPECT_TRUE(c.has_hook(zent::SymbolTag::tag(tag))) << tag;
    }
    for (unsigned tag = 14; tag <= 39; ++tag) {
        EXPECT_TRUE(c.has_hook(zent::SymbolTag::tag(tag))) << tag;
    }
    for (unsigned tag : {0u, 1u, 2u, 7u, 8u, 9u, 10u, 12u, 13u, 40u, 41u, 54u, 55u, 63u}) {
        EXPECT_FALSE(c.has_hook(zent::SymbolTag::tag(tag))) << tag;
    }
    // The combination switches the two floating-point hooks only.
    c.set_fp_combination(false);
    EXPECT_FALSE(c.has_hook(zent::SymbolTag::FP_TO_BV));
    c.set_fp_combination(true);
    EXPECT_TRUE(c.has_hook(zent::SymbolTag::FP_TO_BV));
    EXPECT_TRUE(c.has_hook(zent::SymbolTag::FP_AS_IEEEBV));
    // Switched back, both hooks have to disappear again.
    c.set_fp_combination(false);
    EXPECT_FALSE(c.has_hook(zent::SymbolTag::FP_TO_BV));
    EXPECT_FALSE(c.has_hook(zent::SymbolTag::FP_AS_IEEEBV));
    // A new word of two bits holds 0 in both places.
    EXPECT_EQ(*c.new_word(2), AigWordClausifier::Word(2, 0));
    const Term* x = var("x", 4);
    const Term* c0 = boolean("c0");
    struct Row {
        const Term* t;
        bool terminal;
    };
    // Variables, numerals and term ITEs are terminal: they get a word without a look at their
    // arguments. Operators with a hook, such as the sum and the conjunction, are not.
    const Row rows[] = {
        {x, true},
        {bv_number(tm, 3, 4), true},
        {tm.make_term_ite(c0, x, x), true},
        {tm.make_bv_add(x, x), false},
        {tm.make_and(c0, c0), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(c.is_terminal(row.t), row.terminal) << row.t->to_str();
    }
    // An ITE is an opaque word: its branches get no words through it.
    RecordingSink sink;
    const Term* y = var("y", 4);
    const Term* ite = tm.make_term_ite(c0, x, y);
    // y occurs in the ITE alone, so it would be cached here only if the clausifier had gone into
    // the branches.
    c.notify_interface_term(ite, sink);
    EXPECT_TRUE(c.is_cached(ite));
    EXPECT_FALSE(c.is_cached(y));
    EXPECT_TRUE(sink.clauses.empty());
}

TEST_F(AigFrame, FloatingPointTermsAreRecordedWhileTheCombinationIsOn) {
    AigWordClausifier c(&tm, false);
    RecordingSink sink;
    // Starts with one unrelated term, to show that a call with nothing to report leaves the list
    // alone and that a successful one replaces its content.
    std::vector<const Term*> fresh = {tm.make_true()};
    EXPECT_FALSE(c.get_new_fp_terms(fresh));
    EXPECT_EQ(fresh.size(), 1u);
    c.set_fp_combination(true);
    const zent::DataType* fp = tm.get_fp_type(3, 4);
    const Term* a = tm.make_constant(tm.make_symbol("fa", fp));
    const Term* b = tm.make_constant(tm.make_symbol("fb", fp));
    // A floating-point numeral of 3 + 4 + 1 = 8 bits. Its word is constant, and it is missing from
    // the recorded terms below, which hold only the variables a and b.
    const Term* k = tm.make_fp_bits_number(QNumber(0x55L), 3, 4);
    c.bit_blast(tm.make_and(tm.make_equal(a, b),
                            tm.make_equal(tm.make_fp_as_ieeebv(a), tm.make_fp_as_ieeebv(k))),
                sink);
    ASSERT_TRUE(c.get_new_fp_terms(fresh));
    EXPECT_EQ(fresh, (std::vector<const Term*>{a, b}));
    // Recorded terms are handed out once; a second call without new ones returns false.
    EXPECT_FALSE(c.get_new_fp_terms(fresh));
    BvLitList bits;
    ASSERT_TRUE(c.get_bits(k, bits));
    // The lowest bit comes first: hexadecimal 55 is binary 01010101, so the list starts with true
    // and ends with false.
    EXPECT_EQ(bits,
              (BvLitList{l_true, l_false, l_true, l_false, l_true, l_false, l_true, l_false}));
    for (zent::IEEEFloat::rounding_mode mode : all_modes) {
        const Term* t = mode_term(tm, mode);
        c.notify_interface_term(t, sink);
        ASSERT_TRUE(c.get_bits(t, bits));
        // The bits and the word of a rounding-mode constant have to come from the same encoding
        // that the direct clausifier uses.
        EXPECT_EQ(bits, zent::bv::WordClausifier::fp_rounding(mode));
        EXPECT_EQ(*c.lookup(t), c.fp_rounding(mode));
    }
}

// Every line is in section "BV" and begins with the clausifier's prefix.
TEST_F(AigFrame, LogLines) {
    AigWordClausifier c(&tm, false);
    RecordingSink sink;
    std::ostringstream out;
    zent::Logger logger;
    logger.set_stream(out);
    // At this level only the lines about terms without a hook or without support appear, so the
    // whole output can be compared.
    logger.set_verbosity(1);
    logger.enable_section("BV");
    c.set_logger(&logger);
    const Term* x = var("x", 2);
    const Term* r = tm.make_constant(tm.make_symbol("r", tm.get_rational_type()));
    c.bit_blast(x);
    EXPECT_THROW(c.bit_blast(r), zent::Exception);
    std::ostringstream type;
    // The type is printed through its own stream operator, so the expected line does not fix how a
    // type is written.
    type << r->get_symbol()->get_output_type();
    EXPECT_EQ(out.str(), "BV:AIG Word clausifier - no hook for " + x->to_str() +
                             "\nBV:AIG Word clausifier - no hook for " + r->to_str() +
                             "\nBV:AIG Word clausifier - Trying to bitblast the unsuported term " +
                             r->to_str() + " type:" + type.str() +
                             " symbol:r number:0 function:0 bv:0 bool:0\n");
    logger.set_verbosity(4);
    // Empties the buffer, so that the search below sees only the lines of the next request.
    out.str("");
    const Term* y = var("y", 2);
    c.bit_blast(tm.make_bv_ult(tm.make_bv_add(x, y), y), sink);
    // At verbosity 4 the output is long; only the presence of these lines is checked, not their
    // order or number.
    for (const char* text : {"considering ", "calling a hook for ", "word_add B..", "full adder ",
                             "word ult ", "bit blasting term: "}) {
        EXPECT_NE(out.str().find(std::string("BV:AIG Word clausifier - ") + text),
                  std::string::npos)
            << text;
    }
    logger.disable_section("BV");
    out.str("");
    // The verbosity is still 4, so the silence comes from the disabled section alone.
    c.bit_blast(tm.make_bv_neg(x));
    EXPECT_EQ(out.str(), "");
}

// The sink's labels: fresh atoms or the preset literal, recorded in the
// new-label list when one is given.
TEST(AigClauseSinkLabels, FreshPresetAndRecorded) {
    RecordingSink sink;
    AigClauseSink::Labels labels;
    std::vector<unsigned long> fresh;
    // The label table and the list of new labels belong to the caller and are passed by pointer; a
    // second sink can work on the same table.
    AigClauseSink s(nullptr, sink, &labels, &fresh);
    EXPECT_EQ(s.result, l_undef);
    EXPECT_FALSE(s.has_label(64));
    s.set_label(64);
    EXPECT_TRUE(s.has_label(64));
    // The first fresh atom of the recording sink is 2.
    EXPECT_EQ(s.get_label(64), 2);
    // Stores the literal that set_label(128) will use in place of a fresh atom. That is why 96
    // gets 3, and the next fresh label after it is 4.
    s.preset(128, -9);
    s.set_label(96);
    s.set_label(128);
    EXPECT_EQ(s.get_label(96), 3);
    EXPECT_EQ(s.get_label(128), -9);
    // Preset labels are listed too, in the order in which they were set.
    EXPECT_EQ(fresh, (std::vector<unsigned long>{64, 96, 128}));
    AigClauseSink quiet(nullptr, sink, &labels, nullptr);
    // Node 64 already has the label 2 in the shared table. set_label() does not look for it and
    // takes the next atom, so callers that want to keep a label ask has_label() first.
    quiet.set_label(64);
    EXPECT_EQ(quiet.get_label(64), 4);
    // Without a list the label is set but not recorded.
    EXPECT_EQ(fresh.size(), 3u);
    // A clause is gathered literal by literal after this reset, and add_clause() passes it on to
    // the sink.
    quiet.clear_clause();
    quiet.add_literal(4);
    quiet.add_literal(-9);
    quiet.add_clause();
    ASSERT_EQ(sink.clauses.size(), 1u);
    EXPECT_EQ(sink.clauses[0], (BvLitList{4, -9}));
}

} // namespace
