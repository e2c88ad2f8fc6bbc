// The flat hierarchy: members, the variable-constraint index and its recomputation, merging,
// copies, ordered variables and the checks.

#include "core/compile/FlatHierarchy.h"
#include "tests/core/compile/flatten_env.h"
#include "core/utils/node_list.h"

#include <map>
#include <random>
#include <vector>

namespace {

// Checks the container of a flattened model: how its sections are joined, how conjuncts are
// indexed by the variables they mention, and how assignments give an order of variables. The
// fixture declares x, y and z over 0..3 and a boolean input i, and gives a test a fresh hierarchy
// h; extra hierarchies go into others, so that TearDown destroys them too. Tests build expressions
// with flat(), store them through setters or adders and read them back through lookups. Shared
// nodes are compared by pointer, newly built conjunctions by their printed text.
class FlatHierarchyTest : public FlattenEnv {
protected:
    void SetUp() override {
        FlattenEnv::SetUp();
        state_var("x", range(0, 3));
        state_var("y", range(0, 3));
        state_var("z", range(0, 3));
        input_var("i", boolean());
        h = FlatHierarchy_create(st);
    }
    void TearDown() override {
        // The hierarchies were created over st, so they are destroyed before the base class takes
        // its environment down.
        for (FlatHierarchy_ptr other : others) {
            FlatHierarchy_destroy(other);
        }
        FlatHierarchy_destroy(h);
        FlattenEnv::TearDown();
    }
    FlatHierarchy_ptr make() {
        others.push_back(FlatHierarchy_create(st));
        return others.back();
    }
    // The index tells three keys of one variable apart: SMALLINIT around the name for initial
    // constraints, NEXT around it for transitions, and the bare name for invariants.
    node_ptr init(const char* var) { return find(SMALLINIT, qname(var)); }
    node_ptr next(const char* var) { return find(NEXT, qname(var)); }
    // A null lookup becomes "(none)", so tests can compare a missing entry as text in the same way
    // as a present one.
    std::string constraints(FlatHierarchy_ptr hierarchy, node_ptr key) {
        node_ptr found = FlatHierarchy_lookup_constrains(hierarchy, key);
        return found == nullptr ? "(none)" : shown(found);
    }

