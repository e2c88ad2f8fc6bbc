/*
 * Exercises a state that holds one thread state per component, and the location computed from it:
 * the ordered list of components with the nodes they are at. The fixture makes two small automata;
 * the tests put fresh thread states into a state, read its location back as text, hash or node,
 * and then replace, clone or share thread states. A location is kept once it has been asked for
 * and goes stale when a thread state is replaced, so the order of these calls matters. The last
 * test does the same at random over many components and compares the results with a plain map.
 */
#include "src/bip_conc_analysis/conc_abstract_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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
    // The tests never delete the result: it goes into a state through add_thread_state, which
    // takes it over. The null second argument is enough here, since the tests look at nodes and
    // ids and not at data.
    static AbstractState* at(const CFANode* node) { return new AbstractState(node, nullptr); }

    // Members are initialised in the order of their declaration, whatever the constructor's list
    // says. Keep c1 above c2: its symbol must be made first for the expected texts and the hash to
    // begin with c1.
    const Symbol& c1;
    const Symbol& c2;
    CFA cfa1{"c1"};
    CFA cfa2{"c2"};
    // The node pointers are initialised from cfa1 and cfa2, so the automata must stay declared
    // above them.
    CFANode* l0 = node(cfa1, "l0");
    CFANode* l1 = node(cfa1, "l1");
    CFANode* idle = node(cfa2, "idle");
    CFANode* busy = node(cfa2, "busy");
};

TEST_F(ConcStateTest, TextFormsOfALocation) {
    ConcAbstractState state;
    // c2 goes in first, yet both texts below begin with c1.
    state.add_thread_state(c2, at(idle)).add_thread_state(c1, at(l0));
    const ConcLoc& location = state.conc_location();
    EXPECT_EQ(location.to_string(), "<[c1; l0], [c2; idle]>");
    std::ostringstream out;
    // The stream form has its own layout: it labels the parts, puts a space before an entry and
    // ends the line.
    out << location;
    EXPECT_EQ(out.str(), "< [atom: c1; loc: l0],  [atom: c2; loc: idle]>\n");

    ConcAbstractState single;
    single.add_thread_state(c1, at(l1));
    EXPECT_EQ(single.conc_location().to_string(), "<[c1; l1]>");
}

// What a step moved, against the location before it: shared and unmoved entries are left out,
// also when the two locations were built apart.
TEST_F(ConcStateTest, ChangesOfALocationListWhatMoved) {
    ConcAbstractState before;
    before.add_thread_state(c1, at(l0)).add_thread_state(c2, at(idle));
    ConcAbstractState after;
    // Sharing first and replacing c2 afterwards leaves c1's thread state common to both, so the
    // two locations differ in c2 alone.
    after.share_thread_states(before);
    after.add_thread_state(c2, at(busy));
    ConcAbstractState apart;
    // This state shares no thread state with the others, so an unmoved entry can be recognised by
    // its node but not by a common object.
    apart.add_thread_state(c2, at(busy)).add_thread_state(c1, at(l1));
    const auto changes = [](const ConcAbstractState& now, const ConcAbstractState& then) {
        std::ostringstream out;
        print_changes(out, now.conc_location(), then.conc_location());
        return out.str();
    };
    EXPECT_EQ(changes(after, before), "< [atom: c2; loc: busy]>\n");
    EXPECT_EQ(changes(before, before), "<>\n");
    // c2 is at busy in both, through different thread states, and is still left out.
    EXPECT_EQ(changes(apart, after), "< [atom: c1; loc: l1]>\n");
    EXPECT_EQ(changes(apart, before), "< [atom: c1; loc: l1],  [atom: c2; loc: busy]>\n");
    ConcAbstractState empty;
    // Against an empty location no entry has an earlier node to match, so both are listed.
    EXPECT_EQ(changes(before, empty), "< [atom: c1; loc: l0],  [atom: c2; loc: idle]>\n");
}

TEST_F(ConcStateTest, EmptyLocation) {
    ConcAbstractState empty;
    const ConcLoc& location = empty.conc_location();
    // 1 is the start value of the hash, which remains when there is no component to add.
    EXPECT_EQ(location.hash_code(), 1u);
    EXPECT_EQ(location.to_string(), "<>");
    std::ostringstream out;
    out << location;
    EXPECT_EQ(out.str(), "<>\n");
    EXPECT_TRUE(location.equals(ConcLoc()));
    ConcAbstractState other;
    other.add_thread_state(c1, at(l0));
    // Asked both ways round, because a comparison that walked the entries of one side alone would
    // find no difference when that side is empty.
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
    // With ids 3 for l0 and 4 for busy, say, this is 31 * (31 + 3) + 4 = 1058. Taking c2 first
    // would give 31 * (31 + 4) + 3 = 1088, so the order of the components is part of the value.
    EXPECT_EQ(a.conc_location().hash_code(), expected);

    ConcAbstractState c;
    c.add_thread_state(c1, at(l1)).add_thread_state(c2, at(busy));
    EXPECT_FALSE(a.conc_location().equals(c.conc_location()));

    // Same node ids are not enough: the node objects must be the same.
    ConcAbstractState d;
    // d has c1 at l0 and e has c2 at l0. Both hashes come to 31 plus the id of l0, so equality has
    // to compare the component as well as the node.
    d.add_thread_state(c1, at(l0));
    ConcAbstractState e;
    e.add_thread_state(c2, at(l0));
    EXPECT_FALSE(d.conc_location().equals(e.conc_location()));
}

