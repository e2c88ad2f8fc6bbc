/*
 * Checks, on small hand-built trees, how a path is judged concrete or spurious, what a refinement
 * learns from it, and how the tree is then repaired. Model text is loaded first; then nodes are
 * added step by step, a counterexample is built from the error node, and the refiner turns a
 * spurious one into predicates and a backtrack point. The repair tests hand that point to the
 * engine and compare tree size, marks and work list. The fixtures share one tree, counterexample
 * builder and refiner, so loading must come before anything that uses them. The last test compares
 * printed results and statistics without a fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <sstream>
#include <string>

#include "expression_api/itp_constraint.h"
#include "src/analysis/undecided_answers.h"
#include "src/bip_conc_analysis/path_util.h"
#include "tests/src/bip_conc_analysis/interaction_engine_fixture.h"

namespace tarnwick::testing {
namespace {

// a counts z up once and then needs z_goal; b needs y_goal, which only the frame over a's step
// carries from the initialisation. x and y are exported (global), z is a's own.
std::string interaction_path_model(const std::string& z_goal, const std::string& y_goal) {
    // Both goals are spliced in as raw text inside one pair of parentheses, so a conjunction such
    // as "z == 1 && x == 0" needs none of its own. With z == 1 and y == 0 the path runs through: z
    // goes from 0 to 1 on a's first step, b still reads y as 0, and a's second guard then reads z
    // as 1.
    return "package Path\n"
           "  port type Value_t(int v)\n"
           "  atom type A()\n"
           "    data int x\n"
           "    data int z\n"
           "    export port Value_t p(x)\n"
           "    place s0, s1, s2\n"
           "    initial to s0 do { x = 0; z = 0; }\n"
           "    on p from s0 to s1 do { z = z + 1; }\n"
           "    on p from s1 to s2 provided (" +
           z_goal +
           ")\n"
           "  end\n"
           "  atom type B()\n"
           "    data int y\n"
           "    export port Value_t q(y)\n"
           "    place t0, t1\n"
           "    initial to t0 do { y = 0; }\n"
           "    on q from t0 to t1 provided (" +
           y_goal +
           ") do { y = 5; }\n"
           "  end\n"
           "  connector type Solo_t(Value_t p)\n"
           "    define p\n"
           "  end\n"
           "  compound type Top()\n"
           "    component A a()\n"
           "    component B b()\n"
           "    connector Solo_t pa(a.p)\n"
           "    connector Solo_t qb(b.q)\n"
           "  end\n"
           "end\n"
           "BIPTARGET (a.s2)\n";
}

// The tests call load, then make_builder, then build_path, and last cex_of on the node they want
// explained. Nodes are placed by hand with their edges and locations, so a path can exist in the
// tree even when its guards contradict each other; finding that out is left to the path formula.
class InteractionCExTest : public InteractionEngineTest {
protected:
    // Init -> (s0, t0) -pa-> (s1, t0) -qb-> (s1, t1) -pa-> (s2, t1); the error node.
    ART::ARTNode* build_path() { return build_path_from(*root_at({{"a", "Init"}, {"b", "Init"}})); }
    // The root must stand at Init for both components, as the first step takes an edge out of Init
    // for each. A root from an earlier build can be passed again to grow the same path a second
    // time. Each call puts a new label into internal, so compare labels only with the value set by
    // the latest call.
    ART::ARTNode* build_path_from(ART::ARTNode& root) {
        internal = new BIPInteraction(ART::internal_interaction_name);
        // Initialisation moves both components in a single step, which makes the path four steps
        // and five nodes long. The index arithmetic in the tests rests on this: the root is node
        // 0, this one is node 1 and the error is node 4.
        ART::ARTNode* n1 = step(root, internal, {edge("a", "Init", "s0"), edge("b", "Init", "t0")},
                                {{"a", "s0"}, {"b", "t0"}});
        ART::ARTNode* n2 =
            step(*n1, interaction("pa"), {edge("a", "s0", "s1")}, {{"a", "s1"}, {"b", "t0"}});
        // b moves between a's two steps, so z has to be carried over a step that does not touch it
        // before the last guard reads it.
        ART::ARTNode* n3 =
            step(*n2, interaction("qb"), {edge("b", "t0", "t1")}, {{"a", "s1"}, {"b", "t1"}});
        return step(*n3, interaction("pa"), {edge("a", "s1", "s2")}, {{"a", "s2"}, {"b", "t1"}});
    }

    // build_cex hands back a raw pointer that the caller must free; wrapping it here lets tests
    // use the result even as a temporary.
    std::unique_ptr<CEx> cex_of(ART::ARTNode& node) {
        return std::unique_ptr<CEx>(cex_builder->build_cex(node));
    }

    // Dereferences builder, so a model has to be loaded first. A new builder also starts its
    // statistics at zero, which the checks for exactly one solver call depend on.
    void make_builder() { cex_builder = std::make_unique<CExBuilder>(*builder, 3); }

    // Label of the path's first step; null until build_path_from or a test sets it.
    BIPInteraction* internal = nullptr;
};

// Each row is a pair of guards with the verdict expected for the same four steps. For "z == 2" the
// formula has z = 0, then z = 1, then needs 2, so it has no solution. For "z == 1 && x == 1" the
// conflict is x, which is set to 0 at the start and not written again.
TEST_F(InteractionCExTest, PathFormulaDecidesEveryFixture) {
    struct Case {
        std::string z_goal, y_goal;
        std::int32_t status;
    };
    // The second and third are spurious only through frame equalities over steps that do not
    // update the variable: y across a's first step, z across b's step (the last step reads z
    // and updates nothing).
    const Case cases[] = {
        {"z == 1", "y == 0", CEx::CONCRETE},
        {"z == 1", "y == 1", CEx::SPURIOUS},
        {"z == 2", "y == 0", CEx::SPURIOUS},
        {"z == 0", "y == 0", CEx::SPURIOUS},
        {"z == 1 && x == 0", "y == 0", CEx::CONCRETE},
        {"z == 1 && x == 1", "y == 0", CEx::SPURIOUS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z_goal + ", " + c.y_goal);
        // The tree and the counterexample builder of the previous row go before load brings in the
        // next model, so nothing built for the old model is used with the new one.
        tree.reset();
        cex_builder.reset();
        load(interaction_path_model(c.z_goal, c.y_goal));
        make_builder();
        ART::ARTNode* error = build_path();
        std::unique_ptr<CEx> cex = cex_of(*error);
        EXPECT_EQ(cex->status(), c.status);
        EXPECT_FALSE(cex->undecided());
        ASSERT_EQ(cex->length(), 4u);
        EXPECT_EQ(cex->start, tree->root());
        EXPECT_EQ(cex->end, error);
        EXPECT_EQ(cex->path_expressions().size(), 4u);
        // One interpolation id per step, in path order. The refiner needs these together with an
        // interpolating constraint, hence the cast below, which yields null both for a missing
        // constraint and for one of another kind.
        ASSERT_EQ(cex->itp_ids().size(), 4u);
        EXPECT_NE(dynamic_cast<brannoc::ItpConstraint*>(cex->constraint()), nullptr);
        // The whole path is decided by one solver call, not one call per step or per suffix.
        EXPECT_EQ(cex_builder->stat().solving, 1u);
        // A spurious path has its pivot at the root here, while a concrete one has none, shown as
        // a null node and index -1. Code that uses the index must therefore look at the status or
        // the sign first.
        if (c.status == CEx::SPURIOUS) {
            EXPECT_EQ(cex->pivot(), tree->root());
            EXPECT_EQ(cex->pivot_index(), 0);
        } else {
            EXPECT_EQ(cex->pivot(), nullptr);
            EXPECT_EQ(cex->pivot_index(), -1);
        }
    }
}

TEST_F(InteractionCExTest, PathStepsAndDomains) {
    load(interaction_path_model("z == 1", "y == 0"));
    make_builder();
    ART::ARTNode* error = build_path();
    // create_cex_path gathers nodes, labels and edges without asking the solver, so the status
    // stays UNCHECKED. build_cex is the call that also decides the path.
    std::unique_ptr<CEx> cex(cex_builder->create_cex_path(*error));
    EXPECT_EQ(cex->status(), CEx::UNCHECKED);
    ASSERT_EQ(cex->length(), 4u);
    EXPECT_EQ(cex->label(0), internal);
    EXPECT_EQ(cex->label(1), interaction("pa"));
    EXPECT_EQ(cex->label(2), interaction("qb"));
    EXPECT_EQ(cex->label(3), interaction("pa"));
    // Step numbers from 1; the first step took both initialisation edges.
    ASSERT_EQ(cex->transitions.size(), 4u);
    // Labels count from 0 but step edges from 1: step_edges(1) belongs to label(0) and
    // step_edges(4) to label(3). Mixing the two shifts the edges by one step.
    EXPECT_EQ(cex->step_edges(1).size(), 2u);
    EXPECT_EQ(cex->step_edges(2), (ARTPath::edges_t{edge("a", "s0", "s1")}));
    EXPECT_EQ(cex->step_edges(4), (ARTPath::edges_t{edge("a", "s1", "s2")}));

    std::deque<PathUtil::symbols_t*> domains;
    // Appends one set per step, and the sets belong to the caller; the loop below notes each size
    // before it deletes the set.
    PathUtil(*builder).collect_transition_domains(*cex, domains);
    ASSERT_EQ(domains.size(), 4u);
    std::vector<std::size_t> sizes;
    for (PathUtil::symbols_t* d : domains) {
        sizes.push_back(d->size());
        delete d;
    }
    // Every variable, then z alone, then y alone; the guard's step lists the z it reads.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 1, 1, 1}));
}

// With the error at the root there is no step and so no formula: the solver is not called and the
// constraint stays null. The undecided flag stays false, which tells this case apart from a path
// the solver was asked about and left open.
TEST_F(InteractionCExTest, ErrorAtTheRootIsAnUncheckedEmptyPath) {
    load(interaction_path_model("z == 1", "y == 0"));
    make_builder();
    ART::ARTNode* root = root_at({{"a", "Init"}, {"b", "Init"}});
    std::unique_ptr<CEx> cex = cex_of(*root);
    EXPECT_EQ(cex->length(), 0u);
    EXPECT_EQ(cex->status(), CEx::UNCHECKED);
    EXPECT_FALSE(cex->undecided());
    EXPECT_EQ(cex->constraint(), nullptr);
    EXPECT_EQ(cex_builder->stat().solving, 0u);
}

// Values that do not fit leave the path as it was, without an error, so a caller notices a
// rejected index only by reading it back. Four steps give node indices 0 to 4, and a list with one
// entry per step must have four entries.
TEST_F(InteractionCExTest, SettersIgnoreWhatDoesNotFitThePath) {
    load(interaction_path_model("z == 2", "y == 0"));
    make_builder();
    ART::ARTNode* error = build_path();
    std::unique_ptr<CEx> cex = cex_of(*error);
    ASSERT_EQ(cex->status(), CEx::SPURIOUS);
    EXPECT_EQ(cex->pivot_begin(), cex->labels.begin());
    // 5 is one past the error node's index 4, so the pivot stays at 0.
    cex->set_pivot(5);
    EXPECT_EQ(cex->pivot_index(), 0);
    cex->set_pivot(2);
    EXPECT_EQ(cex->pivot_index(), 2);
    // Index 2 counted from the root is the same node as two parents up from the error, since 4 - 2
    // = 2.
    EXPECT_EQ(cex->pivot(), error->parent()->parent());
    EXPECT_EQ(cex->pivot_begin(), cex->labels.begin() + 2);
    // Until a backtrack point is set, its iterator is the end of the labels, so a loop starting
    // there does nothing.
    EXPECT_EQ(cex->bt_point_begin(), cex->labels.end());
    // 4 equals the number of steps and is still accepted, because a backtrack point names a node,
    // and there is one node more than there are steps.
    cex->set_bt_point(4);
    EXPECT_EQ(cex->bt_point(), error);
    cex->add_refined_node(9);
    EXPECT_TRUE(cex->refined_nodes().empty());
    cex->add_refined_node(1);
    ASSERT_EQ(cex->refined_nodes().size(), 1u);

    const std::vector<std::int32_t> ids = cex->itp_ids();
    // Two ids for four steps are refused as a whole; the old ids stay rather than being partly
    // overwritten.
    cex->set_itp_ids({1, 2});
    EXPECT_EQ(cex->itp_ids(), ids);
    std::unique_ptr<brannoc::Expression> t(eb().expression_true(*api));
    cex->set_path_expressions({t.get()});
    EXPECT_EQ(cex->path_expressions().size(), 4u);
    // A list of the right length is taken even with a null entry, which is kept as null. The
    // others are stored as copies, as the pointer check below shows, so the caller still frees its
    // own expression, and may pass it several times.
    cex->set_path_expressions({t.get(), nullptr, t.get(), t.get()});
    ASSERT_EQ(cex->path_expressions().size(), 4u);
    EXPECT_EQ(cex->path_expressions()[1], nullptr);
    EXPECT_NE(cex->path_expressions()[0], t.get());
}

TEST_F(InteractionCExTest, PrintsLocationsAndInteractions) {
    load(interaction_path_model("z == 1", "y == 0"));
    make_builder();
    ART::ARTNode* root = root_at({{"a", "Init"}, {"b", "Init"}});
    internal = new BIPInteraction(ART::internal_interaction_name);
    ART::ARTNode* n1 = step(*root, internal, {edge("a", "Init", "s0"), edge("b", "Init", "t0")},
                            {{"a", "s0"}, {"b", "t0"}});
    ART::ARTNode* n2 =
        step(*n1, interaction("pa"), {edge("a", "s0", "s1")}, {{"a", "s1"}, {"b", "t0"}});
    // A path may end at any node, not just at an error: ending at n2 gives two steps and three
    // locations. Locations are numbered from 1, and an interaction is printed between two of them,
    // with none after the last.
    std::unique_ptr<CEx> cex(cex_builder->create_cex_path(*n2));
    std::ostringstream out;
    out << *cex;
    EXPECT_EQ(out.str(), "Control location 1 : \n"
                         "< [atom: a; loc: Init],  [atom: b; loc: Init]>\n"
                         "\n"
                         "Interaction: BIP_Internal_Interaction\n"
                         "\n"
                         "Control location 2 : \n"
                         "< [atom: a; loc: s0],  [atom: b; loc: t0]>\n"
                         "\n"
                         "Interaction: pa\n"
                         "\n"
                         "Control location 3 : \n"
                         "< [atom: a; loc: s1],  [atom: b; loc: t0]>\n"
                         "\n");
}

TEST_F(InteractionCExTest, AnUndecidedPathFormulaIsNeitherConcreteNorSpurious) {
    // The solver has no non-linear arithmetic: it leaves z * z == 2 open.
    load(interaction_path_model("z * z == 2", "y == 0"));
    make_builder();
    ART::ARTNode* error = build_path();
    // The counter is shared beyond this test, so only its growth is compared; an absolute value
    // would depend on which tests ran earlier.
    const std::uint64_t before = undecided_answers();
    std::unique_ptr<CEx> cex = cex_of(*error);
    EXPECT_EQ(cex->status(), CEx::UNCHECKED);
    // UNCHECKED alone does not say whether the solver was asked. Here the flag is true and one
    // call was counted, against false and zero for the empty path.
    EXPECT_TRUE(cex->undecided());
    EXPECT_EQ(undecided_answers(), before + 1);
    EXPECT_EQ(cex_builder->stat().solving, 1u);
}

// The average is total time over calls, here 2 / 4 = 0.5. With no calls it prints 0s, so zero
// calls must not lead to a division.
TEST_F(InteractionCExTest, StatisticsText) {
    CExBuilderStat stat;
    std::ostringstream empty;
    stat.print(empty);
    EXPECT_EQ(empty.str(), "Counter-example builder : \n"
                           "  Number of constraint solving : 0\n"
                           "  Total time for constraint solving : 0s\n"
                           "  Average time for constraint solving : 0s\n");
    stat.solving = 4;
    stat.solving_time = 2;
    std::ostringstream some;
    stat.print(some);
    EXPECT_NE(some.str().find("  Average time for constraint solving : 0.5s\n"), std::string::npos);
}

// Refinement of the spurious path of the fixture.
class InteractionRefinerTest : public InteractionCExTest {
protected:
    // Builds everything a refinement needs, in order of dependence: model, counterexample builder,
    // path, precision, refiner. In these tests mode 1 places predicates at component locations and
    // mode 0 puts them in the global set. The default y_goal holds on the path, so a conflict
    // comes from z_goal unless a test says otherwise.
    void prepare(const std::string& z_goal, std::int32_t mode,
                 const std::string& y_goal = "y == 0") {
        load(interaction_path_model(z_goal, y_goal));
        make_builder();
        error = build_path();
        precision = std::make_unique<ConcPredAbsPrecision>();
        // Both components get a precision of their own up front, since local looks it up by
        // component name and uses it at once.
        for (const char* component : {"a", "b"}) {
            auto* own = new PredAbsPrecision();
            own->set_predicate_use_kind(PredAbsPrecision::LOCAL_PREDICATES);
            precision->add_thread_precision(*Symbol::symbol(component), own);
        }
        refiner = std::make_unique<PredAbsRefiner>(*builder, 0, mode, 1);
    }

    // Predicates of the component at the place.
    std::vector<std::string> local(const std::string& component, const std::string& at) {
        // Returns the predicates as text, because the tests look for variable names in them.
        // Calling this before prepare would find no precision to read.
        std::vector<std::string> texts;
        PredAbsPrecision* p = precision->thread_precision(*Symbol::symbol(component));
        for (auto it = p->begin(*place(component, at)); it != p->end(*place(component, at)); ++it) {
            texts.push_back((*it)->expression()->to_string());
        }
        return texts;
    }
    std::size_t local_count(const std::string& component) {
        std::size_t n = 0;
        for (const char* at : {"s0", "s1", "s2", "t0", "t1"}) {
            // The two sides agree for a with an s place and for b with a t place, so s1 is counted
            // for a and skipped for b. This keeps a component from being asked about a place it
            // does not have. Init is not in the list and so not counted.
            if ((component == "a") == (at[0] == 's')) {
                n += local(component, at).size();
            }
        }
        return n;
    }

    // Takes the name as declared to the solver, not the one in the model: a's own z is "z$a", and
    // the exported x is "x_global_a". Usable once a path formula has been built, as the
    // declarations are looked up and not made here.
    std::unique_ptr<brannoc::Expression> variable_named(const std::string& name) {
        std::unique_ptr<brannoc::Declaration> d(api->declaration(name));
        EXPECT_NE(d, nullptr) << name;
        return std::unique_ptr<brannoc::Expression>(eb().expression_variable(*api, *d));
    }

    ART::ARTNode* error = nullptr;
    std::unique_ptr<ConcPredAbsPrecision> precision;
};

// Follows one refiner over the same path until it has nothing more to give. The order is local
// predicates, then the interpolants' atoms as global ones, then the guards' atoms, then failure.
TEST_F(InteractionRefinerTest, LocalPredicatesLandAtTheComponentsPlaces) {
    prepare("z == 2", 1);
    std::unique_ptr<CEx> cex = cex_of(*error);
    ASSERT_EQ(cex->status(), CEx::SPURIOUS);
    EXPECT_TRUE(refiner->refine(*cex, *precision));
    // z is a's own variable: every predicate is a's, none global or b's.
    EXPECT_TRUE(precision->global_predicates().empty());
    EXPECT_EQ(local_count("b"), 0u);
    EXPECT_GT(local_count("a"), 0u);
    for (const std::string& text : local("a", "s0")) {
        EXPECT_NE(text.find("z$a"), std::string::npos) << text;
    }
    // The first step's interpolant already holds a predicate: the backtrack point is the root.
    EXPECT_FALSE(local("a", "s0").empty());
    EXPECT_EQ(cex->bt_point(), tree->root());
    EXPECT_EQ(cex->bt_point_index(), 0);
    EXPECT_FALSE(cex->refined_nodes().empty());
    // The backtrack point lies one node before the first refined one: node 1 gained a predicate,
    // so its state has to be computed again from node 0.
    EXPECT_EQ(cex->refined_nodes().front(), cex->node_at(1));
    const auto& stat = dynamic_cast<const ItpRefinerStat&>(refiner->stat());
    // Four generations for four steps, since the pivot is at index 0 and no step is left out.
    EXPECT_EQ(stat.generations, 4u);

    // The same path again learns nothing new at a's places: the interpolants' atoms become
    // global predicates, rebuilt from the pivot; then the guards' atoms; then nothing is left
    // and the refinement fails.
    std::unique_ptr<CEx> again = cex_of(*error);
    const std::size_t local_before = local_count("a");
    // A search that can still restart its tree is told of the failure instead.
    refiner->set_global_last_resort(false);
    // With the last resort off, refine returns false and must leave the global set untouched; the
    // next call with it on starts from the same precision and succeeds.
    EXPECT_FALSE(refiner->refine(*again, *precision));
    EXPECT_TRUE(precision->global_predicates().empty());
    refiner->set_global_last_resort(true);
    EXPECT_TRUE(refiner->refine(*again, *precision));
    EXPECT_FALSE(precision->global_predicates().empty());
    EXPECT_EQ(local_count("a"), local_before);
    EXPECT_EQ(again->bt_point_index(), again->pivot_index());
    int rounds = 0;
    // The bound turns a refiner that keeps reporting progress into a failed test instead of an
    // endless loop. The temporary counterexample lives until the whole condition has been
    // evaluated, so the reference passed to refine stays valid during the call.
    while (rounds < 4 && refiner->refine(*cex_of(*error), *precision)) {
        ++rounds;
    }
    EXPECT_LT(rounds, 4);
}

// A step whose guard is false by itself has only the interpolants true and false: its guard's
// atoms become global predicates, so that the step's abstract post is computed (and empty).
TEST_F(InteractionRefinerTest, AGuardFalseByItselfLendsItsAtoms) {
    // b's guard asks for y to be 1 and 2 at once. The interpolant is true before b's step and
    // false after it; neither holds an atom, so there is nothing to place locally and both counts
    // stay at 0.
    prepare("z == 2", 1, "y == 1 && y == 2");
    std::unique_ptr<CEx> cex = cex_of(*error);
    ASSERT_EQ(cex->status(), CEx::SPURIOUS);
    EXPECT_TRUE(refiner->refine(*cex, *precision));
    EXPECT_EQ(local_count("a") + local_count("b"), 0u);
    // The guards of the path's steps: b's two atoms and a's last one.
    std::size_t over_y = 0;
    // Counts the global predicates that mention b's exported y, adding 1 for a match and 0
    // otherwise. y == 1 and y == 2 give 2; the atom from a's last guard is about z and is not
    // counted.
    for (const Predicate* predicate : precision->global_predicates()) {
        over_y += predicate->expression()->to_string().find("y_global_b") != std::string::npos;
    }
    EXPECT_EQ(over_y, 2u);
    EXPECT_EQ(cex->bt_point_index(), cex->pivot_index());
    // Nothing more to learn from the same path.
    EXPECT_FALSE(refiner->refine(*cex_of(*error), *precision));
}

// The same conflict over z that gave a local predicates in mode 1 leaves the component sets empty
// in mode 0.
TEST_F(InteractionRefinerTest, GlobalModePutsEveryPredicateInTheGlobalSet) {
    prepare("z == 2", 0);
    std::unique_ptr<CEx> cex = cex_of(*error);
    EXPECT_TRUE(refiner->refine(*cex, *precision));
    EXPECT_FALSE(precision->global_predicates().empty());
    EXPECT_EQ(local_count("a") + local_count("b"), 0u);
}

TEST_F(InteractionRefinerTest, PivotAtTheEndComputesNoInterpolant) {
    prepare("z == 2", 1);
    std::unique_ptr<CEx> cex = cex_of(*error);
    // Index 4 is the error node itself. No step follows it, so there is nothing to interpolate:
    // refine reports failure, counts no generation and sets no backtrack point.
    cex->set_pivot(static_cast<int>(cex->length()));
    EXPECT_FALSE(refiner->refine(*cex, *precision));
    EXPECT_EQ(dynamic_cast<const ItpRefinerStat&>(refiner->stat()).generations, 0u);
    EXPECT_EQ(cex->bt_point(), nullptr);
}

// A predicate is local only if it has no exported variable. z > 0 belongs to a, x > 0 is global,
// and z + x > 0 is global too, although both variables come from a. The component name is asked
// for only in the local case.
TEST_F(InteractionRefinerTest, ComponentOfAPredicate) {
    prepare("z == 2 && x == 0", 1);
    std::unique_ptr<CEx> cex = cex_of(*error);
    ASSERT_EQ(cex->status(), CEx::SPURIOUS);
    std::unique_ptr<brannoc::Expression> z = variable_named("z$a");
    std::unique_ptr<brannoc::Expression> x = variable_named("x_global_a");
    std::unique_ptr<brannoc::Expression> sum(eb().expression_plus(*api, *z, *x));
    std::unique_ptr<brannoc::Expression> zero(eb().expression_number(*api, "0"));
    struct Case {
        brannoc::Expression* left;
        bool global;
    };
    for (const Case& c : {Case{z.get(), false}, Case{x.get(), true}, Case{sum.get(), true}}) {
        Predicate p(eb().expression_gt(*api, *c.left, *zero), nullptr);
        SCOPED_TRACE(p.expression()->to_string());
        EXPECT_EQ(refiner->is_predicate_global(p), c.global);
        if (!c.global) {
            EXPECT_EQ(refiner->find_component_name(p), "a");
        }
    }
}

TEST_F(InteractionRefinerTest, SamePathIsTheSamePlacesEvenThroughNewNodes) {
    prepare("z == 2", 1);
    std::unique_ptr<CEx> cex = cex_of(*error);
    refiner->set_last_cex_path(*cex);
    EXPECT_TRUE(refiner->equals_last_cex_path(*cex));
    // The tree is cut and grown again: new nodes at the same places make the same path.
    const std::vector<ART::ARTNode*> old_nodes(cex->nodes.begin(), cex->nodes.end());
    // The counterexample points at the nodes about to be deleted, so it goes first.
    cex.reset();
    delete tree->root()->children().begin()->second;
    // Grows the path again below the kept root with new nodes and a new internal label, so the
    // comparison cannot rest on the addresses of either.
    ART::ARTNode* again = build_path_from(*tree->root());
    std::unique_ptr<CEx> fresh = cex_of(*again);
    EXPECT_TRUE(refiner->equals_last_cex_path(*fresh));
    // A prefix of it too; a path through other places is another path.
    std::unique_ptr<CEx> prefix(cex_builder->create_cex_path(*again->parent()));
    EXPECT_TRUE(refiner->equals_last_cex_path(*prefix));
    // The comparison is not symmetric. A shorter path matches a longer remembered one, but with
    // three steps remembered, the four-step path counts as different.
    refiner->set_last_cex_path(*prefix);
    EXPECT_FALSE(refiner->equals_last_cex_path(*fresh));
}

TEST_F(InteractionRefinerTest, StatisticsText) {
    ItpRefinerStat stat;
    std::ostringstream out;
    stat.print(out);
    EXPECT_EQ(out.str(), "Interpolant-based refiner : \n"
                         "  Number of interpolant generations : 0\n"
                         "  Total time for interpolant generations : 0s\n"
                         "  Average time for interpolant generations : 0s\n");
}

// Tree repairs and coverage on the fixture's hand-built tree, with the engine of a run.
class InteractionRepairTest : public InteractionCExTest {
protected:
    // Loads the path model with b's guard, prepares a run, builds the path and gives the tree a
    // work list; the error node.
    ART::ARTNode* start_repair(const std::string& y_goal) {
        // The model must be loaded before prepare_run, which sets up the engine and analysis and
        // also the counterexample builder and refiner these tests use, so make_builder is not
        // called. The work list is attached last, when the path already stands, and starts empty.
        load(interaction_path_model("z == 2", y_goal));
        prepare_run();
        ART::ARTNode* error = build_path();
        work_list = new ConcLazyCEGAR::work_list_t();
        tree->register_work_list(work_list);
        return error;
    }

    ConcLazyCEGAR::work_list_t* work_list = nullptr; // owned by the tree
};

TEST_F(InteractionRepairTest, KeepSubtreeRequeuesTheRestatedErrorLeaf) {
    ART::ARTNode* error = start_repair("y == 0");
    std::unique_ptr<CEx> cex(cex_builder->build_cex(*error));
    ASSERT_EQ(cex->status(), CEx::SPURIOUS);
    // Nothing learnt: every state on the path stays, the error leaf included.
    cex->set_bt_point(1);
    // Marked as covered beforehand, so that the unmarked state checked below can only come from
    // the repair.
    error->mark_stamped(ART::ARTNode::COVERED);
    engine->refine_keep_subtree(*tree, *analysis, *cex, *work_list);
    EXPECT_EQ(std::count(work_list->begin(), work_list->end(), error), 1);
    EXPECT_EQ(error->mark(), ART::ARTNode::UNMARKED);
    // The backtrack point is node 1, so nodes 2, 3 and 4 are computed again: three transfers. The
    // tree keeps its five nodes, since the repair replaces states and not nodes.
    EXPECT_EQ(engine->lazy_abs_stat().transfer_count, 3u);
    EXPECT_EQ(tree->size(), 5u);
}

// Not the path alone: a node off the path below the backtrack point's successor is re-stated
// too, and checked again when it was covered.
TEST_F(InteractionRepairTest, KeepSubtreeRestatesTheNodesOffThePath) {
    ART::ARTNode* error = start_repair("y == 0");
    std::unique_ptr<CEx> cex(cex_builder->build_cex(*error));
    ASSERT_EQ(cex->status(), CEx::SPURIOUS);
    // Hangs off node 2, the backtrack point's successor, beside b's step. It adds a fourth
    // transfer to the three on the path.
    ART::ARTNode* sibling = step(*cex->node_at(2), interaction("pa"), {edge("a", "s1", "s2")},
                                 {{"a", "s2"}, {"b", "t0"}});
    sibling->mark_stamped(ART::ARTNode::COVERED);
    // Kept just to compare addresses afterwards; the old state must not be read once the repair
    // has replaced it.
    const ConcAbstractState* before = sibling->state();
    cex->set_bt_point(1);
    engine->refine_keep_subtree(*tree, *analysis, *cex, *work_list);
    EXPECT_EQ(engine->lazy_abs_stat().transfer_count, 4u);
    EXPECT_NE(sibling->state(), before);
    EXPECT_EQ(sibling->mark(), ART::ARTNode::UNMARKED);
    EXPECT_EQ(std::count(work_list->begin(), work_list->end(), sibling), 1);
    EXPECT_EQ(std::count(work_list->begin(), work_list->end(), error), 1);
    EXPECT_EQ(tree->size(), 6u);
}

TEST_F(InteractionRepairTest, RemoveAndRestartReopenTheTree) {
    ART::ARTNode* error = start_repair("y == 0");
    // Queued before the repair, so the test also shows that a removed node leaves the work list.
    // An entry left behind would point to a deleted node.
    work_list->push_back(error);
    std::unique_ptr<CEx> cex(cex_builder->build_cex(*error));
    cex->set_bt_point(1);
    ART::ARTNode* reopened = cex->node_at(2);
    engine->refine_remove_subtree(*tree, *analysis, *cex, *work_list);
    // The backtrack point's successor stays (its state is not bottom), its subtree goes.
    EXPECT_EQ(tree->size(), 3u);
    // Nodes 3 and 4 go: five nodes less two leaves three, the root, node 1 and the reopened node
    // 2.
    EXPECT_EQ(tree->removed(), 2u);
    EXPECT_EQ(*work_list, (ConcLazyCEGAR::work_list_t{reopened}));
    EXPECT_EQ(reopened->mark(), ART::ARTNode::UNMARKED);
    EXPECT_TRUE(reopened->children().empty());

    // After a restart the root alone is left and queued; the reopened node is gone from both the
    // tree and the list.
    engine->refine_restart_tree(*tree, *work_list);
    EXPECT_EQ(tree->size(), 1u);
    EXPECT_EQ(*work_list, (ConcLazyCEGAR::work_list_t{tree->root()}));
}

// A successor that a repair finds empty leaves its parent without a member of the reduced set
// the expansion counted on: a parent expanded with a reduced set is expanded anew, by either
// path-based repair; a parent expanded fully keeps its other children.
TEST_F(InteractionRepairTest, AnEmptySuccessorReopensAReducedParent) {
    // The four rows combine both repairs with both kinds of expansion. The empty successor goes in
    // each of them; whether the parent was expanded with a reduced set decides what happens to the
    // parent and its other child.
    struct Case {
        bool keep_subtree;
        bool reduced;
    };
    for (const Case c :
         {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(std::string(c.keep_subtree ? "keep" : "remove") +
                     (c.reduced ? ", reduced" : ", full"));
        // b's guard is false: once the refinement made its atoms global, b's step is empty.
        ART::ARTNode* error = start_repair("y == 1 && y == 2");
        std::unique_ptr<CEx> cex(cex_builder->build_cex(*error));
        ASSERT_EQ(cex->status(), CEx::SPURIOUS);
        ASSERT_TRUE(refiner->refine(*cex, *analysis->precision()));
        ART::ARTNode* parent = cex->node_at(2); // b's step leaves it
        ART::ARTNode* sibling =
            step(*parent, interaction("pa"), {edge("a", "s1", "s2")}, {{"a", "s2"}, {"b", "t0"}});
        // Marked as expanded so that reopening shows up as a change of mark.
        parent->mark_stamped(ART::ARTNode::EXPANDED);
        parent->set_fully_expanded(!c.reduced);
        if (c.keep_subtree) {
            // The two repairs reach b's step from different points. Keeping the subtree from node
            // 1 computes node 2 and then finds node 3 empty on the way down; removing from node 2
            // makes node 3 the successor that is computed directly.
            cex->set_bt_point(1);
            engine->refine_keep_subtree(*tree, *analysis, *cex, *work_list);
        } else {
            cex->set_bt_point(2);
            engine->refine_remove_subtree(*tree, *analysis, *cex, *work_list);
        }
        EXPECT_EQ(parent->child(ART::ChildKey{interaction("qb"), 0}), nullptr);
        // A reduced parent is queued once, unmarked and stripped of its children, the sibling
        // included, so that its expansion starts afresh. The sibling pointer is therefore used
        // only in the full case, where it is the one child left.
        EXPECT_EQ(std::count(work_list->begin(), work_list->end(), parent), c.reduced ? 1 : 0);
        EXPECT_EQ(parent->mark(), c.reduced ? ART::ARTNode::UNMARKED : ART::ARTNode::EXPANDED);
        EXPECT_EQ(parent->children().size(), c.reduced ? 0u : 1u);
        if (!c.reduced) {
            EXPECT_EQ(parent->children().begin()->second, sibling);
        }
    }
}

// A node expanded while "pa" slept never took it: while sleep sets filter, it covers a node that
// would take "pa" only after taking "pa" itself.
TEST_F(InteractionRepairTest, SleepSetsWakeUpTheCoveringNode) {
    // Both nodes stand at a.s1 and b.t1, reached through different interactions, so location does
    // not keep one from covering the other and the sleep sets decide. The steps carry no edges, as
    // nothing here builds a path formula.
    load(interaction_path_model("z == 2", "y == 0"));
    ART::ARTNode* root = root_at({{"a", "s0"}, {"b", "t0"}});
    ART::ARTNode* covering = step(*root, interaction("qb"), {}, {{"a", "s1"}, {"b", "t1"}});
    ART::ARTNode* other = step(*root, interaction("pa"), {}, {{"a", "s1"}, {"b", "t1"}});
    covering->sleep_set().insert(interaction("pa"));
    // Must follow the insert, as it records what slept when the node was expanded; the check for
    // covering looks at this record.
    covering->record_expansion_sleep_set();
    covering->mark_stamped(ART::ARTNode::EXPANDED);
    ConcLazyCEGAR::work_list_t work_list;

    RunSettings plain;
    prepare_run(plain);
    EXPECT_TRUE(engine->is_covered(*other, *analysis, *tree, work_list));
    RunSettings sleeping;
    sleeping.sleep_sets = true;
    prepare_run(sleeping);
    // Now "pa" sleeps in both nodes. The covered node would not take it either, so nothing is
    // missing and covering adds no child and no work.
    other->sleep_set().insert(interaction("pa"));
    EXPECT_TRUE(engine->is_covered(*other, *analysis, *tree, work_list));
    EXPECT_TRUE(covering->children().empty());
    EXPECT_TRUE(work_list.empty());

    // With nothing asleep, the covered node would take "pa". The covering node takes it first,
    // which adds one child to the tree and to the work list and empties its record, and the cover
    // then holds.
    other->sleep_set().clear();
    EXPECT_TRUE(engine->is_covered(*other, *analysis, *tree, work_list));
    ART::ARTNode* woken = covering->child(interaction("pa"));
    ASSERT_NE(woken, nullptr);
    EXPECT_EQ(work_list, (ConcLazyCEGAR::work_list_t{woken}));
    EXPECT_TRUE(covering->expansion_sleep_set().empty());
    EXPECT_TRUE(covering->sleep_set_allows_cover(*other));
    // Only expanded nodes cover.
    covering->unmark();
    EXPECT_FALSE(engine->is_covered(*other, *analysis, *tree, work_list));
}

TEST_F(InteractionRepairTest, NewNodesEnterTheWorkListByPriority) {
    load(interaction_path_model("z == 2", "y == 0"));
    ART::ARTNode* root = root_at({{"a", "s0"}, {"b", "t0"}});
    // Labels made by hand instead of taken from the model, so that their ids follow the order of
    // creation, i1 to i4, while the nodes are added in another order.
    std::vector<std::unique_ptr<BIPInteraction>> labels;
    for (const char* name : {"i1", "i2", "i3", "i4"}) {
        labels.push_back(std::make_unique<BIPInteraction>(name));
    }
    // Made out of id order; the last reaches the target.
    ART::ARTNode* second = step(*root, labels[1].get(), {}, {{"a", "s1"}, {"b", "t0"}});
    ART::ARTNode* third = step(*root, labels[2].get(), {}, {{"a", "s0"}, {"b", "t1"}});
    ART::ARTNode* first = step(*root, labels[0].get(), {}, {{"a", "s1"}, {"b", "t1"}});
    // a.s2 is the model's target, which makes this an error node; its label has the highest id, so
    // its place at the head cannot come from the id order.
    ART::ARTNode* target = step(*root, labels[3].get(), {}, {{"a", "s2"}, {"b", "t1"}});
    // Created without a parent and not reached from the root, so the test deletes it itself at the
    // end.
    ART::ARTNode* waiting = tree->create_node(state_at({{"a", "s0"}, {"b", "t0"}}));

    struct Case {
        std::int32_t strategy;
        ConcLazyCEGAR::work_list_t order;
        ART::ARTNode* chosen;
    };
    // DFS takes from the back: the error node first, then the lowest interaction id. BFS takes
    // from the front, behind the node already waiting.
    const Case cases[] = {
        {1, {waiting, third, second, first, target}, target},
        {0, {waiting, target, first, second, third}, waiting},
    };
    for (const Case& c : cases) {
        RunSettings settings;
        settings.strategy = c.strategy;
        prepare_run(settings);
        ConcLazyCEGAR::work_list_t list{waiting};
        // Adding a node's children and adding a given list of nodes must order them alike, even
        // though the list below is passed in mixed order. Depth-first search pushes the highest id
        // first and the target last, so that taking from the back yields target, i1, i2, i3.
        engine->add_children_to_work_list(*root, list, *analysis);
        EXPECT_EQ(list, c.order) << c.strategy;
        ConcLazyCEGAR::work_list_t by_vector{waiting};
        engine->add_nodes_to_work_list({second, target, third, first}, by_vector, *analysis);
        EXPECT_EQ(by_vector, c.order) << c.strategy;
        EXPECT_EQ(engine->choose_node(list), c.chosen);
        // choose_node also removes the node it returns: five entries become four. On an empty list
        // it returns null.
        EXPECT_EQ(list.size(), 4u);
    }
    ConcLazyCEGAR::work_list_t empty;
    EXPECT_EQ(engine->choose_node(empty), nullptr);
    delete waiting;
    // The labels go before the tree's nodes.
    tree.reset();
}

// Completeness is printed as yes only if the flag is set and the status is not unknown, out of
// time or out of memory, so those three say no even with the flag true. A status without a text,
// such as 7, leaves the text empty.
TEST(InteractionEngineTexts, ResultAndStatistics) {
    struct Case {
        std::int32_t status;
        bool complete;
        std::string text;
    };
    const Case cases[] = {
        {ConcCEGARResult::NOT_SAFE, true, "Status : Not safe.\nSearch completeness : yes\n"},
        {ConcCEGARResult::SAFE, true, "Status : Safe.\nSearch completeness : yes\n"},
        {ConcCEGARResult::UNKNOWN, true, "Status : Unknown.\nSearch completeness : no\n"},
        {ConcCEGARResult::OUT_OF_TIME, true, "Status : Out of time.\nSearch completeness : no\n"},
        {ConcCEGARResult::OUT_OF_MEMORY, true,
         "Status : Out of memory.\nSearch completeness : no\n"},
        {ConcCEGARResult::SAFE, false, "Status : Safe.\nSearch completeness : no\n"},
        {7, true, "Status : \nSearch completeness : yes\n"},
    };
    for (const Case& c : cases) {
        // Without a tree the size lines are left out; the result with a tree further down prints
        // them between status and completeness.
        ConcCEGARResult result(nullptr, c.status, nullptr, c.complete);
        std::ostringstream out;
        out << result;
        EXPECT_EQ(out.str(), c.text);
    }

    ART art;
    art.set_root(art.create_node(new ConcAbstractState()));
    ConcCEGARResult with_tree(&art, ConcCEGARResult::SAFE, nullptr, true);
    std::ostringstream out;
    with_tree.print(out);
    EXPECT_EQ(out.str(), "Status : Safe.\n"
                         "ART size : 1\n"
                         "Total number of nodes being created: 1\n"
                         "Total number of nodes being remvoed: 0\n"
                         "Search completeness : yes\n");

    ConcLazyAbsStat stat;
    // Chosen so that the derived figures are easy to check: 1s over 4 transfers is 0.25s, and 2
    // reductions in 8 attempts are 25%. The sections left at zero must print zero averages.
    stat.attempts = 8;
    stat.reductions = 2;
    stat.transfer_count = 4;
    stat.transfer_time = 1;
    std::ostringstream stat_text;
    stat_text << stat;
    EXPECT_EQ(stat_text.str(), "Lazy Abstraction with (or without) POR : \n"
                               "  Transfer : \n"
                               "    Number of transfers : 4\n"
                               "    Total time for transfers : 1s\n"
                               "    Average time for transfer : 0.25s\n"
                               "  Counter-example (cex) building : \n"
                               "    Number of cex building : 0\n"
                               "    Total time for cex building : 0s\n"
                               "    Average time for cex building : 0s\n"
                               "  Refinments : \n"
                               "    Number of refinements : 0\n"
                               "    Total time for refinements : 0s\n"
                               "    Average time for refinements : 0s\n"
                               "  Interaction Computation: \n"
                               "    Number of interaction computations: 0\n"
                               "    Total time for computation: 0s\n"
                               "    Average time for computation: 0s\n"
                               "  PO-reduction : \n"
                               "    Number of reduction attempts : 8\n"
                               "    Number of successful reductions : 2\n"
                               "    Average percentage of reductions : 25%\n");
    // After the reset there are no attempts, and the percentage has to come out as 0 rather than
    // from a division by zero.
    stat.reset();
    std::ostringstream zero;
    zero << stat;
    EXPECT_NE(zero.str().find("    Average percentage of reductions : 0%\n"), std::string::npos);
}

} // namespace
} // namespace tarnwick::testing
