// The e-graph's graph, merging, disequalities, numerals, deductions,
// queries and text forms.
#include "tests/zentrov/theory/euf/euf_testing.h"
#include "zentrov/utils/logger.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <tuple>

namespace {

using namespace euftesting;
using zent::euf::Solver;

// Each test gets its own term manager, vocabulary and e-graph, so node ids and counters start
// afresh. The short helpers build terms only; a term enters the graph when a test tells it as an
// atom or asserts it. Most tests then read the outcome from check() and the query methods.
class EGraph : public ::testing::Test {
protected:
    EGraph() : v(tm), s(&tm) {}

    const Term* f(const Term* a) { return v.app(v.f, {a}); }
    const Term* h(const Term* a, const Term* b) { return v.app(v.h, {a, b}); }
    const Term* p(const Term* a) { return v.app(v.p, {a}); }
    const Term* eq(const Term* a, const Term* b) { return v.eq(a, b); }
    void assert_lit(const Term* atom, bool positive) {
        // The atom is told first so that it has a node by the time it is asserted. Nothing is
        // returned: a test that expects a conflict has to ask s.check() afterwards.
        s.tell_atom(atom);
        s.push_constraint(atom, positive);
    }

    // The manager stays declared before the vocabulary and the e-graph, because both are
    // constructed from it and members are initialized in order of declaration. It is also
    // destroyed after them.
    TermManager tm;
    Vocabulary v;
    Probe s;
};

// Records what the e-graph deduces.
class RecordingPropagator : public zent::euf::EqPropagator {
public:
    bool propagate(const Term* a, const Term* b, std::uint64_t level) override {
        // Pairs are kept in the order and orientation received, so a test that looks for an
        // equality has to accept both directions. The entry of levels at the same index belongs to
        // the pair.
        pairs.push_back({a, b});
        levels.push_back(level);
        return true;
    }
    std::vector<std::pair<const Term*, const Term*>> pairs;
    std::vector<std::uint64_t> levels;
};

TEST_F(EGraph, ConstructorMakesTheTrueAndFalseNodesFirst) {
    const EqNode* t = s.find_node(tm.make_true());
    const EqNode* f = s.find_node(tm.make_false());
    ASSERT_TRUE(t && f);
    // Each constant takes two nodes, its symbol before its term: 1 and 2 for true, 3 and 4 for
    // false. That makes the four undo entries and four created nodes expected below.
    EXPECT_EQ(t->car->id, 1);
    EXPECT_EQ(t->id, 2);
    EXPECT_EQ(f->car->id, 3);
    EXPECT_EQ(f->id, 4);
    EXPECT_EQ(t->get_kind(), EqNode::TERM);
    EXPECT_EQ(t->car->get_kind(), EqNode::SYMB);
    EXPECT_EQ(t->cdr, &EqNode::nil_node);
    EXPECT_EQ(s.get_undo_stack_size(), 4u);
    EXPECT_EQ(s.get_stats().nodes_created, 4u);
    EXPECT_TRUE(s.check());
}

TEST_F(EGraph, EqualityWithinOneClassRecordsNothing) {
    const Term* x = v.x[0];
    const Term* y = v.x[1];
    assert_lit(eq(x, y), true);
    // The sizes are taken after the first equality has merged the classes, so the second
    // assertion, with the sides swapped, is the only thing that could move them.
    const auto size = s.get_undo_stack_size();
    const auto merges = s.get_stats().merges;
    const auto reasons = s.reasons_.size();
    EXPECT_TRUE(s.assert_eq(s.find_node(y), s.find_node(x), eq(y, x)));
    EXPECT_EQ(s.get_undo_stack_size(), size);
    EXPECT_EQ(s.get_stats().merges, merges);
    EXPECT_EQ(s.reasons_.size(), reasons);
}

TEST_F(EGraph, NumeralBecomesRepresentativeAndDistinctNumeralsClash) {
    const Term* x = v.x[0];
    // A large class of older terms, then the numeral joins it.
    assert_lit(eq(x, v.x[1]), true);
    assert_lit(eq(x, v.x[2]), true);
    assert_lit(eq(v.x[3], x), true);
    // The class already holds x0 to x3 when the lone numeral 1 joins, so its size cannot be what
    // makes the numeral the representative.
    assert_lit(eq(x, v.num[1]), true);
    EXPECT_EQ(s.get_representative(x), v.num[1]);
    EXPECT_EQ(s.get_representative(v.x[3]), v.num[1]);
    // The class of x0 now stands for 1 and would also have to be 2. No asserted disequality is
    // involved, which is why the record is marked numeric and its atom is null.
    assert_lit(eq(x, v.num[2]), true);
    EXPECT_FALSE(s.check());
    const Solver::ConflictRecord& r = s.get_conflict_record();
    EXPECT_TRUE(r.numeric);
    EXPECT_EQ(r.atom, nullptr);
    // Either numeral may be recorded first; the test fixes only which two clash.
    std::vector<const Term*> nums{r.first_num, r.second_num};
    EXPECT_TRUE((nums == std::vector<const Term*>{v.num[1], v.num[2]}) ||
                (nums == std::vector<const Term*>{v.num[2], v.num[1]}));
}

TEST_F(EGraph, NegatedBoundBetweenNumerals) {
    const Term* three = tm.make_number(3);
    const Term* two = v.num[2];
    // not (3 <= 2) holds and records 3 != 2.
    assert_lit(tm.make_leq(three, two), false);
    EXPECT_TRUE(s.check());
    EXPECT_EQ(s.get_stats().asserted_inequalities, 2u);
    // not (2 <= 3) is violated by the numerals themselves.
    assert_lit(tm.make_leq(two, three), false);
    EXPECT_FALSE(s.check());
    const Solver::ConflictRecord& r = s.get_conflict_record();
    EXPECT_TRUE(r.numeric);
    EXPECT_EQ(r.atom, tm.make_leq(two, three));
    EXPECT_EQ(r.first_num, two);
    EXPECT_EQ(r.second_num, three);
    std::vector<const Term*> atoms;
    bool negated = false;
    // The clash rests on the bound alone. Its sides are the numerals themselves, so no equality
    // atom joins the list, and the flag says that the single atom listed was asserted negated.
    EXPECT_EQ(s.get_conflict(atoms, negated), nullptr);
    EXPECT_EQ(atoms, std::vector<const Term*>{tm.make_leq(two, three)});
    EXPECT_TRUE(negated);
}

TEST_F(EGraph, PredicateAssertedTrueThenFalseConflicts) {
    const Term* a = p(v.x[0]);
    assert_lit(a, true);
    EXPECT_TRUE(s.check());
    assert_lit(a, false);
    EXPECT_FALSE(s.check());
    // Here the conflict is tied to an atom, unlike a clash of two numerals, where the record's
    // atom is null.
    EXPECT_EQ(s.get_conflict_record().atom, a);
}

TEST_F(EGraph, CongruenceIsReportedButNotTheAssertedPair) {
    RecordingPropagator rec;
    s.set_eq_propagator(&rec);
    const Term* a = v.x[0];
    const Term* b = v.x[1];
    // Both applications have nodes before a = b arrives, so merging a and b is what makes f(a) and
    // f(b) congruent, and the propagator is already in place to hear of it.
    s.tell_atom(f(a));
    s.tell_atom(f(b));
    assert_lit(eq(a, b), true);
    EXPECT_EQ(s.get_representative(f(a)), s.get_representative(f(b)));
    // The flag gathers over the whole list because other deductions may be reported too. What is
    // ruled out is a = b itself, in either direction, since it was given and not deduced.
    bool congruence = false;
    for (const auto& [l, r] : rec.pairs) {
        EXPECT_FALSE((l == a && r == b) || (l == b && r == a));
        congruence |= (l == f(a) && r == f(b)) || (l == f(b) && r == f(a));
    }
    EXPECT_TRUE(congruence);
}

TEST_F(EGraph, ArgumentListsAreSharedAndTermItesStayOpaque) {
    const zent::DataType* i = tm.get_integer_type();
    const Symbol* k = tm.make_symbol("k", tm.get_function_type({i, i}, i));
    const Term* a = v.x[0];
    const Term* b = v.x[1];
    const EqNode* nh = s.tell_atom(h(a, b));
    const EqNode* nk = s.tell_atom(v.app(k, {a, b}));
    // The argument list (a, b) is one shared chain of cells for h and k, so the two nodes differ
    // only in their symbol part.
    EXPECT_EQ(nh->cdr, nk->cdr);
    EXPECT_NE(nh->car, nk->car);

    const Term* i1 = tm.make_term_ite(v.b0, v.x[2], v.x[3]);
    const Term* i2 = tm.make_term_ite(v.b0, v.x[2], v.x[4]);
    const EqNode* n1 = s.tell_atom(i1);
    const EqNode* n2 = s.tell_atom(i2);
    // An if-then-else over terms is entered like a constant: its list is empty and its symbol node
    // is its own. Its branches are not visited, so x2 has no node below.
    EXPECT_EQ(n1->cdr, &EqNode::nil_node);
    EXPECT_NE(n1->car, n2->car);
    EXPECT_FALSE(s.has_node(v.x[2]));
    std::int64_t key = 0;
    EXPECT_TRUE(s.get_node_symbol_id(i1, key));
    // The key of such a term is its negated term id, so two different if-then-else terms get
    // different keys.
    EXPECT_EQ(key, -static_cast<std::int64_t>(i1->get_id()));
    // The two terms differ only in x3 against x4. Were they treated as applications, this equality
    // would make them congruent; they must stay apart.
    assert_lit(eq(v.x[3], v.x[4]), true);
    EXPECT_NE(s.get_representative(i1), s.get_representative(i2));
    EXPECT_FALSE(s.equivalent_symbol_nodes(i1, i2));
    // Only the symbols are compared here, not the arguments, and h(b, a) was never told as an
    // atom.
    EXPECT_TRUE(s.equivalent_symbol_nodes(h(a, b), h(b, a)));
    // Neither has a symbol node.
    EXPECT_TRUE(s.equivalent_symbol_nodes(v.app(v.g, {a}), v.app(v.g, {b})));
    EXPECT_FALSE(s.get_node_symbol_id(v.app(v.g, {a}), key));
}

TEST_F(EGraph, QueriesOfTermsWithoutNodes) {
    const Term* a = v.x[0];
    // The list starts out non-empty to show that the query clears it when the term has no node,
    // and does not leave the old content in place.
    std::vector<const Term*> out{a};
    EXPECT_EQ(s.get_representative(a), nullptr);
    s.get_congruence_class(a, out);
    EXPECT_TRUE(out.empty());
    s.tell_atom(v.x[1]);
    // One term without a node is enough for the answer no: x1 has a node, x0 has none.
    EXPECT_FALSE(s.unmergeable_terms(a, v.x[1]));
}

TEST_F(EGraph, ClassesAndRepresentatives) {
    assert_lit(eq(v.x[0], v.x[1]), true);
    assert_lit(eq(v.x[1], v.x[2]), true);
    std::vector<const Term*> cls;
    s.get_congruence_class(v.x[2], cls);
    ASSERT_EQ(cls.size(), 3u);
    // The representative comes first in the list of its class.
    EXPECT_EQ(cls[0], s.get_representative(v.x[0]));
    std::vector<const Term*> reps;
    s.get_all_representatives(reps);
    std::set<const Term*> unique(reps.begin(), reps.end());
    // Equal sizes mean that no representative is listed twice.
    EXPECT_EQ(unique.size(), reps.size());
    // true, false, one class of three, and the two equality atoms in true's.
    EXPECT_EQ(reps.size(), 3u);
    EXPECT_TRUE(unique.count(s.get_representative(v.x[1])));
}

TEST_F(EGraph, CollectDisequalitiesOnlyAfterAnAssertedOne) {
    // Distinct numerals: no disequality to collect.
    s.tell_atom(v.num[0]);
    s.tell_atom(v.num[1]);
    EXPECT_TRUE(s.unmergeable_terms(v.num[0], v.num[1]));
    std::vector<const Term*> out;
    EXPECT_FALSE(s.collect_disequalities(v.num[0], v.num[1], out));
    EXPECT_TRUE(out.empty());
    // Two disequalities between the classes of x0 and x1, one elsewhere.
    const Term* d1 = eq(v.x[0], v.x[1]);
    const Term* d2 = eq(v.x[2], v.x[3]);
    const Term* d3 = eq(v.x[0], v.x[4]);
    // With x1 and x3 merged, the classes are {x0}, {x1, x3}, {x2} and {x4}. The disequality of
    // x1's class with x0 is then d1, and its disequality with x2 is d2, although d2 names x3 and
    // not x1.
    assert_lit(eq(v.x[1], v.x[3]), true);
    assert_lit(d1, false);
    assert_lit(d2, false);
    assert_lit(eq(v.x[0], v.x[2]), false);
    assert_lit(d3, false);
    const Term* r0 = s.get_representative(v.x[0]);
    const Term* r1 = s.get_representative(v.x[1]);
    EXPECT_TRUE(s.unmergeable_terms(r0, r1));
    EXPECT_TRUE(s.collect_disequalities(r0, r1, out));
    std::set<const Term*> got(out.begin(), out.end());
    // The disequalities of x0 with x2 and with x4 also touch the class of x0, but their other side
    // lies outside the class of x1, so they must not appear.
    EXPECT_EQ(got, (std::set<const Term*>{d1}));
    EXPECT_TRUE(s.unmergeable_terms(v.x[2], v.x[3]));
    out.clear();
    EXPECT_TRUE(
        s.collect_disequalities(s.get_representative(v.x[2]), s.get_representative(v.x[3]), out));
    EXPECT_EQ(std::set<const Term*>(out.begin(), out.end()), (std::set<const Term*>{d2}));
}

TEST_F(EGraph, ImpliedAtomsComeInOrderOfLevel) {
    // Deduction level 2: true and false classes both report their members.
    const Term* px = p(v.x[0]);
    const Term* py = p(v.x[1]);
    s.tell_atom(px);
    s.tell_atom(py);
    assert_lit(eq(v.x[0], v.x[1]), true);
    assert_lit(px, false);
    const Term* atom;
    bool negated;
    std::uint64_t level = 77;
    std::vector<std::pair<const Term*, bool>> got;
    // The level is optional: a null pointer is accepted in its place, and the variable keeps its
    // 77. The loop ends once no deduction is left to report.
    while (s.get_next_implied(atom, negated, nullptr)) {
        got.push_back({atom, negated});
    }
    EXPECT_EQ(level, 77u);
    // The equality atom itself is deduced true; px and py false.
    std::set<std::pair<const Term*, bool>> set(got.begin(), got.end());
    EXPECT_TRUE(set.count({eq(v.x[0], v.x[1]), false}));
    EXPECT_TRUE(set.count({px, true}));
    // py was never asserted. It follows from x0 = x1, which makes it congruent to px, and from px
    // being false.
    EXPECT_TRUE(set.count({py, true}));

    // An earlier deduction false comes before a later one true.
    Probe t(&tm);
    const Term* qa = p(v.x[2]);
    const Term* qb = p(v.x[3]);
    t.tell_atom(qa);
    t.tell_atom(qb);
    // The negative literal goes first on purpose: if all true atoms were reported before the false
    // ones, qa would come out ahead of qb and the order check would fail.
    t.push_constraint(qb, false);
    t.push_constraint(qa, true);
    std::vector<std::uint64_t> levels;
    std::vector<std::pair<const Term*, bool>> order;
    while (t.get_next_implied(atom, negated, &level)) {
        levels.push_back(level);
        order.push_back({atom, negated});
    }
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], std::make_pair(qb, true));
    EXPECT_EQ(order[1], std::make_pair(qa, false));
    // Levels grow with the order of assertion and do not pass the size of the undo stack.
    EXPECT_LT(levels[0], levels[1]);
    EXPECT_LE(levels[1], t.get_undo_stack_size());
}

