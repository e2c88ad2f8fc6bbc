/*
 * Exercises the set package through its public calls. A set is a handle whose null value means the
 * empty set, so calls that change a set return the handle to use from then on and take over the
 * one passed in. An unfrozen set changes in place and is copied in full, while a frozen one is
 * shared by counting owners and is copied when changed. The fixture brings up the node and set
 * packages around each test, builds sets from lists of atoms and reads them back in iteration
 * order. Tests must release what they own before the packages go down.
 */
#include "core/set/set.h"
#include "tests/core/library_env.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

class SetTest : public NodePkgEnv {
public:
    void SetUp() override {
        // The base fixture comes up first because the set package works on its nodes; TearDown
        // undoes the two in reverse.
        NodePkgEnv::SetUp();
        set_pkg_init();
    }
    void TearDown() override {
        set_pkg_quit();
        NodePkgEnv::TearDown();
    }
    // The caller owns the result and must release it. An empty list gives null, the empty set, so
    // make({}) needs no release.
    Set_t make(const std::vector<node_ptr>& members) {
        Set_t set = Set_MakeEmpty();
        for (node_ptr member : members) {
            // The result has to be assigned back: the first add starts from null and cannot change
            // anything in place.
            set = Set_AddMember(set, member);
        }
        return set;
    }
    // Reads the set without taking it over. The vector follows iteration order, so comparing it
    // with a literal list checks order as well as content.
    static std::vector<node_ptr> members(Set_t set) {
        std::vector<node_ptr> result;
        for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it);
             it = Set_GetNextIter(it)) {
            result.push_back(Set_GetMember(set, it));
        }
        return result;
    }
    node_ptr a = nullptr, b = nullptr, c = nullptr, d = nullptr;
    // Has to run inside a test body, after SetUp, since atoms are made in the node package; until
    // then the four pointers are null.
    void name_atoms() {
        a = atom("a");
        b = atom("b");
        c = atom("c");
        d = atom("d");
    }
};

TEST_F(SetTest, EmptySetIsNullAndSingletonHasOneMember) {
    name_atoms();
    Set_t empty = Set_MakeEmpty();
    EXPECT_EQ(nullptr, empty);
    EXPECT_TRUE(Set_IsEmpty(empty));
    EXPECT_FALSE(Set_IsSingleton(empty));
    EXPECT_EQ(0, Set_GiveCardinality(empty));
    EXPECT_FALSE(Set_IsMember(empty, a));
    EXPECT_TRUE(Set_IsEndIter(Set_GetFirstIter(empty)));
    // Copying, freezing and releasing all accept the null set, so callers need no special case for
    // empty.
    EXPECT_EQ(nullptr, Set_Copy(empty));
    EXPECT_EQ(nullptr, Set_Freeze(empty));
    EXPECT_FALSE(Set_IsFrozen(empty));
    EXPECT_TRUE(NodeList_is_empty(Set_Set2List(empty)));
    Set_ReleaseSet(empty);

    Set_t one = Set_MakeSingleton(a);
    EXPECT_TRUE(Set_IsSingleton(one));
    EXPECT_TRUE(Set_IsMember(one, a));
    Set_ReleaseSet(one);
}

TEST_F(SetTest, MembersKeepInsertionOrderWithoutDuplicates) {
    name_atoms();
    // Only the first occurrence of a member counts for its place: c, a, c, b, a leaves c, a, b.
    Set_t set = make({c, a, c, b, a});
    EXPECT_EQ((std::vector<node_ptr>{c, a, b}), members(set));
    EXPECT_EQ(3, Set_GiveCardinality(set));
    // The list is b, d, b, so the second b must be dropped when the set is made from it.
    node_ptr list = NodeMgr_cons(nodes, b, NodeMgr_cons(nodes, d, NodeMgr_cons(nodes, b, nullptr)));
    Set_t from_list = Set_Make(list);
    EXPECT_EQ((std::vector<node_ptr>{b, d}), members(from_list));
    EXPECT_EQ(nullptr, Set_Make(nullptr));
    NodeList_ptr node_list = NodeList_create();
    NodeList_append(node_list, d);
    NodeList_append(node_list, a);
    // The list holds d and a. Since a is already in the set, only d is appended. The list stays
    // with the test, which destroys it afterwards.
    set = Set_AddMembersFromList(set, node_list);
    EXPECT_EQ((std::vector<node_ptr>{c, a, b, d}), members(set));
    NodeList_destroy(node_list);
    Set_ReleaseSet(set);
    Set_ReleaseSet(from_list);
}

