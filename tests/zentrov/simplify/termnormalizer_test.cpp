/*
 * Exercises a TermNormalizer with small rules built from lambdas, checking which rules run and how
 * often, what the memo keeps, what gets logged and when rules are freed. Terms are compared by
 * pointer throughout, so the expectations rely on the manager giving back the same pointer for a
 * term built twice. Rules are created with new and handed over to the normalizer, which deletes
 * them. The call counters are locals of each test that the rules write through pointers.
 */
#include "zentrov/simplify/termnormalizer.h"

#include "tests/zentrov/simplify/simplifytesting.h"

namespace {

using namespace simplifytesting;
using zent::TermNormalizer;
using Tag = zent::SymbolTag::tag;

// A rule given by a function; counts its calls and its destruction.
class FnRule : public TermNormalizer::norm_fun {
public:
    using Fn = std::function<bool(TermManager*, const Term*, const Term**)>;
    // Both counters are borrowed. The fixture's normalizer outlives the locals of a test body, and
    // the destructor writes through deleted, so pass deleted only where the normalizer dies before
    // the counter does.
    FnRule(Tag tag, Fn fn, std::string text, int* calls = nullptr, int* deleted = nullptr)
        : tag_(tag), fn_(std::move(fn)), text_(std::move(text)), calls_(calls), deleted_(deleted) {}
    ~FnRule() override {
        if (deleted_) {
            ++*deleted_;
        }
    }
    Tag get_applicant() const override { return tag_; }
    bool operator()(TermManager* mgr, const Term* t, const Term** out) const override {
        // Counted before the function runs, so a rule that declines still adds one.
        if (calls_) {
            ++*calls_;
        }
        return fn_(mgr, t, out);
    }
    std::string get_signature() const override { return text_; }

private:
    Tag tag_;
    Fn fn_;
    std::string text_;
    int* calls_;
    int* deleted_;
};

// Has no applicant tag: a global rule is not tied to one kind of term.
class GlobalFnRule : public TermNormalizer::global_norm_fun {
public:
    explicit GlobalFnRule(FnRule::Fn fn) : fn_(std::move(fn)) {}
    bool operator()(TermManager* mgr, const Term* t, const Term** out) const override {
        return fn_(mgr, t, out);
    }
    std::string get_signature() const override { return "global"; }

private:
    FnRule::Fn fn_;
};

// Rewrites from to to, nothing else.
FnRule::Fn rewrite(const Term* const& from, const Term* const& to) {
    // Holds references to the caller's pointers, not copies. Pass variables that outlive the rule,
    // such as the fixture's fx; a temporary like app(x) would leave the references dangling.
    return [&from, &to](TermManager*, const Term* t, const Term** out) {
        if (t != from) {
            return false;
        }
        *out = to;
        return true;
    };
}

class Normalizer : public ::testing::Test {
protected:
    Normalizer() : norm(&tm) {
        const DataType* I = tm.get_integer_type();
        f = tm.make_symbol("f", tm.get_function_type({I}, I));
        x = tm.make_constant(tm.make_symbol("x", I));
        y = tm.make_constant(tm.make_symbol("y", I));
        z = tm.make_constant(tm.make_symbol("z", I));
        fx = app(x);
        fy = app(y);
        fz = app(z);
    }
    const Term* app(const Term* a) { return tm.make_uninterpreted_function(f, {a}); }

