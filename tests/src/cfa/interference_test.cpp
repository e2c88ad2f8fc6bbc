/*
 * Checks which interactions interfere, which here means that they connect a common component,
 * whatever the ports. Small models are assembled by hand from interaction names and connections,
 * without parsing. The builder derives a relation from such a model, and the tests compare its
 * ordered pairs by name. The relation's storage, hash and equality are also tested directly on
 * symbols.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "src/cfa/interaction.h"
#include "src/cfa/interference.h"

namespace tarnwick {
namespace {

using Pairs = std::set<std::pair<std::string, std::string>>;

// Listed as component then port, as in "a.p"; add_port takes them the other way round.
struct Connection {
    std::string component;
    std::string port;
};

// Interactions are added in list order, so tests may index the model by position. An empty
// connection list gives an interaction without ports.
InteractionModel
model_of(const std::vector<std::pair<std::string, std::vector<Connection>>>& interactions) {
    InteractionModel model;
    for (const auto& [name, connections] : interactions) {
        auto interaction = std::make_unique<BIPInteraction>(name);
        for (const Connection& connection : connections) {
            interaction->add_port(connection.port, connection.component);
        }
        model.add_interaction(std::move(interaction));
    }
    return model;
}

// Turns the pairs into names in a sorted set, so that comparisons do not depend on the relation's
// own order. Direction is kept: (ix, iy) and (iy, ix) stay two entries.
Pairs pairs_of(const BIPInterferenceRelation& relation) {
    Pairs pairs;
    for (const BIPInteractionInterference& pair : relation.pairs()) {
        pairs.insert({pair.first()->name(), pair.second()->name()});
    }
    return pairs;
}

std::unique_ptr<BIPInterferenceRelation> relation_of(const InteractionModel& model) {
    BIPInterferenceBuilder builder(model);
    // The builder holds no relation until build_interferences has run, so that call must come
    // before take_relation.
    EXPECT_EQ(builder.relation(), nullptr);
    builder.build_interferences();
    return builder.take_relation();
}

TEST(BIPInterferenceBuilder, Relations) {
    struct Case {
        std::string title;
        std::vector<std::pair<std::string, std::vector<Connection>>> interactions;
        Pairs expected;
    };
    // In the chain, ik1 and ik2 share b, and ik2 and ik3 share c, which gives four ordered pairs.
    // Nothing links ik1 with ik3, so interference is not transitive. In "disjoint" both ports are
    // called p but belong to different components, which is not enough.
    const std::vector<Case> cases = {
        {"chain",
         {{"ik1", {{"a", "p"}, {"b", "q"}}},
          {"ik2", {{"b", "r"}, {"c", "s"}}},
          {"ik3", {{"c", "t"}, {"d", "u"}}}},
         {{"ik1", "ik2"}, {"ik2", "ik1"}, {"ik2", "ik3"}, {"ik3", "ik2"}}},
        {"different ports of one component",
         {{"ix", {{"a", "p"}}}, {"iy", {{"a", "q"}, {"b", "q"}}}},
         {{"ix", "iy"}, {"iy", "ix"}}},
        {"disjoint", {{"iu", {{"a", "p"}}}, {"iv", {{"b", "p"}}}}, {}},
        {"one interaction", {{"io", {{"a", "p"}, {"b", "p"}}}}, {}},
        {"no interaction", {}, {}},
    };
    for (const Case& c : cases) {
        const InteractionModel model = model_of(c.interactions);
        const std::unique_ptr<BIPInterferenceRelation> relation = relation_of(model);
        ASSERT_NE(relation, nullptr);
        EXPECT_EQ(pairs_of(*relation), c.expected) << c.title;
        for (const auto& a : model.interactions()) {
            // An interaction trivially shares its components with itself, yet the relation must
            // leave that pair out.
            EXPECT_FALSE(relation->has_interference(*a, *a)) << c.title;
            for (const auto& b : model.interactions()) {
                // Asks for all ordered combinations, so missing pairs and surplus ones both show
                // up, in either direction.
                const bool expected = c.expected.count({a->name(), b->name()}) != 0;
                EXPECT_EQ(relation->has_interference(*a, *b), expected)
                    << c.title << ": " << a->name() << ", " << b->name();
            }
        }
    }
}

TEST(BIPInterferenceBuilder, RebuildingReplacesAndTakingEmpties) {
    const InteractionModel model = model_of({{"ir1", {{"a", "p"}}}, {"ir2", {{"a", "q"}}}});
    BIPInterferenceBuilder builder(model);
    builder.build_interferences();
    const BIPInterferenceRelation* first = builder.relation();
    ASSERT_NE(first, nullptr);
    builder.build_interferences();
    ASSERT_NE(builder.relation(), nullptr);
    // ir1 and ir2 meet in component a through different ports, giving one pair per direction;
    // building twice leaves it at two.
    EXPECT_EQ(builder.relation()->pairs().size(), 2u);
    const std::unique_ptr<BIPInterferenceRelation> taken = builder.take_relation();
    EXPECT_EQ(taken->pairs().size(), 2u);
    EXPECT_EQ(builder.relation(), nullptr);
}

TEST(BIPInterferenceRelation, PairHashAndStorage) {
    const Symbol* a = Symbol::symbol("interference_a");
    const Symbol* b = Symbol::symbol("interference_b");
    // One functor serves as both hash and equality: called with one pair it hashes, with two it
    // compares.
    const EqHashBIPInteractionInterference hash_and_equality;
    const BIPInteractionInterference ab(a, b);
    const BIPInteractionInterference ba(b, a);
    EXPECT_EQ(hash_and_equality(ab), hash_and_equality(BIPInteractionInterference(a, b)));
    // The hash must depend on the order, as both directions of a pair are normally stored
    // together.
    EXPECT_NE(hash_and_equality(ab), hash_and_equality(ba));
    // The pairs of many interactions spread: no bucket of the relation grows with their number.
    std::set<std::size_t> hashes;
    std::vector<const Symbol*> symbols;
    for (int i = 0; i < 300; ++i) {
        symbols.push_back(Symbol::symbol("interference_spread_" + std::to_string(i)));
    }
    for (const Symbol* first : symbols) {
        for (const Symbol* second : symbols) {
            hashes.insert(hash_and_equality(BIPInteractionInterference(first, second)));
        }
    }
    // 300 symbols make 90,000 ordered pairs, and all their hashes must differ. A hash that ignored
    // the order could give at most 45,150 values.
    EXPECT_EQ(hashes.size(), symbols.size() * symbols.size());
    EXPECT_TRUE(hash_and_equality(ab, BIPInteractionInterference(a, b)));
    EXPECT_FALSE(hash_and_equality(ab, ba));

    BIPInterferenceRelation relation;
    EXPECT_EQ(relation.look_up_interaction(a, b), nullptr);
    EXPECT_TRUE(relation.add_interaction_interference(ab));
    // A second, separately built pair of the same symbols counts as a duplicate: it is refused and
    // reported by false.
    EXPECT_FALSE(relation.add_interaction_interference(BIPInteractionInterference(a, b)));
    const BIPInteractionInterference* stored = relation.look_up_interaction(a, b);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->first(), a);
    EXPECT_EQ(stored->second(), b);
    EXPECT_EQ(relation.look_up_interaction(b, a), nullptr);
    // Removing the absent reverse pair must leave the stored one in place.
    relation.remove_interaction_interference(ba);
    EXPECT_EQ(relation.pairs().size(), 1u);
    relation.remove_interaction_interference(BIPInteractionInterference(a, b));
    EXPECT_TRUE(relation.pairs().empty());
}

TEST(BIPInterferenceBuilder, HasSameThreadComparesComponentNames) {
    const InteractionModel model =
        model_of({{"it1", {{"a", "p"}}}, {"it2", {{"b", "p"}, {"a", "x"}}}, {"it3", {}}});
    const auto& interactions = model.interactions();
    EXPECT_TRUE(BIPInterferenceBuilder::has_same_thread(*interactions[0], *interactions[1]));
    // it3 has no ports, so it shares a component with nothing, not even with itself; it1 and it2
    // share a although it stands second in it2.
    EXPECT_FALSE(BIPInterferenceBuilder::has_same_thread(*interactions[0], *interactions[2]));
    EXPECT_FALSE(BIPInterferenceBuilder::has_same_thread(*interactions[2], *interactions[2]));
}

} // namespace
} // namespace tarnwick
