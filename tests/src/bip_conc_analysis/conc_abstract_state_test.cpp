#include "src/bip_conc_analysis/conc_abstract_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "src/analysis/abstract_state.h"
#include "src/cfa/cfa.h"

namespace tarnwick {
namespace {

// Two components on small automata; their symbols are made in the order c1, c2.
class ConcStateTest : public ::testing::Test {
protected:
    ConcStateTest() : c1(*Symbol::symbol("c1")), c2(*Symbol::symbol("c2")) {}

    CFANode* node(CFA& cfa, const std::string& name) {
        CFANode* result = cfa.create_node();
        result->set_name(name);
        return result;
    }
    static AbstractState* at(const CFANode* node) { return new AbstractState(node, nullptr); }

    const Symbol& c1;
    const Symbol& c2;
    CFA cfa1{"c1"};
    CFA cfa2{"c2"};
    CFANode* l0 = node(cfa1, "l0");
    CFANode* l1 = node(cfa1, "l1");
    CFANode* idle = node(cfa2, "idle");
    CFANode* busy = node(cfa2, "busy");
};

TEST_F(ConcStateTest, TextFormsOfALocation) {
    ConcAbstractState state;
    state.add_thread_state(c2, at(idle)).add_thread_state(c1, at(l0));
    const ConcLoc& location = state.conc_location();
    EXPECT_EQ(location.to_string(), "<[c1; l0], [c2; idle]>");
    std::ostringstream out;
    out << location;
    EXPECT_EQ(out.str(), "< [atom: c1; loc: l0],  [atom: c2; loc: idle]>\n");

    ConcAbstractState single;
    single.add_thread_state(c1, at(l1));
    EXPECT_EQ(single.conc_location().to_string(), "<[c1; l1]>");
}

TEST_F(ConcStateTest, EmptyLocation) {
    ConcAbstractState empty;
    const ConcLoc& location = empty.conc_location();
    EXPECT_EQ(location.hash_code(), 1u);
    EXPECT_EQ(location.to_string(), "<>");
    std::ostringstream out;
    out << location;
    EXPECT_EQ(out.str(), "<>\n");
    EXPECT_TRUE(location.equals(ConcLoc()));
    ConcAbstractState other;
    other.add_thread_state(c1, at(l0));
    EXPECT_FALSE(location.equals(other.conc_location()));
    EXPECT_FALSE(other.conc_location().equals(location));
}

TEST_F(ConcStateTest, HashAndEqualityFollowTheNodesNotTheInsertionOrder) {
    ConcAbstractState a;
    a.add_thread_state(c1, at(l0)).add_thread_state(c2, at(busy));
    ConcAbstractState b;
    b.add_thread_state(c2, at(busy)).add_thread_state(c1, at(l0));
    EXPECT_TRUE(a.conc_location().equals(b.conc_location()));
    EXPECT_EQ(a.conc_location().hash_code(), b.conc_location().hash_code());
    // The components are ordered by symbol id: c1 first.
    const std::size_t expected =
        31 * (31 * 1 + static_cast<std::size_t>(l0->id())) + static_cast<std::size_t>(busy->id());
    EXPECT_EQ(a.conc_location().hash_code(), expected);

    ConcAbstractState c;
    c.add_thread_state(c1, at(l1)).add_thread_state(c2, at(busy));
    EXPECT_FALSE(a.conc_location().equals(c.conc_location()));

    // Same node ids are not enough: the node objects must be the same.
    ConcAbstractState d;
    d.add_thread_state(c1, at(l0));
    ConcAbstractState e;
    e.add_thread_state(c2, at(l0));
    EXPECT_FALSE(d.conc_location().equals(e.conc_location()));
}

TEST_F(ConcStateTest, AddThreadStateReplacesAndInvalidatesTheLocation) {
    ConcAbstractState state;
    state.add_thread_state(c1, at(l0));
    const ConcLoc* first = &state.conc_location();
    EXPECT_EQ(&state.conc_location(), first);
    EXPECT_EQ(first->location(c1), l0);
    EXPECT_EQ(first->location(c2), nullptr);

    AbstractState* moved = at(l1);
    EXPECT_EQ(&state.add_thread_state(c1, moved), &state);
    EXPECT_EQ(state.thread_states().size(), 1u);
    EXPECT_EQ(state.thread_state(c1), moved);
    EXPECT_EQ(state.thread_state(c2), nullptr);
    EXPECT_EQ(state.conc_location().location(c1), l1);
    EXPECT_EQ(state.conc_location().to_string(), "<[c1; l1]>");
}

TEST_F(ConcStateTest, CloneSharesNothing) {
    ConcAbstractState state;
    state.add_thread_state(c1, at(l0)).add_thread_state(c2, at(idle));
    const ConcLoc& location = state.conc_location();
    std::unique_ptr<ConcAbstractState> copy(state.clone());
    EXPECT_NE(copy->thread_state(c1), state.thread_state(c1));
    EXPECT_EQ(copy->thread_state(c1)->id(), state.thread_state(c1)->id());
    EXPECT_NE(&copy->conc_location(), &location);
    EXPECT_TRUE(copy->conc_location().equals(location));

    // A copy of a state whose location is stale builds its own from the thread states.
    state.add_thread_state(c2, at(busy));
    std::unique_ptr<ConcAbstractState> later(state.clone());
    EXPECT_EQ(later->conc_location().location(c2), busy);
    copy.reset();
    EXPECT_EQ(state.conc_location().to_string(), "<[c1; l0], [c2; busy]>");
}

} // namespace
} // namespace tarnwick