TEST_F(SetTest, ChangingAFrozenSharedSetCopiesIt) {
    name_atoms();
    Set_t shared = Set_Freeze(make({a, b}));
    EXPECT_TRUE(Set_IsFrozen(shared));
    // For a frozen set a copy is the same pointer with one more owner, so it needs a release of
    // its own.
    Set_t second_owner = Set_Copy(shared);
    EXPECT_EQ(shared, second_owner);
    // The add gives up the reference held by second_owner and returns a new unfrozen set. For that
    // reason second_owner is not released below, only shared and changed.
    Set_t changed = Set_AddMember(second_owner, c);
    EXPECT_NE(shared, changed);
    EXPECT_FALSE(Set_IsFrozen(changed));
    EXPECT_EQ((std::vector<node_ptr>{a, b}), members(shared));
    EXPECT_EQ((std::vector<node_ptr>{a, b, c}), members(changed));
    // The shared set has one owner left: releasing it frees it (no leak, no double free).
    Set_ReleaseSet(shared);
    Set_ReleaseSet(changed);
}

TEST_F(SetTest, ReleasingAFrozenSetOnceOnlyLowersTheCount) {
    name_atoms();
    Set_t set = Set_Freeze(make({a}));
    Set_t copy = Set_Copy(set);
    Set_ReleaseSet(copy);
    EXPECT_TRUE(Set_IsMember(set, a));
    Set_ReleaseSet(set);
}

TEST_F(SetTest, ChangingAFrozenSetWithOneOwnerDoesNotLeakIt) {
    name_atoms();
    Set_t set = Set_Freeze(make({a, b}));
    // The removal drops the only reference to the frozen set and returns a fresh one, so the
    // single release at the end covers everything.
    set = Set_RemoveMember(set, a);
    EXPECT_FALSE(Set_IsFrozen(set));
    EXPECT_EQ((std::vector<node_ptr>{b}), members(set));
    Set_ReleaseSet(set);
}

TEST_F(SetTest, UnfrozenSetsChangeInPlaceAndCopiesArePrivate) {
    name_atoms();
    Set_t set = make({a});
    Set_t same = Set_AddMember(set, b);
    EXPECT_EQ(set, same);
    // An unfrozen set can change in place, so its copy must be a separate object; otherwise adding
    // c to the copy would show up in the original.
    Set_t copy = Set_Copy(set);
    EXPECT_NE(set, copy);
    copy = Set_AddMember(copy, c);
    EXPECT_EQ((std::vector<node_ptr>{a, b}), members(set));
    EXPECT_EQ((std::vector<node_ptr>{a, b, c}), members(copy));
    Set_ReleaseSet(set);
    Set_ReleaseSet(copy);
}

TEST_F(SetTest, RemovalAndDifference) {
    name_atoms();
    Set_t set = make({a, b, c});
    // Removing an atom that is not a member leaves all three members in place.
    set = Set_RemoveMember(set, d);
    EXPECT_EQ(3, Set_GiveCardinality(set));
    set = Set_RemoveMember(set, b);
    EXPECT_EQ((std::vector<node_ptr>{a, c}), members(set));
    Set_t others = make({c, a, d});
    // Removing every member frees the set and gives the empty set.
    set = Set_Difference(set, others);
    // Nothing is left to release for this handle. The right operand is only read, as the next
    // check shows.
    EXPECT_EQ(nullptr, set);
    EXPECT_EQ((std::vector<node_ptr>{c, a, d}), members(others));
    Set_t single = make({a});
    single = Set_RemoveMember(single, a);
    EXPECT_EQ(nullptr, single);
    Set_t kept = make({b});
    // Subtracting the empty set returns the left handle itself, so kept still has exactly one
    // release to come.
    EXPECT_EQ(kept, Set_Difference(kept, nullptr));
    EXPECT_EQ(nullptr, Set_Difference(nullptr, kept));
    Set_ReleaseSet(kept);
    Set_ReleaseSet(others);
}

