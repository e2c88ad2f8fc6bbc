// The equality interpolator on hand-built proofs: congruence graphs and
// their coloring, the interpolants of the typical path shapes (checked by
// the solver and against their expected form), every error text, the
// export of proofs as records, and the printers.
#include "tests/zentrov/theory/euf/itp_testing.h"

#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/proof/eqitpmap.h"
#include "zentrov/simplify/stdtermsimplifier.h"
#include "zentrov/theory/euf/eqproofexport.h"
#include "zentrov/theory/euf/interpolator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace itptesting;
using zent::euf::EqCongr;
using zent::euf::EqHyp;
using zent::euf::EqNeq;
using zent::euf::EqNumericNeq;
using zent::euf::EqNumericRel;
using zent::euf::EqTrans;
using zent::euf::Interpolator;
using zent::itp::TheoryAtomClassifier;
using Edge = Interpolator::EufItpEdge;
using Path = Interpolator::EufItpPath;
using Graph = Interpolator::EufItpGraph;

// Returns the text of the zent::Exception that f throws, or the literal "no error" when f returns
// normally, so a comparison with an expected message also fails if nothing was thrown. An
// exception of another type passes through to the test framework.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const zent::Exception& e) {
        return e.what();
    }
    return "no error";
}

// Builds proofs by hand and feeds them to one Interpolator that lives as long as the test. Proof
// nodes are reference counted and start with one reference. A parent takes over the reference of
// each step put under it, so a test releases only the root, and a step placed under two parents
// needs one reference more.
class EufItpExamples : public ::testing::Test, protected EngineBase {
protected:
    // Members are built in the order of their declarations: tm before v, and egraph before itp,
    // which takes pointers to both tm and egraph. cls has its own initializer and is therefore
    // ready when the body hands it over.
    EufItpExamples() : v(tm), egraph(&tm), itp(&tm, &egraph) { itp.set_classifier(cls.get()); }

    const Term* f(const Term* x) { return v.app(v.f, {x}); }
    const Term* g(const Term* x) { return v.app(v.g, {x}); }
    const Term* h(const Term* x, const Term* y) { return v.app(v.h, {x, y}); }
    const Term* ie(const Term* x, const Term* y) {
        return zent::make_interface_equality(&tm, x, y);
    }
    // A hypothesis over the equality atom of its two sides, given to a side
    // of the classifier (to none with Side unset).
    EqHyp* hyp(const Term* l, const Term* r, const Side* side = nullptr) {
        // Without a side the classifier hears nothing of the atom. Tests use that form when they
        // have added the atom before, when the sides play no part, or when an unclassified atom is
        // the point of the test.
        const Term* atom = v.eq(l, r);
        if (side) {
            add(*side, atom);
        }
        return new EqHyp(l, r, atom);
    }
    // Classification follows from the atoms added here: their subterms become known to the side
    // too. A term that occurs only inside a proof, or in no added atom, stays unknown, and several
    // tests depend on that.
    void add(Side side, const Term* atom) {
        (side == Side::A ? a_atoms : b_atoms).push_back(atom);
        if (side == Side::A) {
            cls->add_A_atom(atom);
        } else {
            cls->add_B_atom(atom);
        }
    }
    // The steps are taken in chain order from l to r, but a single step may be stored with its
    // sides reversed. Ownership of the steps moves to the new node.
    static EqTrans* trans(const Term* l, const Term* r, std::vector<EqProof*> steps) {
        auto t = new EqTrans(l, r);
        t->steps.assign(steps.begin(), steps.end());
        return t;
    }
    // Takes one entry for each argument position, null where both sides have the same argument.
    // For h(a0, c1) and h(b0, c1) that is a proof of a0 = b0 followed by null.
    static EqCongr* congr(const Term* l, const Term* r, std::vector<EqProof*> args) {
        auto c = new EqCongr(l, r);
        c->arguments = args;
        return c;
    }
    // Each pair is source and target in walking order, so the target of one edge should be the
    // source of the next.
    static Path path(std::vector<std::pair<const Term*, const Term*>> edges) {
        Path p;
        for (const auto& [s, t] : edges) {
            p.push_back(Edge{s, t});
        }
        return p;
    }

    zent::TermManager& tm = engine.tm;
    SplitVocabulary v;
    // Held by pointer so that a test can replace it. After a replacement the interpolator has to
    // be given the new one, as it received the first as a raw pointer.
    std::unique_ptr<TheoryAtomClassifier> cls = std::make_unique<TheoryAtomClassifier>(&atoms);
    zent::euf::Solver egraph;
    Interpolator itp;
    FormulaChecker checker{tm};
    std::vector<const Term*> a_atoms;
    std::vector<const Term*> b_atoms;
    const Side A = Side::A;
    const Side B = Side::B;
};

// ---- Congruence graphs ----------------------------------------------------------

TEST_F(EufItpExamples, SingleHypothesisIsOneBasicEdge) {
    EqProof* p = hyp(v.a[0], v.c[0], &A);
    Graph graph;
    // The first argument is the equality between the two ends of the proof where a test has one to
    // give; null is accepted, as here.
    itp.make_graph(nullptr, p, graph);
    EXPECT_EQ(*graph.path, path({{v.a[0], v.c[0]}}));
    EXPECT_TRUE(graph.parents.empty());
    EXPECT_EQ(itp.graph_to_str(graph),
              "BEGIN GRAPH\n[ (a0 -- c0) ]\nPARENTS\nEDGE COLORS\n(a0 -- c0) A\nEND GRAPH\n");
    p->unref();
}

