/*
 * Tests how a transition and its predicates are prepared for computing an abstract successor, and
 * the cache that stores the results. The utility returns a formula built from guard, update and
 * frame conditions, and fills two output maps from abstraction variable to predicate, with post
 * predicates rewritten to speak about the state after the step. Filters may drop predicates that
 * the step cannot affect, and the share dropped is reported as a percentage. The caller owns the
 * formula and empties the maps with clean_predicates. Cache keys combine regions, transition and
 * predicate sets and are compared by content.
 */
#include "src/analysis/pred_abs_transfer_util.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "src/analysis/abstract_post_cache.h"
#include "src/bip_type_system/symbol.h"
#include "src/symexec/lval.h"
#include "tests/src/analysis/abstract_post_fixture.h"

namespace tarnwick::testing {
namespace {

class TransferUtilTest : public AbstractPostTest {
protected:
    // The printed predicate expressions of a map, sorted.
    static std::multiset<std::string> texts(const pred_map_t& map) {
        std::multiset<std::string> result;
        for (const auto& entry : map) {
            result.insert(entry.second->to_string());
        }
        return result;
    }
    // Expected texts go through the same parser and printer as the results, so spacing and
    // brackets cannot cause a difference. With shifted set, the variables are first turned into
    // their next-state form, as the utility does for post predicates.
    std::multiset<std::string> texts(const std::vector<std::string>& sources, bool shifted) {
        std::multiset<std::string> result;
        for (const std::string& text : sources) {
            ExprPtr e = parse(text);
            if (shifted) {
                e = own(eb().expression_shift(*api, *e));
            }
            result.insert(e->to_string());
        }
        return result;
    }
    // The names of the variables of an expression, sorted.
    std::set<std::string> variable_names(const brannoc::Expression& e) {
        // The caller owns both the returned set and the expressions in it: the smart pointer frees
        // the set, the loop its elements. An element's name is therefore read before the delete.
        std::unique_ptr<std::set<brannoc::Expression*>> variables(eb().all_variables(*api, e));
        std::set<std::string> names;
        for (brannoc::Expression* v : *variables) {
            std::unique_ptr<brannoc::Declaration> d(api->declaration(*v));
            // A variable without a declaration is represented by its printed text.
            names.insert(d != nullptr ? d->name() : v->to_string());
            delete v;
        }
        return names;
    }
};

// The post filter keeps a post predicate that reads an assigned variable or a variable of a pre
// predicate; every pre predicate is kept whatever the filters.
TEST_F(TransferUtilTest, PostFilterKeepsWhatTheStepOrThePrePredicatesTouch) {
    struct Row {
        const char* name;
        std::vector<std::string> pre;
        std::vector<std::string> post;
        std::vector<std::string> kept;
        double reduction;
    };
    // The step reads and assigns x alone. In the first row z is touched neither by the step nor by
    // a pre predicate, so 1 of 2 post predicates goes, 50 percent. In the fourth row "z > y" stays
    // because sharing z is enough, although y is unrelated. An empty post map gives 0 and not 0 /
    // 0.
    const std::vector<Row> rows = {
        {"unrelated variable dropped", {"y > 0"}, {"x > 0", "z > 0"}, {"x > 0"}, 50},
        {"variable of a pre predicate", {"y > 0"}, {"y = 1", "z > 0"}, {"y = 1"}, 50},
        {"empty post map", {"y > 0"}, {}, {}, 0},
        {"all relevant", {"z > 0"}, {"x > 0", "z > y"}, {"x > 0", "z > y"}, 0},
        {"none relevant", {}, {"y > 0", "z > 0", "y = z", "u = 0"}, {}, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Predicates pre = predicates(row.pre);
        Predicates post = predicates(row.post);
        std::unique_ptr<Transition> t = transition("next(x) = x + 1", {"x"});
        // The first flag turns on the filter for post predicates, the second the one for pre
        // predicates.
        PredAbsTransferUtil util(*api, true, false);
        pred_map_t out_pre;
        pred_map_t out_post;
        ExprPtr formula(util.abstracted_transition_and_predicates(*t, pre.map(), post.map(),
                                                                  out_pre, out_post));
        // Pre predicates come out unshifted, since they describe the state before the step; the
        // post ones below are expected in shifted form.
        EXPECT_EQ(texts(out_pre), texts(row.pre, false));
        EXPECT_EQ(texts(out_post), texts(row.kept, true));
        EXPECT_DOUBLE_EQ(util.predicate_reduction(), row.reduction);
        // The output keys are copies of the abstraction variables.
        for (const auto& entry : out_post) {
            EXPECT_TRUE(std::any_of(post.variables.begin(), post.variables.end(),
                                    [&](const ExprPtr& v) { return v->equals(*entry.first); }));
        }
        PredAbsTransferUtil::clean_predicates(out_pre);
        PredAbsTransferUtil::clean_predicates(out_post);
        EXPECT_TRUE(out_pre.empty());
    }
}

// Without the post filter every post predicate is shifted and none is counted as left out.
TEST_F(TransferUtilTest, WithoutFilterEveryPostPredicateStays) {
    Predicates post = predicates({"x > 0", "z > 0"});
    std::unique_ptr<Transition> t = transition("next(x) = x + 1", {"x"});
    PredAbsTransferUtil util(*api, false, false);
    pred_map_t out_pre;
    pred_map_t out_post;
    ExprPtr formula(
        util.abstracted_transition_and_predicates(*t, {}, post.map(), out_pre, out_post));
    // "z > 0" stays although the step has nothing to do with z. Here the filter is off, so the
    // reduction is 0 as well.
    EXPECT_EQ(texts(out_post), texts({"x > 0", "z > 0"}, true));
    EXPECT_DOUBLE_EQ(util.predicate_reduction(), 0);
    // z is framed: it is read after the step and the step leaves it alone.
    ExprPtr expected = parse("next(x) = x + 1 & next(z) = z");
    EXPECT_TRUE(formula->equals(*expected)) << formula->to_string();
    PredAbsTransferUtil::clean_predicates(out_post);
}

// Frame conditions only for the variables of kept post predicates that the step does not assign,
// after the guard and the update.
TEST_F(TransferUtilTest, FrameConditionsForUnassignedVariablesOfKeptPostPredicates) {
    struct Row {
        const char* name;
        std::string guard;
        std::vector<std::string> post;
        std::string expected;
    };
    // In "x < y" the step assigns x but not y, so "next(y) = y" is added. Without it the next
    // value of y would be unconstrained and facts about y would be lost over the step. In the
    // fourth row the filter drops "z > 0" first, and so z gets no frame; in the last, two
    // predicates read y but one conjunct is enough.
    const std::vector<Row> rows = {
        {"one frame conjunct", "", {"x < y"}, "next(x) = x + 1 & next(y) = y"},
        {"guard first", "x > 0", {"x < y"}, "(x > 0 & next(x) = x + 1) & next(y) = y"},
        {"assigned variable only", "", {"x > 2"}, "next(x) = x + 1"},
        {"dropped predicate is not framed",
         "",
         {"x < y", "z > 0"},
         "next(x) = x + 1 & next(y) = y"},
        {"each variable once", "", {"x < y", "y > 0"}, "next(x) = x + 1 & next(y) = y"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Predicates post = predicates(row.post);
        std::unique_ptr<Transition> t = transition("next(x) = x + 1", {"x"}, row.guard);
        PredAbsTransferUtil util(*api, true, false);
        pred_map_t out_pre;
        pred_map_t out_post;
        ExprPtr formula(
            util.abstracted_transition_and_predicates(*t, {}, post.map(), out_pre, out_post));
        ExprPtr expected = parse(row.expected);
        // The comparison covers the shape of the formula too, so the guard and the update have to
        // be joined before the frame conditions are appended.
        EXPECT_TRUE(formula->equals(*expected))
            << formula->to_string() << " vs " << expected->to_string();
        PredAbsTransferUtil::clean_predicates(out_post);
    }
}

// The pre filter follows the variables of relevant pre predicates until nothing new is reached.
TEST_F(TransferUtilTest, PreFilterClosesOverSharedVariables) {
    Predicates pre = predicates({"x > 0", "x = z", "z < u", "y > 0"});
    std::unique_ptr<Transition> t = transition("next(x) = x + 1", {"x"});
    PredAbsTransferUtil util(*api, true, true);
    pred_map_t relevant;
    // The closure starts from x, which the step uses. "x = z" brings in z, and "z < u" then brings
    // in u; "y > 0" shares nothing with these. One of four is left out, 25 percent.
    util.quantify_out_irrelevant_pre_predicates(pre.map(), *t, relevant);
    EXPECT_EQ(texts(relevant), texts({"x > 0", "x = z", "z < u"}, false));
    EXPECT_DOUBLE_EQ(util.predicate_reduction(), 25);
    PredAbsTransferUtil::clean_predicates(relevant);

    // With both filters the post predicates are judged by the variables of the closure, and
    // every pre predicate still reaches the engine.
    Predicates post = predicates({"y > 1", "u > 0"});
    pred_map_t out_pre;
    pred_map_t out_post;
    ExprPtr formula(
        util.abstracted_transition_and_predicates(*t, pre.map(), post.map(), out_pre, out_post));
    EXPECT_EQ(texts(out_pre), texts({"x > 0", "x = z", "z < u", "y > 0"}, false));
    EXPECT_EQ(texts(out_post), texts({"u > 0"}, true));
    // One of two post predicates was dropped. The value describes this call alone: the 25 percent
    // of the earlier call is replaced, not added to.
    EXPECT_DOUBLE_EQ(util.predicate_reduction(), 50);
    PredAbsTransferUtil::clean_predicates(out_pre);
    PredAbsTransferUtil::clean_predicates(out_post);

    // The guard's variables start the closure too.
    std::unique_ptr<Transition> guarded = transition("next(x) = x + 1", {"x"}, "y > 2");
    PredAbsTransferUtil again(*api, true, true);
    // The map can be used again because it was emptied above. With y read by the guard the closure
    // starts from x and y, so it reaches all four pre predicates and the reduction is 0.
    again.quantify_out_irrelevant_pre_predicates(pre.map(), *guarded, relevant);
    EXPECT_EQ(relevant.size(), 4u);
    EXPECT_DOUBLE_EQ(again.predicate_reduction(), 0);
    PredAbsTransferUtil::clean_predicates(relevant);
}

// An SSA step: pre predicates over index 0, post predicates over each variable's last index (0
// without one), no frame conditions.
TEST_F(TransferUtilTest, SsaTransitionsReindexPredicates) {
    Transition::variables_t assigned;
    assigned.insert(variable("x").release());
    SSATransition t(parse("x = y + 1").release(), std::move(assigned));
    // Gives x the last index 2. y and z get no entry, so their predicates fall back to index 0
    // even after the step.
    t.ssa_map().update(new SimpLval(*Symbol::symbol("x")), 2);
    Predicates pre = predicates({"x > y"});
    Predicates post = predicates({"x > y", "z > 0"});

    PredAbsTransferUtil util(*api, false, false);
    pred_map_t out_pre;
    pred_map_t out_post;
    ExprPtr formula(
        util.abstracted_transition_and_predicates(t, pre.map(), post.map(), out_pre, out_post));
    // The formula comes back as it was. In SSA form an unassigned variable keeps its index, so
    // before and after already share one name and a frame condition would be redundant.
    EXPECT_TRUE(formula->equals(*t.formula()));
    ASSERT_EQ(out_pre.size(), 1u);
    EXPECT_EQ(variable_names(*out_pre.begin()->second),
              (std::set<std::string>{"x__#AT#__0", "y__#AT#__0"}));
    // Sets of name sets make the check independent of the order in which the map yields the two
    // predicates.
    std::set<std::set<std::string>> post_names;
    for (const auto& entry : out_post) {
        post_names.insert(variable_names(*entry.second));
    }
    EXPECT_EQ(post_names,
              (std::set<std::set<std::string>>{{"x__#AT#__2", "y__#AT#__0"}, {"z__#AT#__0"}}));
    PredAbsTransferUtil::clean_predicates(out_pre);
    PredAbsTransferUtil::clean_predicates(out_post);
}

// Cache keys: the hash folds the five components with 31, sets hash and compare the same
// whatever order they were filled in, and any differing component makes keys differ.
TEST_F(TransferUtilTest, CacheKeysHashAndCompareByComponent) {
    std::vector<ExprPtr> atoms;
    for (const char* text : {"x > 0", "y > 0", "z > 0", "x = y"}) {
        atoms.push_back(parse(text));
    }
    // Inserts clones, so two keys never share an expression and can be equal by content only. The
    // order of the indices is the order of insertion, which the second row below varies.
    auto set_of = [&](std::vector<int> indices) {
        auto set = new HashableExprVector();
        for (int i : indices) {
            set->insert(atoms[i]->clone());
        }
        return set;
    };
    // A negative index stands for an absent expression and gives null, as used for a missing
    // second region.
    auto e = [&](int i) -> brannoc::Expression* { return i < 0 ? nullptr : atoms[i]->clone(); };
    struct Parts {
        int first, second, transition;
        std::vector<int> pre, post;
        // Needed because an empty list already means an empty set: this flag passes null instead,
        // and the two must give different keys.
        bool no_pre = false;
    };
    auto key = [&](const Parts& p) {
        return std::make_unique<AbstractPostCacheKey>(e(p.first), e(p.second), e(p.transition),
                                                      p.no_pre ? nullptr : set_of(p.pre),
                                                      set_of(p.post));
    };

    // The documented value of the hash.
    std::unique_ptr<AbstractPostCacheKey> k = key({0, -1, 2, {1, 3}, {}});
    const std::uint64_t c1 = atoms[0]->hash_code();
    const std::uint64_t c3 = atoms[2]->hash_code();
    // A set is folded like the key itself, starting at 1 and multiplying by 31 per member, in the
    // order the set yields them. An empty set thus hashes to 1, the value of c5 below.
    std::uint64_t s4 = 1;
    for (const brannoc::Expression* element : *k->pre_predicates()) {
        s4 = 31 * s4 + element->hash_code();
    }
    const std::uint64_t c5 = 1;
    // Starting from 1, five rounds of h = 31 * h + c give 31^5 = 28629151, then 31^4 = 923521
    // times c1 and so on. The term 31^3 * c2 is missing because the null region contributes 0.
    // Unsigned arithmetic wraps in the same way on both sides.
    EXPECT_EQ(k->hash_code(), 28629151u + 923521u * c1 + 961u * c3 + 31u * s4 + c5);

    struct Row {
        const char* name;
        Parts a, b;
        bool equal;
    };
    const std::vector<Row> rows = {
        {"same parts", {0, -1, 2, {1, 3}, {2}}, {0, -1, 2, {1, 3}, {2}}, true},
        {"sets filled in another order",
         {0, -1, 2, {3, 1, 0}, {2, 1}},
         {0, -1, 2, {0, 1, 3}, {1, 2}},
         true},
        {"second region only on one side", {0, -1, 2, {1}, {2}}, {0, 1, 2, {1}, {2}}, false},
        {"other second region", {0, 3, 2, {1}, {2}}, {0, 1, 2, {1}, {2}}, false},
        {"other first region", {0, -1, 2, {1}, {2}}, {1, -1, 2, {1}, {2}}, false},
        {"other transition", {0, -1, 2, {1}, {2}}, {0, -1, 3, {1}, {2}}, false},
        {"pre set of another size", {0, -1, 2, {1}, {2}}, {0, -1, 2, {1, 3}, {2}}, false},
        {"other pre member", {0, -1, 2, {1}, {2}}, {0, -1, 2, {3}, {2}}, false},
        {"other post member", {0, -1, 2, {1}, {2}}, {0, -1, 2, {1}, {0}}, false},
        {"pre set only on one side", {0, -1, 2, {}, {2}, true}, {0, -1, 2, {}, {2}}, false},
        {"no pre set on both sides", {0, -1, 2, {}, {2}, true}, {0, -1, 2, {}, {2}, true}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<AbstractPostCacheKey> a = key(row.a);
        std::unique_ptr<AbstractPostCacheKey> b = key(row.b);
        // Asked in both directions, because a component that is null on one side has to be noticed
        // whether it belongs to the receiver or to the argument.
        EXPECT_EQ(a->equals(*b), row.equal);
        EXPECT_EQ(b->equals(*a), row.equal);
        if (row.equal) {
            // Checked for equal keys only: unequal keys may share a hash value, and the comparison
            // then tells them apart.
            EXPECT_EQ(a->hash_code(), b->hash_code());
        }
    }

    // A duplicate member is refused and freed.
    HashableExprVector set;
    EXPECT_TRUE(set.insert(atoms[0]->clone()));
    EXPECT_FALSE(set.insert(atoms[0]->clone()));
    EXPECT_EQ(set.size(), 1u);
}

TEST_F(TransferUtilTest, CacheAnswersEqualKeys) {
    ExprPtr region = parse("x > 0");
    ExprPtr step = parse("next(x) = x + 1");
    // Builds a new key on every call, differing only in the single post predicate. The cache takes
    // over the keys it is given, so a probe has to be a separate object, kept by the test.
    auto key = [&](const char* post) {
        auto posts = new HashableExprVector();
        posts->insert(parse(post).release());
        return new AbstractPostCacheKey(region->clone(), nullptr, step->clone(),
                                        new HashableExprVector(), posts);
    };
    AbstractPostCache cache;
    std::unique_ptr<AbstractPostCacheKey> probe(key("y > 0"));
    EXPECT_EQ(cache.find(*probe), nullptr);
    cache.insert(key("y > 0"), parse("y = 1").release());
    // The result still belongs to the cache, so it is read here and not freed. The probe is not
    // the stored key, which shows that the lookup goes by content.
    const brannoc::Expression* found = cache.find(*probe);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->to_string(), parse("y = 1")->to_string());
    std::unique_ptr<AbstractPostCacheKey> other(key("z > 0"));
    EXPECT_EQ(cache.find(*other), nullptr);
    // A second entry under an equal key is dropped; the first answer stays.
    cache.insert(key("y > 0"), parse("y = 2").release());
    EXPECT_EQ(cache.size(), 1u);
    // Looked up again after the refused insertion rather than through the earlier pointer, so the
    // check sees what the cache answers now.
    EXPECT_EQ(cache.find(*probe)->to_string(), parse("y = 1")->to_string());
}

} // namespace
} // namespace tarnwick::testing
