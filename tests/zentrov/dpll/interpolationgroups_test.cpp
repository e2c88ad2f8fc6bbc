// The interpolation groups that the theory manager gives the atoms it makes:
// interface equalities and new atoms of lemmas.
#include "tests/zentrov/dpll/theory_testing.h"

#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/proof/atomclassifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using namespace theorytesting;

// Fixture whose classifier starts with four groups that overlap on purpose: x occurs in the atoms
// of groups 0 and 1, y in those of 1 and 2, w in group 3 alone. The tests let the manager make
// atoms and then read their groups back through the classifier.
class GroupsTest : public ::testing::Test {
protected:
    // Groups 0 to 3 over x; x and y; y; w.
    ManagerProbe& make() {
        ManagerProbe& m = t.make();
        classifier.set_dpll_solver(&t.e.get());
        classifier.add_atom(t.var(leq(x, zero)), 0);
        classifier.add_atom(t.var(leq(x, y)), 1);
        classifier.add_atom(t.var(leq(y, zero)), 2);
        classifier.add_atom(t.var(leq(w, zero)), 3);
        m.set_classifier(&classifier);
        return m;
    }
    // Probes the groups in ascending order, so the result compares directly with a sorted list.
    // The atom needs a proxy variable already, since membership is asked by variable.
    std::vector<int> groups_of(const Term* atom) {
        const int v = t.e->proxy_for_term(atom);
        std::vector<int> out;
        for (int g = 0; g < static_cast<int>(classifier.num_groups()); ++g) {
            if (classifier.has_atom(v, g)) {
                out.push_back(g);
            }
        }
        return out;
    }
    const Term* leq(const Term* a, const Term* b) { return t.e.tm.make_leq(a, b); }

    // Declared before the terms because their initializers call into it, and members are
    // initialized in declaration order.
    Theories t;
    zent::itp::AtomClassifier classifier;
    const Term* x = t.int_constant("x");
    const Term* y = t.int_constant("y");
    const Term* w = t.int_constant("w");
    const Term* zero = t.e.tm.make_number(0);
};

class InterfaceGroupsTest : public GroupsTest, public ::testing::WithParamInterface<int> {};

// Eager policy: the pairs become atoms in the policy pass. Lazy policy:
// the model-based pass takes the pairs that arithmetic equates.
TEST_P(InterfaceGroupsTest, InterfaceEqualitiesJoinTheGroupsCommonToTheirSides) {
    t.e.config.theory.interface_eq_policy = GetParam();
    t.e.config.theory.eq_propagation = false;
    ManagerProbe& m = make();
    // Arithmetic calls any two terms equal, so the lazy pass has to take all three pairs, as the
    // eager one does.
    t.factory.la->equal = [](const Term*, const Term*) { return true; };
    const Term* five = t.e.tm.make_number(5);
    m.pending_pairs_ = std::make_unique<std::vector<std::pair<const Term*, const Term*>>>(
        std::vector<std::pair<const Term*, const Term*>>{{x, y}, {x, w}, {y, five}});
    bool done = false;
    m.generate_interface_equalities(&done);
    const Term* xy = zent::make_interface_equality(&t.e.tm, x, y);
    const Term* xw = zent::make_interface_equality(&t.e.tm, x, w);
    const Term* y5 = zent::make_interface_equality(&t.e.tm, y, five);
    for (const Term* e : {xy, xw, y5}) {
        ASSERT_GE(t.e->proxy_for_term(e), 0) << e->to_str();
    }
    // x is in groups {0, 1} and y in {1, 2}, which leaves 1; w is in {3} only and shares nothing
    // with x.
    EXPECT_EQ(groups_of(xy), std::vector<int>({1}));
    EXPECT_EQ(groups_of(xw), std::vector<int>());
    // A numeral fits every group.
    EXPECT_EQ(groups_of(y5), std::vector<int>({1, 2}));
    // The answer follows the term passed, not the variable: both calls name the variable of xw,
    // but only the sides of xy have a common group.
    EXPECT_FALSE(m.tell_interface_equality_to_classifier(t.e->proxy_for_term(xw), xw));
    EXPECT_TRUE(m.tell_interface_equality_to_classifier(t.e->proxy_for_term(xw), xy));
}

INSTANTIATE_TEST_SUITE_P(Policies, InterfaceGroupsTest, ::testing::Values(1, 0));

TEST_F(GroupsTest, NewAtomsOfLemmasJoinTheirGroups) {
    ManagerProbe& m = make();
    const Term* anchor = leq(x, zero);
    // The anchor is now in groups 0 and 2, and group 2 knows x as well as y.
    classifier.add_atom(t.var(anchor), 2);
    const Term* with_anchor = leq(x, t.e.tm.make_number(7));
    const Term* by_symbols = leq(x, t.e.tm.make_plus(y, t.e.tm.make_number(1)));
    const Term* without_flag = leq(w, t.e.tm.make_number(7));
    const int same = TheorySolver::LEMMA_SAME_GROUPS;
    // The anchor's own groups {0, 2} are taken over. Going by symbols would give {0, 1, 2}, since
    // x now occurs in all three.
    t.factory.la->lemmas.push_back(
        {{TheoryLit(with_anchor), TheoryLit(anchor, true)}, {nullptr, same, anchor}});
    // Without an anchor the symbols decide: x is in {0, 1, 2} and y in {1, 2}.
    t.factory.la->lemmas.push_back({{TheoryLit(by_symbols, true)}, {nullptr, same, nullptr}});
    // Without the flag the new atom joins no group, although group 3 knows w.
    t.factory.la->lemmas.push_back({{TheoryLit(without_flag)}, {nullptr, 0, nullptr}});
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(m.has_lemmas());
        std::vector<zent::dpll::Lit> lits;
        bool ghost_tracked = false;
        bool permanent = false;
        m.get_lemma(lits, ghost_tracked, permanent);
    }
    EXPECT_EQ(groups_of(with_anchor), std::vector<int>({0, 2}));
    // Groups 1 and 2 (with the anchor) know both x and y.
    EXPECT_EQ(groups_of(by_symbols), std::vector<int>({1, 2}));
    EXPECT_EQ(groups_of(without_flag), std::vector<int>());
    // The anchor existed: its groups are as they were.
    EXPECT_EQ(groups_of(anchor), std::vector<int>({0, 2}));
}

} // namespace