TEST_F(EufItpExamples, ReversedStepKeepsThePathFromLeftToRight) {
    // The second hypothesis is stored as c0 = a1 but is walked from a1 to c0. The path has to turn
    // that edge round, otherwise its edges would not join up.
    EqProof* p = trans(v.a[0], v.c[0], {hyp(v.a[0], v.a[1], &A), hyp(v.c[0], v.a[1], &A)});
    Graph graph;
    itp.make_graph(nullptr, p, graph);
    EXPECT_EQ(*graph.path, path({{v.a[0], v.a[1]}, {v.a[1], v.c[0]}}));
    EXPECT_EQ(itp.path_to_str(graph.path), "[ (a0 -- a1) (a1 -- c0) ]");
    EXPECT_EQ(zent::euf::path_to_str_wrap(itp, graph.path), itp.path_to_str(graph.path));
    EXPECT_EQ(itp.path_to_str(nullptr), "[ ]");
    p->unref();
}

TEST_F(EufItpExamples, OppositeHypothesesShareOneColor) {
    // The chain goes a0, a1, a0, c0. The path keeps all three edges, while a0 -- a1 and a1 -- a0
    // share one color entry, which leaves two colors.
    EqProof* p = trans(v.a[0], v.c[0],
                       {hyp(v.a[0], v.a[1], &A), hyp(v.a[1], v.a[0], &A), hyp(v.a[0], v.c[0], &B)});
    Graph graph;
    itp.make_graph(nullptr, p, graph);
    EXPECT_EQ(graph.path->size(), 3u);
    EXPECT_EQ(graph.colors.size(), 2u);
    EXPECT_FALSE((graph.colors[Edge{v.a[1], v.a[0]}]));
    // The path holds this edge as a0 to c0, and the lookup with the ends exchanged finds the same
    // entry. A color is a bool: false for A, true for B.
    EXPECT_TRUE((graph.colors[Edge{v.c[0], v.a[0]}]));
    p->unref();
}

// f(a0) (A) to f(b0) (B) through a0 = c0 (A) and c0 = b0 (B): two edges
// through f(c0), each with its half of the argument path.
TEST_F(EufItpExamples, MixedCongruenceIsSplitThroughACommonArgument) {
    // These two atoms make f(a0) a term of A and f(b0) a term of B, so the congruence edge between
    // them belongs to neither side alone and must be split.
    add(A, v.eq(f(v.a[0]), v.a[1]));
    add(B, v.eq(f(v.bb[0]), v.bb[1]));
    EqProof* p =
        congr(f(v.a[0]), f(v.bb[0]),
              {trans(v.a[0], v.bb[0], {hyp(v.a[0], v.c[0], &A), hyp(v.c[0], v.bb[0], &B)})});
    Graph graph;
    itp.make_graph(v.eq(f(v.a[0]), f(v.bb[0])), p, graph);
    // Before coloring there is one congruence edge, f(a0) to f(b0), with one argument path.
    // Coloring replaces it by f(a0) to f(c0) for A, justified by a0 to c0, and f(c0) to f(b0) for
    // B, justified by c0 to b0.
    ASSERT_EQ(graph.parents.size(), 1u);
    Graph colored;
    EXPECT_TRUE(itp.make_colored(graph, colored));
    const Edge e1{f(v.a[0]), f(v.c[0])};
    const Edge e2{f(v.c[0]), f(v.bb[0])};
    EXPECT_EQ(*colored.path, path({{f(v.a[0]), f(v.c[0])}, {f(v.c[0]), f(v.bb[0])}}));
    EXPECT_FALSE(colored.colors[e1]);
    EXPECT_TRUE(colored.colors[e2]);
    ASSERT_EQ(colored.parents[e1].size(), 1u);
    ASSERT_EQ(colored.parents[e2].size(), 1u);
    EXPECT_EQ(*colored.parents[e1][0], path({{v.a[0], v.c[0]}}));
    EXPECT_EQ(*colored.parents[e2][0], path({{v.c[0], v.bb[0]}}));
    p->unref();
}

TEST_F(EufItpExamples, EqualArgumentsStayInTheIntermediateTerm) {
    add(A, v.eq(h(v.a[0], v.c[1]), v.a[1]));
    add(B, v.eq(h(v.bb[0], v.c[1]), v.bb[1]));
    EqProof* p = congr(
        h(v.a[0], v.c[1]), h(v.bb[0], v.c[1]),
        {trans(v.a[0], v.bb[0], {hyp(v.a[0], v.c[0], &A), hyp(v.c[0], v.bb[0], &B)}), nullptr});
    Graph graph;
    itp.make_graph(v.eq(h(v.a[0], v.c[1]), h(v.bb[0], v.c[1])), p, graph);
    Graph colored;
    itp.make_colored(graph, colored);
    // Only the first argument needs a common term, c0. The second is c1 on both sides and is
    // carried over, so both halves keep two premises, with null in the second place.
    const Term* mid = h(v.c[0], v.c[1]);
    const Edge e1{h(v.a[0], v.c[1]), mid};
    const Edge e2{mid, h(v.bb[0], v.c[1])};
    ASSERT_EQ(colored.path->size(), 2u);
    ASSERT_EQ(colored.parents[e1].size(), 2u);
    ASSERT_EQ(colored.parents[e2].size(), 2u);
    EXPECT_EQ(colored.parents[e1][1], nullptr);
    EXPECT_EQ(colored.parents[e2][1], nullptr);
    p->unref();
}

