// The abstract post of every engine against concrete successors enumerated in a small box.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "expression_api/constraint.h"
#include "src/analysis/pred_abs_transfer_util.h"
#include "tests/src/analysis/abstract_post_fixture.h"

namespace tarnwick::testing {
namespace {

// How an engine's region relates to the exact (all-SMT) one.
enum class Relation { Exact, Contains };

// Pairs an abstraction type, which goes to make_abstractor, with the check that its region must
// pass against the first row's; the name only labels failures.
struct Engine {
    const char* name;
    std::int32_t abstraction_type;
    Relation relation;
};

// The first row is the exact engine the others are compared with.
const Engine kEngines[] = {
    {"all-SMT", 0, Relation::Exact},
    {"all-SMT (type 5)", 5, Relation::Exact},
    {"Cartesian", 1, Relation::Contains},
    {"simple structural", 2, Relation::Exact},
    {"low-level structural", 3, Relation::Exact},
    {"hybrid", 4, Relation::Exact},
};

// The literals of region index pre, so {{1, -2}} means the first pre predicate and not the second.
// An empty guard gives a transition without one.
struct Case {
    const char* name;
    std::string update;
    std::vector<std::string> assigned;
    std::string guard;
    std::vector<std::string> pre;
    std::vector<std::string> post;
    Dnf region;
};

// In the increment case, the region x > 0 and not y > x together with the guard x < 2 leaves x = 1
// and y <= 1. The successor has x = 2, so x > 1 holds, y > x fails and z = 0 is open: the reached
// truth values are 1 and 5.
const std::vector<Case> kCases = {
    {"increment",
     "next(x) = x + 1",
     {"x"},
     "x < 2",
     {"x > 0", "y > x"},
     {"x > 1", "y > x", "z = 0"},
     {{1, -2}}},
    {"swap",
     "next(x) = y & next(y) = x",
     {"x", "y"},
     "",
     {"x < y", "x = 0"},
     {"x < y", "y = 0", "x + y = 0"},
     {{1, -2}}},
    {"sum into z",
     "next(z) = x + y",
     {"z"},
     "x + y <= 2 & x + y >= -2",
     {"x > 0", "y > 0"},
     {"z > 0", "z = x", "x > 0"},
     {{1}, {2}}},
    {"nondeterministic step",
     "next(x) >= x & next(x) <= x + 1",
     {"x"},
     "x < 2",
     {"x = y"},
     {"x = y", "x > y"},
     {{1}}},
    {"disabled by the region", "next(x) = x - 1", {"x"}, "x > 1", {"x > 0"}, {"x > 0"}, {{-1}}},
    {"no post predicate", "next(y) = y + x", {"y"}, "", {"x > 0"}, {}, {{1}}},
    {"no pre predicate",
     "next(y) = 2 * x",
     {"y"},
     "x <= 1 & x >= -1",
     {},
     {"y > 0", "y = 0"},
     {{}}},
    {"frame of an unassigned variable",
     "next(x) = 0",
     {"x"},
     "",
     {"y > 0", "x > 0"},
     {"y > 0", "x = y"},
     {{1, 2}, {-1, -2}}},
};

// The box must hold a witness for every cube that the exact region allows, so cases bound their
// updates where needed: with x < 2 an increment ends at 2 at most. A successor outside the box is
// not enumerated and never enters reached.
constexpr int kLow = -2;
constexpr int kHigh = 2;

// Every valuation of x, y and z in the box.
std::vector<Valuation> box() {
    std::vector<Valuation> states;
    for (int x = kLow; x <= kHigh; ++x) {
        for (int y = kLow; y <= kHigh; ++y) {
            for (int z = kLow; z <= kHigh; ++z) {
                states.push_back({{"x", x}, {"y", y}, {"z", z}});
            }
        }
    }
    return states;
}

TEST_F(AbstractPostTest, EnginesAgainstConcreteSuccessors) {
    const std::vector<Valuation> states = box();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The maps built below hold pointers into these two lists, so both lists have to outlive
        // every use of the maps.
        Predicates pre = predicates(c.pre);
        Predicates post = predicates(c.post);
        std::unique_ptr<Transition> t = transition(c.update, c.assigned, c.guard);
        ExprPtr start = region(pre, c.region);
        const pred_map_t pre_map = pre.map();
        const pred_map_t post_map = post.map();

        // The truth values of the post predicates over every concrete successor in the box:
        // unassigned variables keep their values.
        std::set<unsigned> reached;
        for (const Valuation& now : states) {
            // The test for an empty guard comes first because transition() sets no guard then, and
            // t->guard() would have nothing to evaluate.
            if (!holds(c.region, truth(pre, now)) ||
                (!c.guard.empty() && value_of(*t->guard(), now, {}) == 0)) {
                continue;
            }
            for (const Valuation& next : states) {
                // The update formula says nothing about unassigned variables, so the frame is
                // checked here. With next(x) = 0, only those next states count that keep the y and
                // z of now.
                bool frame = true;
                for (const auto& entry : now) {
                    const bool assigned = std::find(c.assigned.begin(), c.assigned.end(),
                                                    entry.first) != c.assigned.end();
                    frame = frame && (assigned || next.at(entry.first) == entry.second);
                }
                if (frame && value_of(*t->formula(), now, next) != 0) {
                    reached.insert(truth(post, next));
                }
            }
        }

        // Filled by the first engine of the table and then used as the reference for the rest, so
        // the order of the rows matters.
        ExprPtr exact;
        for (const Engine& engine : kEngines) {
            SCOPED_TRACE(engine.name);
            PredAbsTransferUtil util(*api, true, false);
            pred_map_t out_pre;
            pred_map_t out_post;
            // Fills out_pre and out_post, which the abstract post takes in place of the original
            // maps. They may be cleaned only after that call.
            ExprPtr formula(util.abstracted_transition_and_predicates(*t, pre_map, post_map,
                                                                      out_pre, out_post));
            std::unique_ptr<brannoc::Abstractor> abstractor =
                make_abstractor(engine.abstraction_type);
            ExprPtr result(util.do_abstract_post(*abstractor, *start, out_pre, *formula, out_post));
            PredAbsTransferUtil::clean_predicates(out_pre);
            PredAbsTransferUtil::clean_predicates(out_post);
            ASSERT_NE(result, nullptr);
            ASSERT_TRUE(brannoc::BddExpression::is_expression_bdd(*result));
            EXPECT_FALSE(mentions_next_state(*result)) << result->to_string();

            // Soundness: every concrete successor is in the region.
            for (unsigned bits : reached) {
                EXPECT_TRUE(allows(*result, post, bits)) << "successor cube " << bits;
            }
            if (exact == nullptr) {
                // Exactness: every cube of the region has a concrete witness.
                for (unsigned bits = 0; bits < (1u << c.post.size()); ++bits) {
                    // Two edge cases: without post predicates the loop runs once, for the empty
                    // cube; in the disabled case nothing is reached, so both cubes must be ruled
                    // out.
                    if (allows(*result, post, bits)) {
                        EXPECT_EQ(reached.count(bits), 1u) << "cube without witness " << bits;
                    }
                }
                exact = std::move(result);
            } else if (engine.relation == Relation::Exact) {
                EXPECT_TRUE(result->equals(*exact))
                    << result->to_string() << " vs " << exact->to_string();
            } else {
                // A Cartesian region may be wider, but never narrower. In the nondeterministic
                // step exactly one of x = y and x > y holds afterwards, a link that is lost when
                // each predicate is valued on its own.
                EXPECT_TRUE(brannoc::Constraint::entails(*api, *exact, *result))
                    << result->to_string() << " vs " << exact->to_string();
            }
        }
    }
}

} // namespace
} // namespace tarnwick::testing