TEST_F(SetTest, UnionAndIntersection) {
    name_atoms();
    Set_t ab = make({a, b});
    Set_t bcd = make({b, c, d});
    // Union of an empty set is a copy of the other, not the other itself.
    Set_t copy = Set_Union(Set_MakeEmpty(), ab);
    EXPECT_NE(ab, copy);
    EXPECT_TRUE(Set_Equals(ab, copy));
    Set_t frozen = Set_Freeze(make({c}));
    Set_t shared = Set_Union(Set_MakeEmpty(), frozen);
    // With a frozen operand the copy is the same pointer with another owner, which is why both
    // names are released.
    EXPECT_EQ(frozen, shared);
    Set_ReleaseSet(shared);
    Set_ReleaseSet(frozen);

    copy = Set_Union(copy, bcd);
    EXPECT_EQ((std::vector<node_ptr>{a, b, c, d}), members(copy));
    Set_t contained = make({d, b});
    // Nothing new comes in from {d, b}, so the left handle comes back unchanged and stays valid
    // for the checks below.
    EXPECT_EQ(copy, Set_Union(copy, contained));

    // Intersection takes over its left operand, so a copy is passed to keep the original usable.
    // The right operand stays with the caller.
    Set_t meet = Set_Intersection(Set_Copy(copy), bcd);
    EXPECT_EQ((std::vector<node_ptr>{b, c, d}), members(meet));
    EXPECT_EQ(nullptr, Set_Intersection(Set_Copy(ab), make({})));
    Set_t cd = make({c, d});
    // {a, b} and {c, d} share nothing, so the private copy is used up and null comes back.
    EXPECT_EQ(nullptr, Set_Intersection(Set_Copy(ab), cd));
    // A frozen left operand stays as it was.
    Set_t frozen_abcd = Set_Freeze(Set_Copy(copy));
    // owner shares the frozen set with frozen_abcd. Intersection uses up that one reference and
    // must build meet2 apart, leaving four members for the remaining owner.
    Set_t owner = Set_Copy(frozen_abcd);
    Set_t meet2 = Set_Intersection(owner, ab);
    EXPECT_EQ((std::vector<node_ptr>{a, b}), members(meet2));
    EXPECT_EQ((std::vector<node_ptr>{a, b, c, d}), members(frozen_abcd));
    for (Set_t s : {ab, bcd, copy, contained, meet, cd, frozen_abcd, meet2}) {
        Set_ReleaseSet(s);
    }
}

TEST_F(SetTest, ComparisonsOfSets) {
    name_atoms();
    Set_t ab = make({a, b});
    Set_t ba = make({b, a});
    Set_t abc = make({a, b, c});
    Set_t cd = make({c, d});
    // The comparisons run while the table is being built; the loop below only checks the stored
    // answers and names the failing row.
    struct Case {
        const char* name;
        bool value;
        bool expected;
    } cases[] = {
        {"contains empty", Set_Contains(ab, nullptr), true},
        {"empty contains empty", Set_Contains(nullptr, nullptr), true},
        {"empty contains set", Set_Contains(nullptr, ab), false},
        {"superset", Set_Contains(abc, ab), true},
        {"subset", Set_Contains(ab, abc), false},
        {"itself", Set_Contains(ab, ab), true},
        {"equal in other order", Set_Equals(ab, ba), true},
        {"not equal", Set_Equals(ab, abc), false},
        {"empty equals empty", Set_Equals(nullptr, nullptr), true},
        {"intersects", Set_Intersects(abc, cd), true},
        {"disjoint", Set_Intersects(ab, cd), false},
        {"with empty", Set_Intersects(ab, nullptr), false},
        {"itself intersects", Set_Intersects(ab, ab), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, c.value) << c.name;
    }
    for (Set_t s : {ab, ba, abc, cd}) {
        Set_ReleaseSet(s);
    }
}