TEST_F(EufItpExamples, ArgumentPathsSplitAtTheirFirstCommonSource) {
    add(A, v.eq(v.a[0], v.a[1]));
    add(A, v.eq(v.c[0], v.a[0]));
    add(B, v.eq(v.c[0], v.bb[0]));
    struct Case {
        Path input;
        const Term* middle;
        Path left; // empty: none
        Path right;
    };
    const Term* a0 = v.a[0];
    const Term* a1 = v.a[1];
    const Term* b0 = v.bb[0];
    const Term* c0 = v.c[0];
    const std::vector<Case> cases = {
        // No common source: the last term, the whole path on the left.
        {path({{a0, a1}, {a1, b0}}), b0, path({{a0, a1}, {a1, b0}}), {}},
        {path({{a0, c0}, {c0, b0}}), c0, path({{a0, c0}}), path({{c0, b0}})},
        // Common at the start: no left half.
        {path({{c0, a0}}), c0, {}, path({{c0, a0}})},
    };
    for (const Case& c : cases) {
        // Both are output parameters: the call sets each to a new path that the caller deletes, or
        // to null when that half would have no edges. The comparisons below read null as an empty
        // path.
        Path* left;
        Path* right;
        EXPECT_EQ(itp.split_AB_mixed_path(&c.input, left, right), c.middle);
        EXPECT_EQ(left ? *left : Path(), c.left) << itp.path_to_str(&c.input);
        EXPECT_EQ(right ? *right : Path(), c.right) << itp.path_to_str(&c.input);
        EXPECT_EQ(left == nullptr, c.left.empty());
        EXPECT_EQ(right == nullptr, c.right.empty());
        delete left;
        delete right;
    }
}

TEST_F(EufItpExamples, CompatibilityOfTwoTerms) {
    add(A, v.eq(v.a[0], v.c[0]));
    add(B, v.eq(v.c[0], v.bb[0]));
    // With h applied on both sides, the symbol itself is common. The term h(a0, b0) below is then
    // mixed because of its arguments alone.
    add(A, v.eq(v.a[1], h(v.a[0], v.a[0])));
    add(B, v.eq(v.bb[1], h(v.bb[0], v.bb[0])));
    const Term* mixed = h(v.a[0], v.bb[0]);
    struct Case {
        const Term* x;
        const Term* y;
        bool expected;
    };
    // Two terms are compatible when one side can hold both: a common term goes with a term of
    // either side, two local terms go together only if they share a side, and a mixed term does
    // not even go with the common c0.
    for (const Case& c : std::vector<Case>{{v.c[0], v.a[0], true},
                                           {v.a[0], v.bb[0], false},
                                           {v.c[0], v.bb[0], true},
                                           {v.a[0], v.a[1], true},
                                           {v.bb[0], v.bb[1], true},
                                           {mixed, v.c[0], false}}) {
        EXPECT_EQ(itp.are_compatible(c.x, c.y), c.expected)
            << c.x->to_str() << " " << c.y->to_str();
    }
    // c2 occurs in no atom added above, so the classifier has no side for it and the call throws
    // instead of answering false. The message is compared letter by letter.
    EXPECT_EQ(error_of([&] { itp.are_compatible(v.c[2], v.c[0]); }),
              "UKNOWN reported by the classifier");
}

// g(c2) joins the chain only inside the proof: no hypothesis contains it,
// so the graph comes from the proof the private solver derives again.
TEST_F(EufItpExamples, UnsuitableGraphIsBuiltFromTheRederivedProof) {
    const Term* a0 = v.a[0];
    const Term* a1 = v.a[1];
    const Term* gc2 = g(v.c[2]);
    // The chain is a0 = g(c0) = g(c2) = g(c1) = a1. The hypotheses mention c2 but not g(c2), so
    // the classifier cannot place that term, although the proof steps through it.
    EqProof* p = trans(a0, a1,
                       {hyp(a0, g(v.c[0]), &A), congr(g(v.c[0]), gc2, {hyp(v.c[0], v.c[2], &A)}),
                        congr(gc2, g(v.c[1]), {hyp(v.c[2], v.c[1], &A)}), hyp(g(v.c[1]), a1, &A)});
    // The second round repeats the request on the same interpolator, which shows that the first
    // one left nothing in the private solver that changes the outcome. Only the ends of the path
    // are checked besides the absence of g(c2), as the terms between them depend on the
    // derivation.
    for (int round = 0; round < 2; ++round) {
        Graph graph;
        itp.make_graph(v.eq(a0, a1), p, graph);
        EXPECT_EQ(graph.path->front().source, a0);
        EXPECT_EQ(graph.path->back().target, a1);
        for (const Edge& e : *graph.path) {
            EXPECT_NE(e.source, gc2);
            EXPECT_NE(e.target, gc2);
        }
    }
    p->unref();
}