    // Must stay declared before norm, which is constructed with its address and has to be
    // destroyed first.
    TermManager tm;
    TermNormalizer norm;
    const Symbol* f;
    const Term* x;
    const Term* y;
    const Term* z;
    const Term* fx;
    const Term* fy;
    const Term* fz;
};

TEST_F(Normalizer, ConstantsAreNeverOffered) {
    int calls = 0;
    // This rule answers true without writing the result slot, which is harmless only as long as it
    // is never called.
    norm.register_rule(new FnRule(
        zent::SymbolTag::UNKNOWN, [](TermManager*, const Term*, const Term**) { return true; },
        "any", &calls));
    EXPECT_EQ(norm.normalize(x), x);
    EXPECT_EQ(calls, 0);
}

TEST_F(Normalizer, TheFirstRuleThatChangesTheTermWins) {
    int identity_calls = 0;
    int later_calls = 0;
    // Answers true with the term itself: counts as not applying.
    norm.register_rule(new FnRule(
        zent::SymbolTag::UNKNOWN,
        [](TermManager*, const Term* t, const Term** out) {
            *out = t;
            return true;
        },
        "identity", &identity_calls));
    norm.register_rule(new FnRule(zent::SymbolTag::UNKNOWN, rewrite(fx, fy), "fx to fy"));
    norm.register_rule(
        new FnRule(zent::SymbolTag::UNKNOWN, rewrite(fx, fz), "fx to fz", &later_calls));
    // normalize takes a single step: f(x) becomes f(y), and f(y) is not offered in turn, or
    // identity_calls would be 2.
    EXPECT_EQ(norm.normalize(fx), fy);
    EXPECT_EQ(identity_calls, 1);
    EXPECT_EQ(later_calls, 0);
    EXPECT_EQ(norm.get_rules(zent::SymbolTag::UNKNOWN).size(), 3u);
    EXPECT_TRUE(norm.get_rules(zent::SymbolTag::EQ).empty());
}

TEST_F(Normalizer, DecliningRulesLeaveTheSlotAlone) {
    const Term* slot = z;
    norm.register_rule(new FnRule(zent::SymbolTag::UNKNOWN, rewrite(fx, fy), "fx to fy"));
    const FnRule& rule = *static_cast<const FnRule*>(norm.get_rules(zent::SymbolTag::UNKNOWN)[0]);
    // Calls the rule directly, without the normalizer, to check that answering false leaves the
    // caller's slot holding z.
    EXPECT_FALSE(rule(&tm, fz, &slot));
    EXPECT_EQ(slot, z);
}

TEST_F(Normalizer, SingleStepsAreMemoisedOnlyWhenTheyRewrite) {
    int calls = 0;
    norm.register_rule(new FnRule(zent::SymbolTag::UNKNOWN, rewrite(fx, fy), "fx to fy", &calls));
    norm.register_rule(new FnRule(zent::SymbolTag::UNKNOWN, rewrite(fy, fz), "fy to fz", &calls));
    EXPECT_EQ(norm.norm_single(fz), fz);
    EXPECT_EQ(norm.norm_single(fz), fz);
    EXPECT_EQ(calls, 4); // tried twice, no entry kept
    calls = 0;
    // These two calls leave the entries f(x) to f(y) and f(y) to f(z), which the next lookup
    // follows as a chain.
    EXPECT_EQ(norm.norm_single(fx), fy);
    EXPECT_EQ(norm.norm_single(fy), fz);
    calls = 0;
    EXPECT_EQ(norm.norm_single(fx), fz); // the end of the chain, from the memo
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(norm.find_in_cache(fx), fz);
    // A term without an entry comes back as itself, not as null.
    EXPECT_EQ(norm.find_in_cache(x), x);
}

TEST_F(Normalizer, WholeFormulasAreRewrittenToTheEndOfTheChain) {
    norm.register_rule(new FnRule(zent::SymbolTag::UNKNOWN, rewrite(fx, fy), "fx to fy"));
    norm.register_rule(new FnRule(zent::SymbolTag::UNKNOWN, rewrite(fy, fz), "fy to fz"));
    // f(x) + 1 has to pass through f(y) + 1 in effect: both rules must fire on the same subterm to
    // reach f(z) + 1.
    const Term* t = tm.make_plus(fx, tm.make_number(1));
    const Term* expected = tm.make_plus(fz, tm.make_number(1));
    EXPECT_EQ(norm(t), expected);
    EXPECT_EQ(norm.find_in_cache(t), expected);
    EXPECT_EQ(norm.find_in_cache(fx), fz);
}

TEST_F(Normalizer, SharedSubtermsAndRepeatedCallsRunTheRulesOnce) {
    int calls = 0;
    norm.register_rule(new FnRule(zent::SymbolTag::UNKNOWN, rewrite(fx, fy), "fx to fy", &calls));
    int global_calls = 0;
    // Declines every time, so the ordinary rules still get their turn.
    norm.register_global_rule(new GlobalFnRule([&](TermManager*, const Term*, const Term**) {
        ++global_calls;
        return false;
    }));
    const Term* shared = app(fx);
    const Term* t = tm.make_plus(tm.make_plus(shared, shared), shared);
    const Term* once = norm(t);
    EXPECT_EQ(once, tm.make_plus(tm.make_plus(app(fy), app(fy)), app(fy)));
    // f(fx), fx, f(fy), fy: each distinct application offered once.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(norm(t), once);
    EXPECT_EQ(calls, 4);
    // One call for each norm(t), not one for each subterm. The second run asks the global rule
    // again even though the memo spares the ordinary ones.
    EXPECT_EQ(global_calls, 2);
}

TEST_F(Normalizer, AGlobalRuleGivingFalseEndsTheWalk) {
    int calls = 0;
    norm.register_rule(new FnRule(zent::SymbolTag::UNKNOWN, rewrite(fx, fy), "fx to fy", &calls));
    norm.register_global_rule(new GlobalFnRule([](TermManager* mgr, const Term*, const Term** out) {
        *out = mgr->make_false();
        return true;
    }));
    // The global rule replaces the whole formula with false, so f(x) inside it is never reached
    // and calls stays 0.
    EXPECT_EQ(norm(tm.make_leq(fx, y)), tm.make_false());
    EXPECT_EQ(calls, 0);
}

TEST_F(Normalizer, RulesThatUndoEachOtherRaiseInsteadOfHanging) {
    norm.register_rule(new FnRule(zent::SymbolTag::UNKNOWN, rewrite(fx, fy), "fx to fy"));
    norm.register_rule(new FnRule(zent::SymbolTag::UNKNOWN, rewrite(fy, fx), "fy to fx"));
    EXPECT_THROW(norm(tm.make_plus(fx, z)), zent::Exception);
    // The memo still holds the loop after the failed walk, so a plain lookup from f(x) raises as
    // well.
    EXPECT_THROW(norm.find_in_cache(fx), TermNormalizer::error);
}

TEST(NormalizerCycles, RulesThatUndoEachOtherInConstructionRaiseInsteadOfRecursing) {
    TermManager tm;
    zent::StdTermSimplifier simplifier(&tm);
    tm.set_simplifier(&simplifier);
    // With the simplifier set and enabled, make_bv_and itself applies the rules. The swap rule
    // calls make_bv_and, so building bvand(x, y) asks for bvand(y, x), which asks for bvand(x, y)
    // again.
    tm.enable_simplifications(true);
    const Term* x = tm.make_constant(tm.make_symbol("x", tm.get_bv_type(4)));
    const Term* y = tm.make_constant(tm.make_symbol("y", tm.get_bv_type(4)));
    // bvand(a, b) and bvand(b, a) rewrite to each other.
    auto swap = [](TermManager* mgr, const Term* t, const Term** out) {
        *out = mgr->make_bv_and(t->get_child(1), t->get_child(0));
        return true;
    };
    simplifier.register_normalization(new FnRule(zent::SymbolTag::BV_AND, swap, "swap"));
    EXPECT_THROW(tm.make_bv_and(x, y), TermNormalizer::error);
    // The manager is still usable afterwards.
    const Term* sum = tm.make_bv_add(y, tm.make_bv_not(x));
    EXPECT_EQ(sum->get_arity(), 2u);
}

TEST_F(Normalizer, LogsEachRewriteInTheNormSection) {
    CapturedLog log(3);
    zent::Logger& logger = log.logger;
    std::ostringstream& out = log.out;
    norm.set_logger(&logger);
    norm.register_rule(
        new FnRule(zent::SymbolTag::UNKNOWN, rewrite(fx, fy), "rewrite(f(x)) >> f(y)"));
    norm.normalize(fx);
    // The first line ends with the rule's signature, the second shows the term before and after.
    EXPECT_EQ(out.str(), "TermNormalizer - normalizing with rewrite(f(x)) >> f(y)\n" +
                             tm.to_shallow_str_literal(fx) + " ===> " +
                             tm.to_shallow_str_literal(fy) + "\n");
    out.str("");
    logger.set_verbosity(4);
    // No rule applies to f(z), so only the opening and closing lines of the walk appear.
    norm(fz);
    EXPECT_EQ(out.str(), "TermNormalizer - normalizing ...\nTermNormalizer - done normalizing\n");
    out.str("");
    logger.disable_section("NORM");
    // f(x) does have a rewrite, but switching off the section silences it whatever the verbosity.
    norm(fx);
    EXPECT_EQ(out.str(), "");
}

TEST(NormalizerOwnership, RulesAreDeletedWithTheNormalizer) {
    TermManager tm;
    int deleted = 0;
    {
        TermNormalizer norm(&tm);
        auto never = [](TermManager*, const Term*, const Term**) { return false; };
        norm.register_rule(new FnRule(zent::SymbolTag::EQ, never, "a", nullptr, &deleted));
        norm.register_rule(new FnRule(zent::SymbolTag::EQ, never, "b", nullptr, &deleted));
        norm.register_rule(new FnRule(zent::SymbolTag::ITE, never, "c", nullptr, &deleted));
    }
    // Two rules share a tag and one has its own, so this covers each list and would also catch a
    // rule deleted twice.
    EXPECT_EQ(deleted, 3);
}

} // namespace