TEST_F(ConcStateTest, AddThreadStateReplacesAndInvalidatesTheLocation) {
    ConcAbstractState state;
    state.add_thread_state(c1, at(l0));
    const ConcLoc* first = &state.conc_location();
    // The same address on a second call shows that the location is kept and not rebuilt.
    EXPECT_EQ(&state.conc_location(), first);
    EXPECT_EQ(first->location(c1), l0);
    EXPECT_EQ(first->location(c2), nullptr);

    // The raw pointer is kept to check identity below; the state owns the object after the next
    // call.
    AbstractState* moved = at(l1);
    EXPECT_EQ(&state.add_thread_state(c1, moved), &state);
    EXPECT_EQ(state.thread_states().size(), 1u);
    EXPECT_EQ(state.thread_state(c1), moved);
    EXPECT_EQ(state.thread_state(c2), nullptr);
    // The location is asked for again instead of going through first, which described the state
    // before the replacement.
    EXPECT_EQ(state.conc_location().location(c1), l1);
    EXPECT_EQ(state.conc_location().to_string(), "<[c1; l1]>");
}

TEST_F(ConcStateTest, CloneSharesNothing) {
    ConcAbstractState state;
    state.add_thread_state(c1, at(l0)).add_thread_state(c2, at(idle));
    const ConcLoc& location = state.conc_location();
    std::unique_ptr<ConcAbstractState> copy(state.clone());
    // A clone has thread states of its own, but they keep the ids of the originals.
    EXPECT_NE(copy->thread_state(c1), state.thread_state(c1));
    EXPECT_EQ(copy->thread_state(c1)->id(), state.thread_state(c1)->id());
    EXPECT_NE(&copy->conc_location(), &location);
    EXPECT_TRUE(copy->conc_location().equals(location));

    // A copy of a state whose location is stale builds its own from the thread states.
    state.add_thread_state(c2, at(busy));
    std::unique_ptr<ConcAbstractState> later(state.clone());
    EXPECT_EQ(later->conc_location().location(c2), busy);
    // The clone is destroyed before the original is read again, so anything the two had in common
    // would be gone by then.
    copy.reset();
    EXPECT_EQ(state.conc_location().to_string(), "<[c1; l0], [c2; busy]>");
}

TEST_F(ConcStateTest, SharedThreadStatesAreReplacedOnOneSideOnly) {
    // Held by pointer so that it can be destroyed in the middle of the test while second lives on.
    auto first = std::make_unique<ConcAbstractState>();
    first->add_thread_state(c1, at(l0)).add_thread_state(c2, at(idle));
    AbstractState* first_c1 = first->thread_state(c1);
    // The text is copied now, to be compared after second has changed.
    const std::string first_text = first->conc_location().to_string();

    ConcAbstractState second;
    second.share_thread_states(*first);
    EXPECT_EQ(second.thread_state(c2), first->thread_state(c2));
    EXPECT_TRUE(second.conc_location().equals(first->conc_location()));
    EXPECT_NE(&second.conc_location(), &first->conc_location());

    // Replacing in the state that received the shared entries must leave the giver's pointer and
    // location alone; the change to first below checks the opposite direction.
    second.add_thread_state(c1, at(l1));
    EXPECT_EQ(first->thread_state(c1), first_c1);
    EXPECT_EQ(first->conc_location().to_string(), first_text);
    EXPECT_EQ(second.conc_location().to_string(), "<[c1; l1], [c2; idle]>");

    first->add_thread_state(c2, at(busy));
    EXPECT_EQ(second.conc_location().location(c2), idle);
    // The shared thread state outlives the state it came from.
    const AbstractState* shared = second.thread_state(c2);
    first.reset();
    EXPECT_EQ(second.thread_state(c2), shared);
    EXPECT_EQ(shared->node(), idle);
    EXPECT_TRUE(second.located());
    // A thread state without a node makes the whole state unlocated, and replacing it restores the
    // answer, so the result follows the current thread states.
    second.add_thread_state(c2, at(nullptr));
    EXPECT_FALSE(second.located());
    second.add_thread_state(c2, at(busy));
    EXPECT_TRUE(second.located());
}