TEST_F(EufItpExamples, CongruenceInsideAnIfThenElseHasNoSuitableGraph) {
    const Term* cond = v.constant("cond", tm.get_bool_type());
    const Term* t1 = tm.make_term_ite(cond, f(v.c[0]), v.c[2]);
    const Term* t2 = tm.make_term_ite(cond, f(v.c[1]), v.c[2]);
    add(B, v.eq(t1, t2));
    // The three arguments are condition, then-branch and else-branch, with null for the two that
    // do not change. The inner congruence rests on c0 = c1, which is A's, while both if-then-else
    // terms come from an atom of B.
    EqProof* p =
        congr(t1, t2, {nullptr, congr(f(v.c[0]), f(v.c[1]), {hyp(v.c[0], v.c[1], &A)}), nullptr});
    Graph graph;
    EXPECT_EQ(error_of([&] { itp.make_graph(v.eq(t1, t2), p, graph); }),
              "impossible to build a suitable congruence graph!");
    p->unref();
}

// ---- Interpolants of typical paths ------------------------------------------------

struct ItpCase {
    // The name only labels failures. The build function also has an effect on the fixture: through
    // add and hyp it registers its atoms with the current classifier, so it must run before the
    // interpolant is requested.
    const char* name;
    // Builds the conflict with its literals of each side.
    std::function<EqProof*(std::vector<Lit>& a, std::vector<Lit>& b)> build;
    // The expected interpolant term, null when only the checks apply.
    std::function<const Term*()> expected;
};

TEST_F(EufItpExamples, InterpolantsOfTypicalPaths) {
    const Term* a0 = v.a[0];
    const Term* a1 = v.a[1];
    const Term* c0 = v.c[0];
    const Term* c1 = v.c[1];
    const Term* c2 = v.c[2];
    // The expected terms are compared by pointer with the result, so they must repeat its exact
    // nesting, including the conjuncts that are merely true. An equivalent but differently built
    // formula would fail.
    const Term* t = tm.make_true();
    const std::vector<ItpCase> cases = {
        {"A conflict, single B edge: I of the edge and the negated equality",
         [&](std::vector<Lit>& a, std::vector<Lit>& b) {
             add(A, v.eq(c0, c1));
             // A asserts c0 != c1 and B asserts c1 = c0. The edge contributes true, and the
             // negated equality follows from A and contradicts B.
             a.push_back({v.eq(c0, c1), false});
             b.push_back({v.eq(c1, c0), true});
             return new EqNeq(v.eq(c0, c1), hyp(c1, c0, &B), nullptr);
         },
         [&] { return tm.make_and(t, tm.make_not(ie(c1, c0))); }},
        {"A conflict without B edges or premises: false",
         [&](std::vector<Lit>& a, std::vector<Lit>&) {
             add(A, v.eq(a0, a1));
             a = {{v.eq(a0, c0), true}, {v.eq(c0, a1), true}, {v.eq(a0, a1), false}};
             return new EqNeq(v.eq(a0, a1), trans(a0, a1, {hyp(a0, c0, &A), hyp(c0, a1, &A)}),
                              nullptr);
         },
         [&] {
             // Reads as true and true and (not true or not true), which is false. That fits a
             // conflict where A is inconsistent by itself and no literal of B is used.
             return tm.make_and(t, tm.make_and(t, tm.make_or(tm.make_not(t), tm.make_not(t))));
         }},
        {"B conflict, single B edge: true",
         [&](std::vector<Lit>&, std::vector<Lit>& b) {
             add(B, v.eq(c0, c1));
             // Both literals are B's and A has none, so the interpolant has to follow from
             // nothing: true does, and B is already inconsistent alone.
             b = {{v.eq(c0, c1), false}, {v.eq(c1, c0), true}};
             return new EqNeq(v.eq(c0, c1), hyp(c1, c0, &B), nullptr);
         },
         [&] { return t; }},
        {"B conflict, basic A edges only: the equality of the ends",
         [&](std::vector<Lit>& a, std::vector<Lit>& b) {
             add(B, v.eq(c0, c1));
             b = {{v.eq(c0, c1), false}};
             a = {{v.eq(c0, a0), true}, {v.eq(a0, c1), true}};
             return new EqNeq(v.eq(c0, c1), trans(c0, c1, {hyp(c0, a0, &A), hyp(a0, c1, &A)}),
                              nullptr);
         },
         [&] { return tm.make_or(tm.make_not(t), ie(c0, c1)); }},
        {"B conflict, A path over a B-premise: premise implies path, and I of the premise",
         [&](std::vector<Lit>& a, std::vector<Lit>& b) {
             add(B, v.eq(c2, c0));
             a = {{v.eq(c2, g(c0)), true}, {v.eq(g(c1), c0), true}};
             b = {{v.eq(c0, c1), true}, {v.eq(c2, c0), false}};
             return new EqNeq(v.eq(c2, c0),
                              trans(c2, c0,
                                    {hyp(c2, g(c0), &A), congr(g(c0), g(c1), {hyp(c0, c1, &B)}),
                                     hyp(g(c1), c0, &A)}),
                              nullptr);
         },
         [&] {
             // A proves c2 = g(c0) and g(c1) = c0, and needs B's c0 = c1 to join them. The
             // interpolant therefore says that c0 = c1 implies c2 = c0; B has c0 = c1 and c2 !=
             // c0, which contradicts it.
             return tm.make_and(tm.make_or(tm.make_not(tm.make_and(t, ie(c0, c1))), ie(c2, c0)), t);
         }},
        {"numerals of A and of B: B middle after an A prefix",
         [&](std::vector<Lit>& a, std::vector<Lit>& b) {
             const Term* zero = v.num[0];
             const Term* one = v.num[1];
             // Neither side asserts a disequality: the conflict is that the chain 0, a0, c0, 1
             // equates two different numerals.
             a = {{v.eq(a0, zero), true}, {v.eq(a0, c0), true}};
             b = {{v.eq(c0, one), true}};
             return new EqNumericNeq(
                 zero, one,
                 trans(zero, one, {hyp(a0, zero, &A), hyp(a0, c0, &A), hyp(c0, one, &B)}));
         },
         [&] {
             // Apart from the true parts this is c0 != 1. A implies it because a0 = 0 and a0 = c0
             // give c0 = 0, and B contradicts it with c0 = 1.
             return tm.make_and(
                 t, tm.make_and(t, tm.make_or(tm.make_not(t), tm.make_not(ie(c0, v.num[1])))));
         }},
        {"A conflict over a mixed congruence",
         [&](std::vector<Lit>& a, std::vector<Lit>& b) {
             // The exact form is left open here and only the logical checks apply. The formula
             // f(c0) != c1 would pass them: A has f(c0) = f(a0) = a1 and a1 != c1, while B has
             // f(c0) = f(b0) = c1.
             const Term* b0 = v.bb[0];
             add(A, v.eq(f(a0), a1));
             add(B, v.eq(f(b0), v.bb[1]));
             a = {{v.eq(a0, c0), true}, {v.eq(f(a0), a1), true}, {v.eq(a1, c1), true}};
             b = {{v.eq(c0, b0), true}, {v.eq(f(b0), c1), true}};
             // a1 = f(a0) = f(b0) = c1 against a1 != c1, which A asserts.
             add(A, v.eq(a1, c1));
             // The last literal of A is a1 = c1, entered as positive above. Turning it into a
             // disequality is what makes the two sides inconsistent together.
             a.back().positive = false;
             return new EqNeq(
                 v.eq(a1, c1),
                 trans(a1, c1,
                       {hyp(f(a0), a1, &A),
                        congr(f(a0), f(b0), {trans(a0, b0, {hyp(a0, c0, &A), hyp(c0, b0, &B)})}),
                        hyp(f(b0), c1, &B)}),
                 nullptr);
         },
         nullptr},
    };
    for (const ItpCase& c : cases) {
        // The new classifier must be in place before build runs, since build adds atoms to
        // whatever cls holds. Otherwise an equality that one case gives to A would still count for
        // A in a later case that gives it to B.
        cls = std::make_unique<TheoryAtomClassifier>(&atoms);
        std::vector<Lit> a;
        std::vector<Lit> b;
        EqProof* proof = c.build(a, b);
        const Term* result = itp.get_interpolant(cls.get(), proof);
        if (c.expected) {
            EXPECT_EQ(result, c.expected()) << c.name << ": " << result->to_str();
        }
        // This check applies to every case, also where the exact term is compared, so an expected
        // term that is not an interpolant for the listed literals is noticed too.
        for (const std::string& fault : interpolant_faults(checker, tm, a, b, result)) {
            ADD_FAILURE() << c.name << ": " << fault << "\nI: " << result->to_str();
        }
        proof->unref();
    }
}