TEST_F(EGraph, DeductionLevelsLimitWhatIsDeduced) {
    const Term* px = p(v.x[0]);
    const Term* py = p(v.x[1]);
    for (int level : {0, 1, 2}) {
        Probe t(&tm);
        // Each level gets a fresh graph, with the level set before any atom is told. Level 0
        // reports nothing, level 1 the atom that is true, and level 2 also the one that is false.
        t.set_deduction_level(level);
        t.tell_atom(px);
        t.tell_atom(py);
        t.push_constraint(px, true);
        t.push_constraint(py, false);
        int trues = 0;
        int falses = 0;
        const Term* atom;
        bool negated;
        while (t.get_next_implied(atom, negated, nullptr)) {
            (negated ? falses : trues) += 1;
        }
        EXPECT_EQ(trues, level >= 1 ? 1 : 0) << level;
        EXPECT_EQ(falses, level >= 2 ? 1 : 0) << level;
    }
}

TEST_F(EGraph, NodeTextAndLogPrefix) {
    const EqNode* n = s.tell_atom(f(v.x[0]));
    const std::string text = n->to_str();
    EXPECT_NE(text.find("(TERM: (f _))"), std::string::npos) << text;
    EXPECT_NE(n->cdr->to_str().find("(CONS:"), std::string::npos);
    EXPECT_NE(n->car->to_str().find("(SYMB: "), std::string::npos);
    std::ostringstream nil;
    // The cast gives the null pointer the node's type, so the node's own output operator is
    // chosen. It prints nothing for null and for the empty list.
    nil << &EqNode::nil_node << static_cast<const EqNode*>(nullptr);
    EXPECT_EQ(nil.str(), "");

    zent::Logger logger;
    std::ostringstream out;
    logger.set_stream(out);
    // At verbosity 1 the message of level 1 passes and that of level 2 is dropped. The section
    // must be enabled as well, and its name becomes the prefix of the line.
    logger.set_verbosity(1);
    logger.enable_section("EUF_SOLVER");
    s.set_logger(&logger);
    s.log(1) << "shown" << zent::endlog;
    s.log(2) << "hidden" << zent::endlog;
    EXPECT_EQ(out.str(), "EUF_SOLVER - shown\n");
}