    FlatHierarchy_ptr h = nullptr;
    std::vector<FlatHierarchy_ptr> others;
};

TEST_F(FlatHierarchyTest, MembersStartAbsentAndAddersConjoin) {
    EXPECT_EQ(nullptr, FlatHierarchy_get_init(h));
    EXPECT_EQ(nullptr, FlatHierarchy_get_trans(h));
    EXPECT_EQ(nullptr, FlatHierarchy_get_assign(h));
    EXPECT_TRUE(Set_IsEmpty(FlatHierarchy_get_vars(h)));
    EXPECT_EQ(st, FlatHierarchy_get_symb_table(h));
    EXPECT_EQ(env, FlatHierarchy_get_environment(h));
    node_ptr e = flat("x = 1");
    // The first expression added to an absent member is stored as the very same node, not
    // conjoined with TRUE; the pointer comparison below would fail otherwise.
    FlatHierarchy_add_init(h, e);
    EXPECT_EQ(e, FlatHierarchy_get_init(h));
    FlatHierarchy_add_init(h, flat("y = 2"));
    EXPECT_EQ("(x = 1 & y = 2)", shown(FlatHierarchy_get_init(h)));

    FlatHierarchy_add_pred(h, qname("x"));
    FlatHierarchy_add_pred(h, qname("y"));
    // Predicates are put at the front of the list, so the last one added is its head.
    EXPECT_EQ(qname("y"), car(FlatHierarchy_get_preds(h)));
    FlatHierarchy_add_var(h, qname("x"));
    FlatHierarchy_add_var(h, qname("y"));
    // Adding x a second time leaves the set at two members.
    FlatHierarchy_add_var(h, qname("x"));
    EXPECT_EQ(2, Set_GiveCardinality(FlatHierarchy_get_vars(h)));
    FlatHierarchy_remove_var(h, qname("x"));
    EXPECT_FALSE(Set_IsMember(FlatHierarchy_get_vars(h), qname("x")));
    // The result tells whether the name was new: true for the first "p1", false for the repeat.
    EXPECT_TRUE(FlatHierarchy_add_property_name(h, atom("p1")));
    EXPECT_FALSE(FlatHierarchy_add_property_name(h, atom("p1")));

    // The expressions after st go to init, invar, trans and input in this order. The same types
    // throughout mean a swapped argument would compile, so each member is read back.
    FlatHierarchy_ptr members = FlatHierarchy_create_from_members(
        st, flat("x = 0"), flat("y < 3"), flat("next(x) = y"), flat("i"), nullptr, nullptr);
    others.push_back(members);
    EXPECT_EQ("x = 0", shown(FlatHierarchy_get_init(members)));
    EXPECT_EQ("y < 3", shown(FlatHierarchy_get_invar(members)));
    EXPECT_EQ("next(x) = y", shown(FlatHierarchy_get_trans(members)));
    EXPECT_EQ(qname("i"), FlatHierarchy_get_input(members));
}

TEST_F(FlatHierarchyTest, TheIndexHoldsEachConjunctUnderItsVariables) {
    // NodeMgr_new_node keeps the TRUE conjunct in the tree, where a simplifying constructor could
    // fold it away. The index has to walk the nested ANDs and drop TRUE itself.
    node_ptr invar = NodeMgr_new_node(
        nodes, AND, NodeMgr_new_node(nodes, AND, flat("x = 1"), find(TRUE)), flat("y < x"));
    FlatHierarchy_set_invar(h, invar);
    FlatHierarchy_set_trans(h, flat("next(x) = y"));
    FlatHierarchy_set_init(h, NodeMgr_new_node(nodes, AND, flat("z = 2"), find(FALSE)));
    // A conjunct is filed under each variable it mentions: y < x appears for both x and y, while x
    // = 1 appears for x alone.
    EXPECT_EQ("(x = 1 & y < x)", constraints(h, qname("x")));
    EXPECT_EQ("y < x", constraints(h, qname("y")));
    EXPECT_EQ("next(x) = y", constraints(h, next("x")));
    // In next(x) = y the variable y occurs only in its current form, yet the transition is found
    // under next(y): transition conjuncts are keyed by the next form of their variables.
    EXPECT_EQ("next(x) = y", constraints(h, next("y")));
    EXPECT_EQ("z = 2", constraints(h, init("z")));
    // z occurs only in the initial constraint, so its bare name has no entry.
    EXPECT_EQ("(none)", constraints(h, qname("z")));
    EXPECT_EQ(nullptr, FlatHierarchy_lookup_constant_constrains(h, INVAR));
    // FALSE mentions no variable and so has no variable key; it is kept per section instead. TRUE
    // constrains nothing, which is why the INVAR slot above stays null.
    EXPECT_EQ(find(FALSE), FlatHierarchy_lookup_constant_constrains(h, INIT));
    EXPECT_EQ(nullptr, FlatHierarchy_lookup_constant_constrains(h, TRANS));

    // Assignments stay beside the constraints; a bit selection is no key.
    FlatHierarchy_insert_assign(h, next("y"), qname("z"));
    EXPECT_EQ(qname("z"), FlatHierarchy_lookup_assign(h, next("y")));
    EXPECT_EQ("next(x) = y", constraints(h, next("y")));
    EXPECT_EQ(nullptr, FlatHierarchy_lookup_assign(h, next("z")));
    state_var("w", word(4));
    // The key is next(w[1:0]). Looking it up raises an error instead of returning null, so a
    // caller must not pass bit selections.
    node_ptr bits = find(BIT_SELECTION, qname("w"), find(COLON, num(1), num(0)));
    std::string refused = error_of([&] { FlatHierarchy_lookup_assign(h, find(NEXT, bits)); });
    EXPECT_NE(std::string::npos,
              refused.find("Error: Current version does not support assignment of bit "
                           "selections.\n"))
        << refused;
}

TEST_F(FlatHierarchyTest, TheIndexFollowsTheCurrentConstraints) {
    // The recalculation is visible only through a message logged at this verbosity, so the level
    // must be raised before the first lookup and is set to 0 again at the end.
    set_option("verbose_level", "2");
    FlatHierarchy_set_invar(h, flat("x = 1"));
    std::string first = logged([&] { constraints(h, qname("x")); });
    EXPECT_NE(std::string::npos,
              first.find("Triggering postponed calculation of vars constrains\n"))
        << first;
    // The identical node keeps the index; a new one makes the next lookup compute it again.
    FlatHierarchy_set_invar(h, FlatHierarchy_get_invar(h));
    EXPECT_EQ("", logged([&] { constraints(h, qname("x")); }));
    FlatHierarchy_set_invar(h, flat("y = 2"));
    // The expectation sits inside the logged action, so the result and the message come from the
    // same lookup; a second lookup would find the index already computed and log nothing.
    std::string second = logged([&] { EXPECT_EQ("(none)", constraints(h, qname("x"))); });
    EXPECT_NE(std::string::npos, second.find("Triggering postponed calculation")) << second;
    EXPECT_EQ("y = 2", constraints(h, qname("y")));
    // Computing again conjoins nothing twice; assignments stay.
    FlatHierarchy_insert_assign(h, qname("y"), num(2));
    FlatHierarchy_set_invar(h, flat("x = 0"));
    FlatHierarchy_set_init(h, find(FALSE));
    // Two explicit calculations in a row must start from an empty index each time. If old entries
    // survived, x would show its conjunct repeated and y would still show y = 2 from the earlier
    // invariant.
    FlatHierarchy_calculate_vars_constrains(h);
    FlatHierarchy_calculate_vars_constrains(h);
    EXPECT_EQ("x = 0", constraints(h, qname("x")));
    EXPECT_EQ("(none)", constraints(h, qname("y")));
    EXPECT_EQ(num(2), FlatHierarchy_lookup_assign(h, qname("y")));
    EXPECT_EQ(find(FALSE), FlatHierarchy_lookup_constant_constrains(h, INIT));
    // Replacing FALSE by TRUE has to clear the constant entry too, not just the entries under
    // variables.
    FlatHierarchy_set_init(h, find(TRUE));
    EXPECT_EQ(nullptr, FlatHierarchy_lookup_constant_constrains(h, INIT));
    set_option("verbose_level", "0");
}

TEST_F(FlatHierarchyTest, CopiesShareExpressionsButNotCells) {
    FlatHierarchy_set_invar(h, flat("x = 1"));
    FlatHierarchy_insert_assign(h, next("x"), qname("y"));
    FlatHierarchy_add_var(h, qname("x"));
    FlatHierarchy_add_property_name(h, atom("p"));
    FlatHierarchy_ptr copy = FlatHierarchy_copy(h);
    others.push_back(copy);
    // The invariant is the same node in both hierarchies, whereas the tables and sets around it
    // are separate, as the changes to the copy below show.
    EXPECT_EQ(FlatHierarchy_get_invar(h), FlatHierarchy_get_invar(copy));
    EXPECT_EQ(qname("y"), FlatHierarchy_lookup_assign(copy, next("x")));
    // Overwriting next(x) in the copy with z must leave y in h; a shared table would show z in
    // both.
    FlatHierarchy_insert_assign(copy, next("x"), qname("z"));
    EXPECT_EQ(qname("y"), FlatHierarchy_lookup_assign(h, next("x")));
    FlatHierarchy_add_var(copy, qname("y"));
    EXPECT_EQ(1, Set_GiveCardinality(FlatHierarchy_get_vars(h)));
    // The false result shows that the property name "p" came along with the copy.
    EXPECT_FALSE(FlatHierarchy_add_property_name(copy, atom("p")));
}

TEST_F(FlatHierarchyTest, MergingJoinsMembersAssignmentsAndIndexes) {
    FlatHierarchy_ptr other = make();
    node_ptr main_name = qname("main");
    node_ptr proc_name = qname("proc");
    // The assign member is a list of pairs, each holding a module name and that module's
    // expression. Here h has main with x = 1, and other has main with y = 2 and proc with z = 3.
    FlatHierarchy_set_assign(
        h, NodeMgr_cons(nodes, NodeMgr_cons(nodes, main_name, flat("x = 1")), nullptr));
    FlatHierarchy_set_assign(
        other,
        NodeMgr_cons(nodes, NodeMgr_cons(nodes, main_name, flat("y = 2")),
                     NodeMgr_cons(nodes, NodeMgr_cons(nodes, proc_name, flat("z = 3")), nullptr)));
    FlatHierarchy_set_init(h, flat("x = 0"));
    FlatHierarchy_set_init(other, flat("y = 0"));
    FlatHierarchy_set_invar(other, find(FALSE));
    FlatHierarchy_set_justice(h, NodeMgr_cons(nodes, qname("i"), nullptr));
    FlatHierarchy_set_justice(other, NodeMgr_cons(nodes, qname("x"), nullptr));
    FlatHierarchy_add_var(h, qname("x"));
    FlatHierarchy_add_var(other, qname("y"));
    FlatHierarchy_insert_assign(h, next("y"), num(1));
    FlatHierarchy_insert_assign(other, next("y"), num(2));
    FlatHierarchy_add_property_name(other, atom("q"));

    FlatHierarchy_mergeinto(h, other);
    EXPECT_EQ("(x = 0 & y = 0)", shown(FlatHierarchy_get_init(h)));
    node_ptr assign = FlatHierarchy_get_assign(h);
    // Pairs with the same name are joined into one, so three pairs become two: main holds (x = 1 &
    // y = 2), and proc, which h did not have, is put in front.
    ASSERT_EQ(2, llength(assign));
    EXPECT_EQ(proc_name, car(car(assign)));
    EXPECT_EQ("z = 3", shown(cdr(car(assign))));
    EXPECT_EQ(main_name, car(car(cdr(assign))));
    EXPECT_EQ("(x = 1 & y = 2)", shown(cdr(car(cdr(assign)))));
    // h had no invariant of its own, so this FALSE can only have come from other, and the index
    // reflects it after the merge.
    EXPECT_EQ(find(FALSE), FlatHierarchy_lookup_constant_constrains(h, INVAR));
    EXPECT_EQ(2, llength(FlatHierarchy_get_justice(h)));
    // Justice lists are concatenated with the entries of h first, unlike the assign list, where
    // the new pair leads.
    EXPECT_EQ(qname("i"), car(FlatHierarchy_get_justice(h)));
    EXPECT_EQ(2, Set_GiveCardinality(FlatHierarchy_get_vars(h)));
    // The second hierarchy's assignment of a key wins; its constraints come along.
    EXPECT_EQ(num(2), FlatHierarchy_lookup_assign(h, next("y")));
    EXPECT_EQ("y = 0", constraints(h, init("y")));
    EXPECT_FALSE(FlatHierarchy_add_property_name(h, atom("q")));
    // The source keeps what it had.
    EXPECT_EQ("y = 0", shown(FlatHierarchy_get_init(other)));
    // Joining the lists must not lengthen the source's own list through shared cells.
    EXPECT_EQ(1, llength(FlatHierarchy_get_justice(other)));
}

TEST_F(FlatHierarchyTest, OrderedVariablesOfAChain) {
    state_var("a", boolean());
    state_var("b", boolean());
    state_var("c", boolean());
    // With next(a) := b and next(b) := c, the order must place b before next(a) and c before
    // next(b).
    FlatHierarchy_insert_assign(h, next("a"), qname("b"));
    FlatHierarchy_insert_assign(h, next("b"), qname("c"));
    hash_ptr map = nullptr;
    // The optional second argument receives a map from a node to the set of nodes that depend on
    // it.
    NodeList_ptr order = FlatHierarchy_get_ordered_vars(h, &map);
    std::map<node_ptr, int> position;
    int i = 0;
    for (ListIter_ptr it = NodeList_get_first_iter(order); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
        position[NodeList_get_elem_at(order, it)] = i++;
    }
    // at() throws for a node missing from the order, so an absent node fails the test as a
    // misplaced one does.
    EXPECT_LT(position.at(qname("c")), position.at(next("b")));
    EXPECT_LT(position.at(qname("b")), position.at(next("a")));
    auto dependents = (Set_t)find_assoc(map, qname("b"));
    EXPECT_TRUE(Set_IsMember(dependents, next("a")));
    // The caller owns the map and the sets in it. The sets are released through the keys first,
    // because they can no longer be reached once the map is freed; the key list is a separate
    // allocation and is freed as well.
    node_ptr keys = assoc_get_keys(map, nodes, false);
    for (node_ptr list = keys; list != nullptr; list = cdr(list)) {
        Set_ReleaseSet((Set_t)find_assoc(map, car(list)));
    }
    free_list(nodes, keys);
    free_assoc(map);
    NodeList_destroy(order);
}

// Random acyclic models: every variable is assigned (now, initially or next) from variables of
// lower rank, so the generator knows every dependency edge; each node must come before every
// node that depends on it.
TEST_F(FlatHierarchyTest, OrderedVariablesPutEachNodeBeforeItsDependents) {
    const int count = 9;
    for (int k = 0; k < count; ++k) {
        state_var("v" + std::to_string(k), boolean());
    }
    for (int round = 0; round < 40; ++round) {
        // Seeding with the round number makes a failure repeatable from the round printed in its
        // message. The raw generator output is used, which the standard fixes, so the models do
        // not depend on the platform.
        std::mt19937 random(round);
        FlatHierarchy_ptr model = make();
        std::vector<std::pair<node_ptr, node_ptr>> edges; // (before, after)
        // v0 has no variable of lower rank and is therefore never assigned.
        for (int k = 1; k < count; ++k) {
            node_ptr var = qname("v" + std::to_string(k));
            // Form 0 assigns the variable itself, 1 its initial value and 2 its next value. The
            // coin is tossed per form, so one variable may get several of them.
            for (int form = 0; form < 3; ++form) {
                if (random() % 2 == 0) {
                    continue;
                }
                node_ptr value = nullptr;
                std::vector<node_ptr> deps;
                for (int j = 0; j < k; ++j) {
                    if (random() % 3 != 0) {
                        continue;
                    }
                    node_ptr dep = qname("v" + std::to_string(j));
                    // Only a next assignment may read the next value of another variable. This
                    // keeps the model acyclic, since the rank still falls.
                    if (form == 2 && random() % 2 == 0) {
                        dep = find(NEXT, dep);
                    }
                    deps.push_back(dep);
                    value = value == nullptr ? dep : find(AND, value, dep);
                }
                // Without any dependency the key is still assigned, to a constant, and adds no
                // edge.
                if (value == nullptr) {
                    value = find(TRUE);
                }
                node_ptr key = form == 0 ? var : form == 1 ? find(SMALLINIT, var) : find(NEXT, var);
                FlatHierarchy_insert_assign(model, key, value);
                for (node_ptr dep : deps) {
                    // A plain assignment fixes the variable in every state, so v3 := v1 needs v1
                    // before both v3 and next(v3). An initial one orders only v3, and a next one
                    // only next(v3).
                    if (form == 0) {
                        edges.push_back({dep, var});
                        edges.push_back({dep, find(NEXT, var)});
                    } else if (form == 1) {
                        edges.push_back({dep, var});
                    } else {
                        edges.push_back({dep, key});
                    }
                }
            }
        }
        NodeList_ptr order = FlatHierarchy_get_ordered_vars(model, nullptr);
        std::map<node_ptr, int> position;
        int i = 0;
        for (ListIter_ptr it = NodeList_get_first_iter(order); !ListIter_is_end(it);
             it = ListIter_get_next(it)) {
            // insert() reports false for a node already seen, so this also checks that the order
            // holds no duplicates.
            EXPECT_TRUE(position.insert({NodeList_get_elem_at(order, it), i++}).second);
        }
        for (const auto& edge : edges) {
            // Both ends must be present before at() is used below, hence the ASSERT.
            ASSERT_TRUE(position.count(edge.first) && position.count(edge.second))
                << "round " << round << ": " << shown(edge.first) << " -> " << shown(edge.second);
            EXPECT_LT(position.at(edge.first), position.at(edge.second))
                << "round " << round << ": " << shown(edge.first) << " -> " << shown(edge.second);
        }
        NodeList_destroy(order);
    }
}

TEST_F(FlatHierarchyTest, SelfCheckAndTypeCheck) {
    // Only x and y are registered. z is declared in the symbol table but stays out of this set,
    // which the failing check below relies on.
    FlatHierarchy_add_var(h, qname("x"));
    FlatHierarchy_add_var(h, qname("y"));
    FlatHierarchy_set_invar(h, flat("x < y"));
    FlatHierarchy_set_assign(
        h, NodeMgr_cons(nodes, NodeMgr_cons(nodes, qname("proc"), flat("next(x) = y")), nullptr));
    // The formula is stored unflattened, inside a CONTEXT node with a null instance, so both
    // checks have to accept that form as well.
    FlatHierarchy_set_spec(
        h, NodeMgr_cons(nodes, find(SPEC, find(CONTEXT, nullptr, parse_ctl("AG x = 1")), nullptr),
                        nullptr));
    EXPECT_EQ("no error", error_of([&] { FlatHierarchy_self_check(h); }));
    EXPECT_EQ("no error", error_of([&] { FlatHierarchy_type_check(h); }));

    // This transition mentions z, which is outside the set of variables, so the self-check must
    // name the expression and fail.
    FlatHierarchy_set_trans(h, flat("next(z) = x"));
    std::string failed = error_of([&] { FlatHierarchy_self_check(h); });
    EXPECT_NE(std::string::npos, failed.find("The dependency set of expr\nnext(z) = x\n"))
        << failed;
    EXPECT_NE(std::string::npos, failed.find("is not cointained in the set of vars")) << failed;
    EXPECT_NE(std::string::npos, failed.find("FlatHierachy failed self-check.")) << failed;

    // x is a number and TRUE a boolean, so the sum has no type.
    FlatHierarchy_set_invar(h, parse("x + TRUE"));
    std::string ill = error_of([&] { FlatHierarchy_type_check(h); });
    EXPECT_NE(std::string::npos, ill.find("Type System Violation detected\n")) << ill;
}

} // namespace