// (+ a0 0) and (+ b0 0) through c0: the intermediate (+ c0 0) is built
// as it is, and the interpolant holds the form the simplifier gives it.
TEST_F(EufItpExamples, IntermediateTermsAppearSimplified) {
    const Term* zero = v.num[0];
    // These terms are made while simplification is off, so the sum with zero survives as a term.
    // The proof needs it in that form for the congruence over the first argument.
    const Term* plus_a = tm.make_plus(v.a[0], zero);
    const Term* plus_b = tm.make_plus(v.bb[0], zero);
    const Term* plus_c = tm.make_plus(v.c[0], zero);
    add(A, v.eq(plus_a, v.a[1]));
    add(B, v.eq(plus_b, v.c[1]));
    // a1 = (+ a0 0) = (+ b0 0) = c1, against a1 != c1 in A.
    add(A, v.eq(v.a[1], v.c[1]));
    EqProof* proof = new EqNeq(
        v.eq(v.a[1], v.c[1]),
        trans(v.a[1], v.c[1],
              {hyp(plus_a, v.a[1], &A),
               congr(plus_a, plus_b,
                     {trans(v.a[0], v.bb[0], {hyp(v.a[0], v.c[0], &A), hyp(v.c[0], v.bb[0], &B)}),
                      nullptr}),
               hyp(plus_b, v.c[1], &B)}),
        nullptr);
    zent::StdTermSimplifier simplifier(&tm);
    tm.set_simplifier(&simplifier);
    tm.enable_simplifications(true);
    // Builds the sum from the same symbol and children as plus_c, but with the simplifier active,
    // which gives the form the interpolant should contain.
    const Term* simplified = tm.make_term(plus_c->get_symbol(), {v.c[0], zero});
    const Term* result = itp.get_interpolant(cls.get(), proof);
    // The simplifier is a local object, so it is detached before the first assertion that can
    // leave the test early. Otherwise the term manager would keep a pointer to a destroyed object.
    tm.enable_simplifications(false);
    tm.set_simplifier(nullptr);
    // If the simplifier left the sum as it was, the two checks at the end would contradict each
    // other, so the test stops here.
    ASSERT_NE(simplified, plus_c);
    std::set<const Term*> subterms;
    std::vector<const Term*> stack{result};
    while (!stack.empty()) {
        const Term* u = stack.back();
        stack.pop_back();
        // A term is expanded only the first time it is inserted, so subterms shared within the
        // result are walked once.
        if (subterms.insert(u).second) {
            for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
                stack.push_back(u->get_child(i));
            }
        }
    }
    EXPECT_FALSE(subterms.count(plus_c)) << result->to_str();
    EXPECT_TRUE(subterms.count(simplified)) << result->to_str();
    proof->unref();
}