TEST_F(SetTest, UnionExpressionsAndRanges) {
    name_atoms();
    // The range 3..5 expands to 3, 4, 5 and the atom follows, giving four members in reading
    // order.
    node_ptr range = find(TWODOTS, number(3), number(5));
    Set_t set = Set_MakeFromUnion(nodes, find(UNION, range, a));
    EXPECT_EQ((std::vector<node_ptr>{number(3), number(4), number(5), a}), members(set));
    Set_ReleaseSet(set);
    // A range whose lower bound exceeds its upper bound has no members and gives null.
    EXPECT_EQ(nullptr, Set_MakeFromUnion(nodes, find(TWODOTS, number(5), number(3))));
    EXPECT_EQ(nullptr, Set_MakeFromUnion(nodes, nullptr));
    // Ranges at the ends of the integers stop without overflowing.
    set = Set_MakeFromUnion(nodes, find(TWODOTS, number(INT_MAX - 1), number(INT_MAX)));
    EXPECT_EQ((std::vector<node_ptr>{number(INT_MAX - 1), number(INT_MAX)}), members(set));
    Set_ReleaseSet(set);
    set = Set_MakeFromUnion(nodes, find(TWODOTS, number(INT_MIN), number(INT_MIN + 1)));
    EXPECT_EQ((std::vector<node_ptr>{number(INT_MIN), number(INT_MIN + 1)}), members(set));
    Set_ReleaseSet(set);
    // Nested unions on both sides, duplicates dropped.
    set = Set_MakeFromUnion(nodes, find(UNION, find(UNION, b, a), find(UNION, c, b)));
    EXPECT_EQ((std::vector<node_ptr>{b, a, c}), members(set));
    // A range of non-numbers is one member.
    node_ptr symbolic = find(TWODOTS, a, b);
    Set_t one = Set_MakeFromUnion(nodes, symbolic);
    EXPECT_EQ((std::vector<node_ptr>{symbolic}), members(one));
    Set_ReleaseSet(one);

    // Members are folded in insertion order with each later one outermost: b, a, c becomes b, then
    // a with b, then c with that. Pointers can be compared because find returns the shared node.
    EXPECT_EQ(find(UNION, c, find(UNION, a, b)), Set_Set2Union(set, nodes));
    EXPECT_EQ(nullptr, Set_Set2Union(nullptr, nodes));
    // The list form is reversed too: c is at the head and b, the first member inserted, at the
    // end.
    node_ptr list = Set_Set2Node(set, nodes);
    EXPECT_EQ(3, llength(list));
    EXPECT_EQ(c, car(list));
    EXPECT_EQ(b, last(list));
    Set_ReleaseSet(set);
}

TEST_F(SetTest, RestListsAndPrinting) {
    name_atoms();
    Set_t set = make({a, b, c});
    // The iterator points at the second member, so the rest is b, c. It is a set of its own and
    // gets its own release.
    Set_t rest = Set_GetRest(set, Set_GetNextIter(Set_GetFirstIter(set)));
    EXPECT_EQ((std::vector<node_ptr>{b, c}), members(rest));
    EXPECT_EQ(3, NodeList_get_length(Set_Set2List(set)));

    FILE* file = std::tmpfile();
    Set_PrintSet(printer(ENV_WFF_PRINTER), file, set, nullptr, nullptr);
    Set_PrintSet(printer(ENV_WFF_PRINTER), file, nullptr, nullptr, nullptr);
    // The callback prints each member itself, so no printer is needed. The extra argument reaches
    // it unchanged, giving one x for each of the two members.
    Set_PrintSet(
        nullptr, file, rest,
        [](FILE* out, Set_Element_t, void* arg) { std::fputs((const char*)arg, out); }, (void*)"x");
    std::rewind(file);
    char buffer[64] = {};
    // None of the three prints writes a newline, so a single fgets reads them all.
    ASSERT_NE(nullptr, std::fgets(buffer, sizeof(buffer), file));
    EXPECT_STREQ("{a, b, c}{}{x, x}", buffer);
    std::fclose(file);
    Set_ReleaseSet(rest);
    Set_ReleaseSet(set);
}

TEST_F(SetTest, SetOfSetsReleasesItsMembers) {
    name_atoms();
    Set_t inner1 = make({a});
    Set_t inner2 = Set_Freeze(make({b}));
    Set_t inner2_kept = Set_Copy(inner2);
    // The casts store set handles as ordinary members. The outer set takes over one reference to
    // each inner set.
    Set_t outer = make({(node_ptr)inner1, (node_ptr)inner2});
    // Releases the member sets along with the outer one: inner1 goes entirely, while frozen inner2
    // loses one of its two owners and lives on through inner2_kept.
    Set_ReleaseSetOfSet(outer);
    EXPECT_TRUE(Set_IsMember(inner2_kept, b));
    Set_ReleaseSet(inner2_kept);
}

// Runs without the fixture, so the count of inits begins with this test's own calls. After two
// inits and one quit the shared list is still there; the second quit drops it and null comes back.
TEST(SetPackage, SharedEmptyListLivesWhileInitsBalance) {
    set_pkg_init();
    NodeList_ptr empty = Set_Set2List(nullptr);
    set_pkg_init();
    set_pkg_quit();
    EXPECT_EQ(empty, Set_Set2List(nullptr));
    set_pkg_quit();
    EXPECT_EQ(nullptr, Set_Set2List(nullptr));
}

} // namespace
