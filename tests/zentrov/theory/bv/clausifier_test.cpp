// The frame of the word clausifier: its cache and trail under retraction,
// terms it cannot give bits, stop requests, second bit sets, terminals and
// its log lines.
#include "tests/zentrov/theory/bv/bv_testing.h"

#include <map>
#include <random>
#include <sstream>

namespace {

using namespace bvtesting;
using zent::QNumber;
using zent::bv::WordClausifier;

// The cache as a comparable record: the trail and every cached term's bits,
// with atoms renamed in the order they first appear along the trail.
struct CacheShape {
    std::vector<const Term*> trail;
    std::map<const Term*, BvLitList> bits;

    // Atom numbers can't be compared directly, since a clausifier that retracted calls has used up
    // more atoms than a fresh one. Renaming keeps only the structure: which bits are shared,
    // negated or constant.
    static CacheShape of(const WordClausifier& c) {
        CacheShape shape;
        shape.trail = c.get_trail();
        // One map serves the whole trail rather than one per term, so an atom shared by two terms
        // stays visibly shared.
        std::map<BvLit, BvLit> renamed;
        for (const Term* t : shape.trail) {
            BvLitList b;
            // A trail term without bits is still compared through the trail itself.
            if (!c.get_bits(t, b)) {
                continue;
            }
            for (BvLit& lit : b) {
                if (lit == l_true || lit == l_false) {
                    continue;
                }
                const BvLit atom = lit < 0 ? -lit : lit;
                // Renamed atoms start at 2, clear of the constants. An atom seen before keeps its
                // first name, because insert leaves an existing entry alone: {7, -9, 7} becomes
                // {2, -3, 2}.
                auto found = renamed.insert({atom, BvLit(renamed.size() + 2)}).first;
                lit = lit < 0 ? -found->second : found->second;
            }
            shape.bits[t] = b;
        }
        return shape;
    }
    bool operator==(const CacheShape& o) const { return trail == o.trail && bits == o.bits; }
};

// Random calls of bit_blast and retract_upto: the cache and trail always
// equal those of a fresh clausifier that makes only the calls still in
// force, in their order.
TEST(WordClausifierCache, RetractionEqualsAReplayOfTheRemainingCalls) {
    TermManager tm;
    std::mt19937 rng(23);
    const unsigned w = 3;
    std::vector<const Term*> vars;
    for (int i = 0; i < 3; ++i) {
        vars.push_back(
            tm.make_constant(tm.make_symbol("v" + std::to_string(i), tm.get_bv_type(w))));
    }
    RandomTerms gen(tm, w, vars, rng);
    std::vector<const Term*> pool;
    for (int i = 0; i < 14; ++i) {
        pool.push_back(i % 3 == 0 ? gen.atom(2).term : gen.word(2).term);
    }
    // Subterms of earlier roots as roots of their own.
    for (int i = 0; i < 6; ++i) {
        // The pool grows during this loop, so a child added in one turn may be chosen in the next.
        // A root without arguments is simply added again.
        const Term* t = pool[gen.pick(unsigned(pool.size()))];
        pool.push_back(t->get_arity() > 0 ? t->get_child(0) : t);
    }
    for (int run = 0; run < 6; ++run) {
        RecordingSink sink;
        WordClausifier c(&tm);
        // The roots of the calls in force that gave their root bits.
        std::vector<const Term*> calls;
        for (int step = 0; step < 40; ++step) {
            const unsigned choice = gen.pick(10);
            // Six of the ten choices bit-blast, three retract to an earlier call and one clears
            // everything. With no calls in force there is nothing to retract to, so the step
            // always bit-blasts.
            if (choice < 6 || calls.empty()) {
                const Term* t = pool[gen.pick(unsigned(pool.size()))];
                // Must be read before bit_blast, which caches t. A term already cached, perhaps as
                // a subterm of an earlier root, adds nothing of its own; recording it as a call
                // would make a later retraction cut into the middle of that earlier call.
                const bool fresh = !c.is_cached(t);
                c.bit_blast(t, sink);
                if (fresh) {
                    calls.push_back(t);
                }
            } else if (choice < 9) {
                const std::size_t k = gen.pick(unsigned(calls.size()));
                // Undoes call k and all later ones, including the subterms call k put on the trail
                // before its root. With five calls and k = 2, calls 0 and 1 remain, which is what
                // resize keeps.
                c.retract_upto(calls[k]);
                calls.resize(k);
            } else {
                // A null term retracts the whole trail.
                c.retract_upto(nullptr);
                calls.clear();
            }
            // The replay is rebuilt at every step, so a mismatch is reported at the step that
            // caused it. It has its own sink because only the cache and trail are compared, not
            // the clauses.
            RecordingSink replay_sink;
            WordClausifier replay(&tm);
            for (const Term* t : calls) {
                replay.bit_blast(t, replay_sink);
            }
            ASSERT_TRUE(CacheShape::of(c) == CacheShape::of(replay)) << "step " << step;
            for (const Term* t : c.get_trail()) {
                EXPECT_TRUE(c.is_cached(t));
            }
        }
    }
    RecordingSink sink;
    WordClausifier c(&tm);
    // Retracting everything from a clausifier that was never used must be harmless.
    c.retract_upto(nullptr);
    EXPECT_TRUE(c.get_trail().empty());
}

struct Unsupported : ::testing::Test {
    const Term* constant(const std::string& name, const zent::DataType* type) {
        return tm.make_constant(tm.make_symbol(name, type));
    }
    TermManager tm;
    RecordingSink sink;
};

// A term of a sort without bits under a handled operator raises an error
// naming it; what got bits before stays cached.
TEST_F(Unsupported, ArgumentsWithoutBitsRaiseAnError) {
    WordClausifier c(&tm);
    const Term* i = constant("i", tm.get_integer_type());
    const Term* j = constant("j", tm.get_integer_type());
    const Term* x = constant("x", tm.get_bv_type(4));
    const Term* y = constant("y", tm.get_bv_type(4));
    const Term* ult = tm.make_bv_ult(x, y);
    const Term* int_eq = tm.make_equal(i, j);
    // The expectations below depend on the walk taking the last argument first: ult gets its bits
    // before int_eq is reached, and of the two integers it is j, not i, that the error names.
    const Term* t = tm.make_and(int_eq, ult);
    try {
        c.bit_blast(t, sink);
        FAIL() << "no error";
    } catch (const WordClausifier::error& e) {
        EXPECT_NE(std::string(e.what()).find("can't bit-blast the term"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find(j->to_shallow_str()), std::string::npos) << e.what();
    }
    EXPECT_TRUE(c.is_cached(ult));
    EXPECT_TRUE(c.is_cached(x));
    EXPECT_FALSE(c.is_cached(int_eq));
    EXPECT_FALSE(c.is_cached(t));
    // After the error the trail may list only terms that really are cached, or a later retraction
    // would work on entries that don't exist.
    for (const Term* u : c.get_trail()) {
        EXPECT_TRUE(c.is_cached(u)) << u->to_str();
    }
    // The clausifier stays usable, and retraction still works.
    const Term* z = tm.make_bv_add(x, y);
    // x and y still have bits from the failed call, so the sum builds on them.
    c.bit_blast(z, sink);
    c.retract_upto(z);
    EXPECT_FALSE(c.is_cached(z));
    // Also removes x, which was cached by a call that ended in an error.
    c.retract_upto(nullptr);
    EXPECT_FALSE(c.is_cached(x));
}

TEST_F(Unsupported, EveryUnrepresentableSortIsRefused) {
    const zent::DataType* fp = tm.get_fp_type(3, 2);
    const Term* a = constant("a", fp);
    const Term* b = constant("b", fp);
    const Term* r = constant("r", tm.get_rational_type());
    const Term* arr = constant("arr", tm.get_array_type(tm.get_bv_type(2), tm.get_bv_type(2)));
    const Term* cases[] = {
        tm.make_equal(a, b),                                 // floating point, combination off
        r,                                                   // a real root
        tm.make_equal(tm.make_number(3), tm.make_number(4)), // integer numerals
        tm.make_equal(arr, arr),                             // arrays
    };
    for (const Term* t : cases) {
        // A new clausifier for each case keeps one refusal from affecting the next.
        WordClausifier c(&tm);
        EXPECT_THROW(c.bit_blast(t, sink), WordClausifier::error) << t->to_str();
        EXPECT_FALSE(c.is_cached(t));
    }
    // With the combination on, floating-point words have bits.
    WordClausifier c(&tm);
    // The combination is switched on before the first bit_blast of this clausifier; the same
    // equality was refused above with it off.
    c.set_fp_combination(true);
    EXPECT_NO_THROW(c.bit_blast(tm.make_equal(a, b), sink));
    // The word has one sign bit besides the 3 and 2 bits of the type, 6 in all.
    EXPECT_EQ(c.lookup(a)->size(), 6u);
}

// A stop request leaves bit_blast as TerminationTest::terminated, and the
// terms given bits before it stay cached.
TEST(WordClausifierStop, TerminationTestInterruptsTheWalk) {
    class StopAfter : public zent::TerminationTest {
    public:
        explicit StopAfter(int n) : left(n) {}
        void operator()() const override {
            // The first n calls return and the next one throws: with n = 2, left goes 1, 0, -1.
            // The counter is mutable because the call operator is const.
            if (--left < 0) {
                throw terminated("stop");
            }
        }
        mutable int left;
    };
    TermManager tm;
    RecordingSink sink;
    WordClausifier c(&tm);
    const Term* x = tm.make_constant(tm.make_symbol("x", tm.get_bv_type(3)));
    const Term* y = tm.make_constant(tm.make_symbol("y", tm.get_bv_type(3)));
    const Term* t = tm.make_bv_mul(tm.make_bv_add(x, y), y);
    // Two checks let y and x through, in that order since the product's last argument comes first.
    // The third stops the walk before the sum and the product get bits.
    StopAfter stop(2);
    c.set_termination_test(&stop);
    EXPECT_THROW(c.bit_blast(t, sink), zent::TerminationTest::terminated);
    EXPECT_TRUE(c.is_cached(y));
    EXPECT_TRUE(c.is_cached(x));
    EXPECT_FALSE(c.is_cached(t));
    EXPECT_EQ(c.get_trail(), (std::vector<const Term*>{y, x}));
    // The test has to be removed first: its counter is already negative, so another check would
    // throw again. The second call then continues from the cached x and y.
    c.set_termination_test(nullptr);
    c.bit_blast(t, sink);
    EXPECT_TRUE(c.is_cached(t));
}

TEST(WordClausifierBits, MakeBitsGivesEquivalentFreshAtoms) {
    TermManager tm;
    RecordingSink sink;
    WordClausifier c(&tm);
    const Term* x = tm.make_constant(tm.make_symbol("x", tm.get_bv_type(3)));
    // Xor with 5 flips bits 0 and 2, so an input of 3 must give 6.
    const Term* t = tm.make_bv_xor(x, tm.make_bv_number(5, 3));
    c.bit_blast(t, sink);
    // The list starts longer than the word to show that make_bits replaces the contents instead of
    // appending: three literals must remain.
    BvLitList copy = {9, 9, 9, 9, 9};
    ASSERT_TRUE(c.make_bits(t, copy, sink));
    ASSERT_EQ(copy.size(), 3u);
    BvLitList xb;
    c.get_bits(x, xb);
    // Created after make_bits, so the clauses that tie the copy to the term's own bits take part
    // in the propagation.
    Propagator p(sink.clauses);
    for (std::uint64_t a = 0; a < 8; ++a) {
        BvLitList assumed;
        assume_value(assumed, xb, a);
        ASSERT_TRUE(p.run(assumed));
        EXPECT_EQ(propagated_value(p, copy), static_cast<std::int64_t>(a ^ 5));
    }
    BvLitList untouched;
    // make_bits needs a term that already has bits; the negation was never bit-blasted, so it is
    // refused.
    EXPECT_THROW(c.make_bits(tm.make_bv_not(x), untouched, sink), WordClausifier::error);
}

TEST(WordClausifierTerms, TerminalsAreOpaqueWords) {
    TermManager tm;
    WordClausifier c(&tm);
    const zent::DataType* w4 = tm.get_bv_type(4);
    const Term* x = tm.make_constant(tm.make_symbol("x", w4));
    const Term* f =
        tm.make_uninterpreted_function(tm.make_symbol("f", tm.get_function_type({w4}, w4)), {x});
    const zent::DataType* arr_type = tm.get_array_type(w4, w4);
    const Term* arr = tm.make_constant(tm.make_symbol("arr", arr_type));
    const Term* c0 = tm.make_constant(tm.make_symbol("c0", tm.get_bool_type()));
    struct Case {
        const Term* t;
        bool terminal;
    };
    // Having arguments doesn't make a term non-terminal: applications of f, if-then-else terms and
    // array reads and writes all count as terminals. Nor does being terminal promise bits, as the
    // array write shows.
    const Case cases[] = {
        {x, true},
        {tm.make_bv_number(3, 4), true},
        {f, true},
        {tm.make_term_ite(c0, x, x), true},
        {tm.make_array_read(arr, x), true},
        {tm.make_array_write(arr, x, x), true},
        {tm.make_bv_add(x, x), false},
        {tm.make_bv_ult(x, x), false},
        {tm.make_and(c0, c0), false},
        {tm.make_bv_extract(2, 1, x), false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.is_terminal(k.t), k.terminal) << k.t->to_str();
    }
    // An application of an uninterpreted function is a word of fresh bits;
    // its argument gets none through it.
    RecordingSink sink;
    c.notify_interface_term(f, sink);
    EXPECT_TRUE(c.is_cached(f));
    EXPECT_FALSE(c.is_cached(x));
    // The second notification must find the cached word and create no new atoms, so that f keeps
    // the same bits.
    const int atoms = sink.num_atoms();
    c.notify_interface_term(f, sink);
    EXPECT_EQ(sink.num_atoms(), atoms);
}

TEST(WordClausifierHooks, RegisteringGrowsTheTable) {
    TermManager tm;
    WordClausifier c(&tm);
    for (unsigned tag : {1u, 2u, 3u, 4u, 5u, 6u, 11u}) {
        EXPECT_TRUE(c.has_hook(zent::SymbolTag::tag(tag))) << tag;
    }
    for (unsigned tag = 14; tag <= 39; ++tag) {
        EXPECT_TRUE(c.has_hook(zent::SymbolTag::tag(tag))) << tag;
    }
    // The answer must be false both for gaps between registered tags, such as 12 and 13, and for
    // tags past 39.
    for (unsigned tag : {0u, 7u, 8u, 9u, 10u, 12u, 13u, 40u, 43u, 54u, 55u, 63u}) {
        EXPECT_FALSE(c.has_hook(zent::SymbolTag::tag(tag))) << tag;
    }
    // The pool's vectors start undefined.
    EXPECT_EQ(*c.new_bits(3), BvLitList(3, l_undef));
    EXPECT_EQ(*c.new_BvLitList({4, -5}), (BvLitList{4, -5}));
}

// Every line is in section "BV" and begins with the clausifier's prefix.
TEST(WordClausifierLog, LinesOfTheMissingHandlerAndTheUnsupportedTerm) {
    TermManager tm;
    RecordingSink sink;
    WordClausifier c(&tm);
    std::ostringstream out;
    zent::Logger logger;
    logger.set_stream(out);
    logger.set_verbosity(1);
    logger.enable_section("BV");
    c.set_logger(&logger);
    const Term* x = tm.make_constant(tm.make_symbol("x", tm.get_bv_type(2)));
    const Term* r = tm.make_constant(tm.make_symbol("r", tm.get_rational_type()));
    // x has no hook but does have a bit-vector sort, so it logs one line and still gets bits. r
    // logs the same line and then the unsupported-term line before the error, which makes three
    // lines in all.
    c.bit_blast(x, sink);
    EXPECT_THROW(c.bit_blast(r, sink), WordClausifier::error);
    std::istringstream lines(out.str());
    std::vector<std::string> text;
    for (std::string line; std::getline(lines, line);) {
        text.push_back(line);
    }
    // The sort's text is produced by its own stream operator, so the expected line doesn't depend
    // on how sorts are spelled.
    std::ostringstream type;
    type << r->get_symbol()->get_output_type();
    ASSERT_EQ(text.size(), 3u) << out.str();
    EXPECT_EQ(text[0], "BV:Word clausifier - no hook for " + x->to_str());
    EXPECT_EQ(text[1], "BV:Word clausifier - no hook for " + r->to_str());
    EXPECT_EQ(text[2], "BV:Word clausifier - Trying to bitblast the unsuported term " +
                           r->to_str() + " type:" + type.str() +
                           " symbol:r number:0 function:0 bv:0 bool:0");
    // Higher levels trace the walk and the gates.
    logger.set_verbosity(4);
    // Emptied so that the searches below see only what the new call writes.
    out.str("");
    c.bit_blast(tm.make_bv_add(x, tm.make_constant(tm.make_symbol("y", tm.get_bv_type(2)))), sink);
    EXPECT_NE(out.str().find("BV:Word clausifier - considering "), std::string::npos);
    EXPECT_NE(out.str().find("BV:Word clausifier - word_add "), std::string::npos);
    EXPECT_NE(out.str().find("BV:Word clausifier - calling a hook for "), std::string::npos);
    EXPECT_NE(out.str().find("BV:Word clausifier - bit xor "), std::string::npos);
    // Disabling the section silences the output even at verbosity 4. The negation is a term not
    // bit-blasted before, so the call has real work that would otherwise be logged.
    logger.disable_section("BV");
    out.str("");
    c.bit_blast(tm.make_bv_neg(x), sink);
    EXPECT_EQ(out.str(), "");
}

} // namespace