// ---- Errors ---------------------------------------------------------------------

TEST_F(EufItpExamples, EveryErrorHasItsText) {
    add(A, v.eq(v.a[0], v.c[0]));
    add(B, v.eq(v.c[0], v.bb[0]));
    // p and h now occur on both sides, so p(h(a0, b0)) used below is mixed through its arguments
    // only. It is not an equality, which brings out the message that only equalities can be split.
    add(A, v.app(v.p, {h(v.a[0], v.a[0])}));
    add(B, v.app(v.p, {h(v.bb[0], v.bb[0])}));
    zent::itp::EqItpMap map(&tm);
    // c2 is in none of the atoms above, so this equality has no known classification.
    const Term* unknown = v.eq(v.a[0], v.c[2]);
    // Takes over the proof and releases it whether or not use throws; a null proof is passed on
    // and not released. An empty result means that nothing was thrown, which matches none of the
    // expected texts.
    auto proof_of = [&](EqProof* p, const std::function<void(EqProof*)>& use) {
        std::string msg;
        try {
            use(p);
        } catch (const zent::Exception& e) {
            msg = e.what();
        }
        if (p) {
            p->unref();
        }
        return msg;
    };
    auto graph_of = [&](EqProof* p) {
        Graph graph;
        itp.make_graph(nullptr, p, graph);
    };
    auto interpolant = [&](EqProof* p) { itp.get_interpolant(cls.get(), p); };
    auto split = [&](EqProof* p) { itp.split_mixed_proof(cls.get(), p, map); };
    auto neq = [&](const Term* atom, EqProof* p) { return new EqNeq(atom, p, nullptr); };
    const Term* a0 = v.a[0];
    const Term* b0 = v.bb[0];
    const Term* c0 = v.c[0];
    struct Case {
        std::string got;
        const char* expected;
    };
    // The calls run while this list is built, in the order written and on the same interpolator
    // and map. All failures have thus happened before the loop compares the texts.
    const std::vector<Case> cases = {
        {proof_of(trans(a0, b0, {hyp(a0, c0), nullptr}), graph_of), "Unrecognized proof step"},
        {proof_of(neq(v.eq(a0, c0), hyp(a0, c0)), graph_of), "Unrecognized proof step"},
        {proof_of(new EqHyp(a0, v.c[2], unknown), graph_of), "AB-mixed or UNKNOWN basic edge"},
        {proof_of(nullptr, interpolant), "unrecognized proof"},
        {proof_of(hyp(a0, c0), interpolant), "unrecognized proof"},
        {proof_of(neq(unknown, hyp(a0, c0)), interpolant), "AB-mixed term in get_interpolant"},
        {proof_of(neq(v.eq(a0, b0), hyp(a0, c0)), interpolant), "AB-mixed term in get_interpolant"},
        {proof_of(new EqNumericRel(v.num[0], v.num[1], tm.make_leq(a0, c0), nullptr, nullptr),
                  interpolant),
         "EqNumericRel unsupported"},
        {proof_of(nullptr, split), "unkown proof step"},
        {proof_of(hyp(a0, c0), split), "unkown proof step"},
        {proof_of(neq(unknown, hyp(a0, c0)), split), "UNKNOWN status returned by the classifier"},
        {proof_of(new EqNeq(v.app(v.p, {h(a0, b0)}), hyp(a0, c0), tm.make_true()), split),
         "only equalities can be split"},
        {proof_of(neq(v.eq(a0, c0), nullptr), split),
         "unexpected proof step in extract_constraints"},
        // a0 = c0 alone does not give a0 = b0.
        {proof_of(neq(v.eq(a0, b0), hyp(a0, c0)), split),
         "unexpected conflict in splitting a proof"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected);
    }
    // The private solver is left clean by every failure.
    EqProof* p = neq(v.eq(a0, b0), trans(a0, b0, {hyp(a0, c0), hyp(c0, b0)}));
    const auto [first, second] = itp.split_mixed_proof(cls.get(), p, map);
    EXPECT_NE(second, nullptr);
    first->unref();
    second->unref();
    p->unref();
}