TEST_F(EGraph, DebugDump) {
    Probe t(&tm);
    const Term* a = v.x[0];
    const Term* b = v.x[1];
    const Term* e = eq(a, b);
    // The checkpoint is taken before the atom is told, so in the dump its marker, numbered 0,
    // stands directly before the TELL entry.
    t.push_checkpoint();
    t.tell_atom(e);
    t.push_constraint(e, true);
    const std::string ia = std::to_string(a->get_id());
    const std::string ib = std::to_string(b->get_id());
    const std::string ie = std::to_string(e->get_id());
    const std::string it = std::to_string(tm.make_true()->get_id());
    const std::string iff = std::to_string(tm.make_false()->get_id());
    // The dump goes to standard output, so it is captured only around the call. The expected ids
    // are turned into text beforehand.
    testing::internal::CaptureStdout();
    t.debug_dump();
    const std::string text = testing::internal::GetCapturedStdout();
    // The undo stack is printed from its oldest entry, which is the symbol node of true.
    const std::string head = "BEGIN EUF DUMP\nUNDO STACK\nSYMBOL[" +
                             std::to_string(tm.make_true()->get_symbol()->get_id()) +
                             "]: " + tm.make_true()->get_symbol()->get_name() + "\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    // This is the term node of true: its symbol node has id 1, and 0 stands for the empty argument
    // list.
    EXPECT_NE(text.find("CONS: 1 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("--- 0 ---\nTELL[" + ie + ":"), std::string::npos) << text;
    EXPECT_NE(text.find("EQ: "), std::string::npos);
    EXPECT_NE(text.find("PROOF: "), std::string::npos);
    EXPECT_NE(text.find("MERGE: "), std::string::npos);
    // The argument cell names its argument's term.
    EXPECT_NE(text.find(" [" + ib + "]\n"), std::string::npos) << text;
    // Members are expected in ascending order of id. The ids are compared as numbers because text
    // order differs: as strings "10" comes before "9".
    const std::string classes_a = "--- " + std::to_string(t.get_representative(a)->get_id()) +
                                  " ---\n" +
                                  std::min(ia, ib,
                                           [](const std::string& l, const std::string& r) {
                                               return std::stoul(l) < std::stoul(r);
                                           }) +
                                  " " +
                                  std::max(ia, ib,
                                           [](const std::string& l, const std::string& r) {
                                               return std::stoul(l) < std::stoul(r);
                                           }) +
                                  " \n------------\n";
    EXPECT_NE(text.find("\nCONGRUENCE CLASSES:\n"), std::string::npos);
    EXPECT_NE(text.find(classes_a), std::string::npos) << text;
    // The asserted equality sits in the class of true, next to true itself, while the class of
    // false below has no other member.
    EXPECT_NE(text.find("--- " + it + " ---\n" + it + " " + ie + " \n------------\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("--- " + iff + " ---\n" + iff + " \n------------\n"), std::string::npos);
    // The last line is 13 characters long, counting its line break.
    EXPECT_EQ(text.substr(text.size() - 13), "END EUF DUMP\n");
}

// What a term's watcher may see: whether it has a node, its representative
// and, for an array, its class.
using Seen = std::tuple<bool, const Term*, std::set<const Term*>>;

Seen seen_of(Probe& s, const Term* t, bool with_class) {
    std::vector<const Term*> members;
    // The class is fetched only on request, so for other terms the set stays empty and a change of
    // class members alone does not count as visible. A set also hides the order in which members
    // are listed.
    if (with_class) {
        s.get_congruence_class(t, members);
    }
    return Seen(s.has_node(t), s.get_representative(t),
                std::set<const Term*>(members.begin(), members.end()));
}

// Through random assertions, new atoms, backtracking and resets, what a
// watcher sees of a watched term or of any array changes only when the
// count of watched changes grows.
TEST(EGraphWatch, AChangeOfAWatchedTermGrowsTheCount) {
    // Each seed builds its own manager, graph and generator, so a failing seed can be run alone
    // and gives the same steps.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        TermManager tm;
        Vocabulary v(tm);
        Probe s(&tm);
        std::mt19937 rng(seed);
        const zent::DataType* arrays =
            tm.get_array_type(tm.get_integer_type(), tm.get_integer_type());
        std::vector<const Term*> ints(v.x.begin(), v.x.end());
        ints.insert(ints.end(), v.num.begin(), v.num.end());
        // The list grows while it is drawn from, so later terms can nest earlier ones. Three
        // applications of f and three of h result, which gives the merges some congruences to work
        // on.
        for (int k = 0; k < 6; ++k) {
            const Term* a = ints[rng() % ints.size()];
            const Term* b = ints[rng() % ints.size()];
            ints.push_back(k % 2 ? v.app(v.h, {a, b}) : v.app(v.f, {a}));
        }
        std::vector<const Term*> arrs;
        for (int k = 0; k < 3; ++k) {
            arrs.push_back(v.constant("A" + std::to_string(k), arrays));
        }
        std::vector<const Term*> watched;
        for (const Term* t : ints) {
            if (rng() % 2) {
                s.watch(t);
                watched.push_back(t);
            }
        }
        auto look = [&] {
            std::vector<Seen> all;
            for (const Term* t : watched) {
                all.push_back(seen_of(s, t, false));
            }
            // The arrays were never passed to watch(), yet they are compared as well, class
            // included: a change of any array has to raise the count unasked.
            for (const Term* t : arrs) {
                all.push_back(seen_of(s, t, true));
            }
            return all;
        };
        std::vector<Seen> before = look();
        std::uint64_t count = s.get_watched_changes();
        int checkpoints = 0;
        for (int step = 0; step < 150; ++step) {
            // Of the eight choices, 0 equates arrays, 1 to 3 equate integers, 4 to 6 go back one
            // checkpoint, and 7 resets in one case out of four. Going back without a checkpoint is
            // skipped.
            const unsigned choice = static_cast<unsigned>(rng() % 8);
            if (choice < 4) {
                const std::vector<const Term*>& from = choice == 0 ? arrs : ints;
                const Term* lhs = from[rng() % from.size()];
                const Term* rhs = from[rng() % from.size()];
                const Term* atom = v.eq(lhs, rhs);
                // An equality can simplify to true or false when it is built. Skipping the step is
                // sound, because the graph was not touched and the earlier snapshot and count
                // still hold.
                if (atom == tm.make_true() || atom == tm.make_false()) {
                    continue;
                }
                // The checkpoint comes before the atom is told, so going back one step removes
                // both the atom and its assertion.
                s.push_checkpoint();
                ++checkpoints;
                s.tell_atom(atom);
                const bool positive = rng() % 3 != 0;
                s.push_constraint(atom, positive);
                // An inconsistent graph is taken back at once, so each step starts from a
                // consistent one.
                if (!s.check()) {
                    s.backtrack(1);
                    --checkpoints;
                }
            } else if (choice < 7 && checkpoints > 0) {
                s.backtrack(1);
                --checkpoints;
            } else if (choice == 7 && rng() % 4 == 0) {
                // The watched terms are not registered again after a reset, but the comparison
                // goes on, so watching has to outlive it.
                s.reset();
                checkpoints = 0;
            }
            const std::vector<Seen> now = look();
            if (now != before) {
                EXPECT_GT(s.get_watched_changes(), count) << "seed " << seed << " step " << step;
            }
            before = now;
            // The count is read anew after each step, so growth in an earlier step cannot excuse a
            // later change that went uncounted.
            count = s.get_watched_changes();
        }
    }
}

} // namespace