// States derived from one another by sharing and replacing, over components whose symbols fill
// several chunks, against a plain ordered map: the location's text, hash (as its definition
// computes it), equality and node counts, and the pairs a walk of two states meets or skips.
TEST_F(ConcStateTest, SharedStatesAgreeWithAPlainMap) {
    // Setting the variable to any value, even an empty one, selects the longer run, since getenv
    // gives null just for an unset variable.
    const int seeds = std::getenv("TARNWICK_FULL_TESTS") != nullptr ? 30 : 5;
    using Reference = std::map<const Symbol*, const CFANode*, LtSymbol>;
    std::vector<const Symbol*> components;
    for (int c = 0; c < 90; ++c) {
        components.push_back(Symbol::symbol("shared_map_" + std::to_string(c)));
    }
    const std::vector<const CFANode*> nodes{l0, l1, idle, busy};
    const auto marked = [](const CFANode& n) { return n.name() == "l1" || n.name() == "busy"; };
    // A second test on the same locations: the counts remembered with shared parts are per test.
    const auto idle_only = [](const CFANode& n) { return n.name() == "idle"; };
    for (int seed = 0; seed < seeds; ++seed) {
        // Seeding with the loop index makes a failure repeatable from the seed printed in its
        // message.
        std::mt19937 random(static_cast<unsigned>(seed));
        std::vector<std::unique_ptr<ConcAbstractState>> states;
        std::vector<Reference> references;
        states.push_back(std::make_unique<ConcAbstractState>());
        references.emplace_back();
        for (int step = 0; step < 200; ++step) {
            const std::size_t from = random() % states.size();
            // About one step in four derives a new state by sharing. Once there are 25 states the
            // condition fails, and the step replaces a thread state instead.
            if (random() % 4 == 0 && states.size() < 25) {
                states.push_back(std::make_unique<ConcAbstractState>());
                states.back()->share_thread_states(*states[from]);
                // states and references grow together, so that index i means the same state in
                // both.
                references.push_back(references[from]);
                continue;
            }
            const Symbol* component = components[random() % components.size()];
            const CFANode* n = nodes[random() % nodes.size()];
            states[from]->add_thread_state(*component, at(n));
            references[from][component] = n;
        }
        // The checks wait until all steps are done, so a replacement that leaked into a state
        // sharing the same parts shows up in that state's map comparison.
        for (std::size_t i = 0; i < states.size(); ++i) {
            const ConcLoc& location = states[i]->conc_location();
            std::size_t hash = 1;
            std::string text = "<";
            std::size_t count = 0;
            for (const auto& entry : references[i]) {
                hash = 31 * hash + static_cast<std::size_t>(entry.second->id());
                // The text is longer than the opening "<" once an entry has been written, which
                // tells whether a separator is due.
                text += (text.size() > 1 ? ", [" : "[") + entry.first->name() + "; " +
                        entry.second->name() + "]";
                count += marked(*entry.second) ? 1 : 0;
            }
            ASSERT_EQ(location.to_string(), text + ">") << "seed " << seed;
            ASSERT_EQ(location.hash_code(), hash) << "seed " << seed;
            ASSERT_EQ(location.count_nodes(marked), count) << "seed " << seed;
            const auto idle = static_cast<std::size_t>(std::count_if(
                references[i].begin(), references[i].end(),
                [](const auto& entry) { return entry.second->name() == "idle"; }));
            ASSERT_EQ(location.count_nodes(idle_only), idle) << "seed " << seed;
            // Asked again after idle_only, so that a count remembered for one test cannot pass as
            // the answer to the other.
            ASSERT_EQ(location.count_nodes(marked), count) << "seed " << seed;
            ASSERT_EQ(states[i]->thread_states().size(), references[i].size());
            for (std::size_t j = 0; j < states.size(); ++j) {
                ASSERT_EQ(location.equals(states[j]->conc_location()),
                          references[i] == references[j])
                    << "seed " << seed;
                // The walk either reports a run of skipped entries by its length or hands over a
                // pair. Together they must add up to the number of components in state i, whatever
                // state j holds.
                std::size_t met = 0;
                bool pairs_right = true;
                states[i]->walk_with(
                    *states[j], &states, [](const AbstractState&) { return true; },
                    [&met](std::size_t run) { met += run; },
                    [&](const Symbol& c, const AbstractState* mine, const AbstractState* theirs) {
                        ++met;
                        // The result is gathered in a flag because a fatal assertion returns
                        // without a value and this callback must return bool. When state j lacks
                        // the component, thread_state gives null, and theirs must be null too.
                        pairs_right = pairs_right && mine == states[i]->thread_state(c) &&
                                      theirs == states[j]->thread_state(c);
                        return true;
                    });
                ASSERT_TRUE(pairs_right) << "seed " << seed;
                ASSERT_EQ(met, references[i].size()) << "seed " << seed;
            }
        }
    }
}

} // namespace
} // namespace tarnwick