// An atom unknown to the classifier whose symbols are of A becomes an A
// atom; hypotheses asserted false stay negated among the constraints.
TEST_F(EufItpExamples, SplitRegistersUnknownAtomsAndKeepsNegatedHypotheses) {
    const Term* a0 = v.a[0];
    const Term* a1 = v.a[1];
    const Term* c0 = v.c[0];
    add(A, v.eq(a0, c0));
    add(A, v.eq(c0, a1));
    const Term* atom = v.eq(a0, a1);
    // The atom must be unknown at first, or the later check for A_LOCAL would not show that the
    // split registered it. Its subterms a0 and a1 are known from the two atoms added to A.
    ASSERT_EQ(cls->classify_atom(atom), Interpolator::UNKNOWN);
    EqProof* p = new EqNeq(atom, trans(a0, a1, {hyp(a0, c0), hyp(c0, a1)}), nullptr);
    zent::itp::EqItpMap map(&tm);
    const auto [same, none] = itp.split_mixed_proof(cls.get(), p, map);
    EXPECT_EQ(same, p);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(cls->classify_atom(atom), TheoryAtomClassifier::A_LOCAL);
    // The split handed back p itself with one more reference, so there are two to release.
    same->unref();
    p->unref();

    // p(c0) asserted false and p(c1) asserted false: the two are equal.
    const Term* p0 = v.app(v.p, {c0});
    const Term* p1 = v.app(v.p, {v.c[1]});
    // Each hypothesis sets its predicate equal to false, and p(c0) = false = p(c1) makes the
    // chain. The constraints must be the negated atoms, because the plain atoms would state the
    // opposite of what was asserted.
    EqProof* both =
        trans(p0, p1, {new EqHyp(p0, tm.make_false(), p0), new EqHyp(tm.make_false(), p1, p1)});
    zent::hsh::HashSet<const Term*> constraints;
    itp.extract_constraints(both, constraints);
    EXPECT_EQ(std::set<const Term*>(constraints.begin(), constraints.end()),
              (std::set<const Term*>{tm.make_not(p0), tm.make_not(p1)}));
    both->unref();
}

// ---- Export ---------------------------------------------------------------------

// Records as the proof manager makes them: a rule with children, or a term.
struct FakeRecord {
    // A leaf has a term and an empty name; a rule has a name, a null term and its children. The
    // child pointers do not own anything.
    std::string name;
    const Term* term;
    std::vector<FakeRecord*> children;
};

// Provides the calls export_eq_proof makes on its manager, which is a template parameter there, so
// the member names and signatures must match those calls. The unique pointers in records_ own all
// records and keep their addresses fixed while the vector grows.
class FakeManager {
public:
    // Null means that the step has not been stored yet.
    FakeRecord* find_in_cache(zent::proof::Proof* p) const {
        auto it = cache_.find(p);
        return it == cache_.end() ? nullptr : it->second;
    }
    // The key is the address of the node. Proofs must stay alive while the manager is in use,
    // because a new node at a reused address would find the old record; the export test releases
    // its proofs at the end for this reason.
    void store_in_cache(zent::proof::Proof* p, FakeRecord* r) { cache_[p] = r; }
    FakeRecord* new_ExternalProof(const char* name, std::uint64_t arity,
                                  FakeRecord* const* children) {
        records_.push_back(std::make_unique<FakeRecord>(
            FakeRecord{name, nullptr, std::vector<FakeRecord*>(children, children + arity)}));
        return records_.back().get();
    }
    FakeRecord* get_term_proof(const Term* t) {
        // Refers to the map slot itself, which is null when the term is new, so filling r also
        // records the leaf. A term asked for twice gives one record.
        FakeRecord*& r = leaves_[t];
        if (!r) {
            records_.push_back(std::make_unique<FakeRecord>(FakeRecord{"", t, {}}));
            r = records_.back().get();
        }
        return r;
    }
    std::size_t size() const { return records_.size(); }

private:
    std::map<zent::proof::Proof*, FakeRecord*> cache_;
    std::map<const Term*, FakeRecord*> leaves_;
    std::vector<std::unique_ptr<FakeRecord>> records_;
};

// The records as text: rule(children) or the term's text.
std::string record_text(const FakeRecord* r) {
    if (!r) {
        return "null";
    }
    if (r->term) {
        return r->term->to_str();
    }
    std::string out = r->name + "(";
    for (std::size_t i = 0; i < r->children.size(); ++i) {
        out += (i ? " " : "") + record_text(r->children[i]);
    }
    return out + ")";
}

TEST_F(EufItpExamples, ProofsExportAsRecordsOfTheEqualityRules) {
    const Term* a0 = v.a[0];
    const Term* c0 = v.c[0];
    const Term* c1 = v.c[1];
    EqHyp* shared = hyp(a0, c0);
    // The hypothesis goes under the congruence in p and under the chain in q, and each of them
    // gives up one reference when it is released.
    ++shared->ref_count;
    EqProof* p = new EqNeq(
        v.eq(h(a0, c1), h(c0, c1)),
        trans(h(a0, c1), h(c0, c1), {congr(h(a0, c1), h(c0, c1), {shared, nullptr})}), nullptr);
    FakeManager manager;
    // The last argument is the term exported where a congruence has a null argument, here the
    // second one, c1 on both sides.
    FakeRecord* root = zent::euf::export_eq_proof(manager, p, tm.make_true());
    const std::string hyp_text = "euf-hyp(" + v.eq(a0, c0)->to_str() + ")";
    EXPECT_EQ(record_text(root), "euf-neq(" + v.eq(h(a0, c1), h(c0, c1))->to_str() +
                                     " euf-trans(euf-congr(" + hyp_text + " " +
                                     tm.make_true()->to_str() + ")))");
    // Exporting the same proof again must return the first record and create nothing, which the
    // unchanged count shows.
    const std::size_t made = manager.size();
    EXPECT_EQ(zent::euf::export_eq_proof(manager, p, tm.make_true()), root);
    EXPECT_EQ(manager.size(), made);
    // A step met again is its first record.
    EqProof* q = new EqNumericNeq(v.num[0], v.num[1], trans(v.num[0], v.num[1], {shared}));
    FakeRecord* numeric = zent::euf::export_eq_proof(manager, q, tm.make_true());
    EXPECT_EQ(record_text(numeric), "euf-numneq(0 1 euf-trans(" + hyp_text + "))");
    // The two index paths lead to the shared hypothesis: numerals, chain, step in q, and atom,
    // chain, congruence, first argument in p. Comparing pointers shows one record, where equal
    // text would not.
    EXPECT_EQ(numeric->children[2]->children[0], root->children[1]->children[0]->children[0]);
    // An empty chain has no children; another kind of node ends the walk.
    EqProof* empty = trans(a0, a0, {});
    EXPECT_EQ(record_text(zent::euf::export_eq_proof(manager, empty, tm.make_true())),
              "euf-trans()");
    EqProof* other = new zent::euf::EqDynAck(a0, c0);
    EXPECT_EQ(zent::euf::export_eq_proof(manager, other, tm.make_true()), nullptr);
    for (EqProof* x : {p, q, empty, other}) {
        x->unref();
    }
}

// ---- Printers and check files ----------------------------------------------------

TEST_F(EufItpExamples, ProofDumpShowsEveryStep) {
    EqProof* p = new EqNeq(
        v.eq(f(v.a[0]), f(v.c[0])),
        congr(f(v.a[0]), f(v.c[0]), {trans(v.a[0], v.c[0], {hyp(v.a[0], v.c[0])})}), nullptr);
    testing::internal::CaptureStdout();
    itp.dump_proof(p);
    // A null proof prints as REFL, indented by the given depth of 2. Only dump_proof ends with a
    // newline, so the expected text has none after REFL.
    itp.do_dump_proof(nullptr, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "(EQNEQ: <(f a0) : (f c0)>\n"
                                                      " (EQCONGR: <(f a0) : (f c0)>\n"
                                                      "  (EQTRANS: <a0 : c0>\n"
                                                      "   (EQHYP: (= a0 c0)))))\n"
                                                      "  (REFL)");
    p->unref();
}

TEST_F(EufItpExamples, CheckFilesAreNumberedInCallOrder) {
    // mkdtemp replaces the trailing X characters in place, so this must be a writable array; dir
    // points into it.
    char dir_template[] = "/tmp/euf_itp_check_XXXXXX";
    const char* dir = mkdtemp(dir_template);
    ASSERT_NE(dir, nullptr);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The check files are looked up by relative name, so the test moves into an empty directory.
    // The working directory belongs to the whole process and is restored before the assertions on
    // the files, so a failure there does not affect later tests.
    ASSERT_EQ(chdir(dir), 0);
    add(A, v.eq(v.c[0], v.c[1]));
    EqProof* p = new EqNeq(v.eq(v.c[0], v.c[1]), hyp(v.c[1], v.c[0], &B), nullptr);
    const Term* result = itp.get_interpolant(cls.get(), p);
    itp.debug_dump_interpolation_check(p, result);
    itp.debug_dump_interpolation_check(p, result);
    std::vector<std::string> files;
    for (const char* prefix : {"euf_a_imp_itp", "euf_b_and_itp"}) {
        // Scans every three-digit number instead of assuming where the numbering starts. Files are
        // removed as they are found, because rmdir succeeds only on an empty directory.
        for (int k = 0; k < 1000; ++k) {
            char name[64];
            std::snprintf(name, sizeof name, "%s.%03d.smt", prefix, k);
            if (access(name, F_OK) == 0) {
                files.push_back(name);
                std::remove(name);
            }
        }
    }
    ASSERT_EQ(chdir(cwd), 0);
    rmdir(dir);
    // Two calls write two files each. The scan lists them by prefix and then by rising number: the
    // first prefix at indices 0 and 1, the second at 2 and 3.
    ASSERT_EQ(files.size(), 4u);
    // Two consecutive numbers, each with both files.
    EXPECT_EQ(files[0].substr(files[0].size() - 7), files[2].substr(files[2].size() - 7));
    EXPECT_EQ(files[1].substr(files[1].size() - 7), files[3].substr(files[3].size() - 7));
    // The last seven characters are three digits and ".smt", as in "004.smt", so the first three
    // of them are the number. The second call must use the next one.
    EXPECT_EQ(std::stoi(files[1].substr(files[1].size() - 7, 3)),
              std::stoi(files[0].substr(files[0].size() - 7, 3)) + 1);
    p->unref();
}

} // namespace
