/*
 * Checks how a path through the tree is turned into formulas, decided by the solver and kept as a
 * counterexample object. Each test loads a model, grows a path from a list of steps and builds the
 * counterexample, either through its own builder or through the fixture's cex_of. The tests then
 * compare the status, the formula of each step, the pivot and backtrack positions, the solver
 * statistics and the printed path. The model has to be loaded before a path is grown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "expression_api/constraint.h"
#include "src/analysis/undecided_answers.h"
#include "src/bip_conc_analysis/cex_with_kernel.h"
#include "tests/src/bip_conc_analysis/kernel_cex_fixture.h"

namespace tarnwick::testing {
namespace {

class CexBuilderTest : public KernelCexTest {
protected:
    // The caller of all_variables owns both the set and its elements, so the loop frees each
    // variable and must not stop at the first match. The name is matched as a substring, so a
    // decorated variable name counts too.
    bool mentions(const brannoc::Expression& e, const std::string& name) {
        std::unique_ptr<std::set<brannoc::Expression*>> variables(b.all_variables(*api, e));
        bool found = false;
        for (brannoc::Expression* variable : *variables) {
            found = found || variable->to_string().find(name) != std::string::npos;
            delete variable;
        }
        return found;
    }
};

// The solver's verdict on small paths; the spurious ones need the guard of a later step or the
// value kept across a step of the other component.
TEST_F(CexBuilderTest, PathFormulasDecideFeasibility) {
    load(once_model());
    struct Case {
        std::vector<Step> steps;
        CExWithKernel::Status status;
    };
    // One c1 step is feasible and a second plain one is not. Putting a c2 step between them keeps
    // the path spurious, because c1's value must survive the other component's step.
    const std::vector<Case> cases = {
        {{{"c1"}}, CExWithKernel::CONCRETE},
        {{{"c1"}, {"c1"}}, CExWithKernel::SPURIOUS},
        {{{"c1"}, {"c1", true}}, CExWithKernel::CONCRETE},
        {{{"c1"}, {"c2"}, {"c1"}}, CExWithKernel::SPURIOUS},
        {{{"c1"}, {"c2"}, {"c2"}, {"c1", true}}, CExWithKernel::CONCRETE},
        {{{"start"}, {"k"}, {"start"}, {"c1"}}, CExWithKernel::CONCRETE},
        {{{"start"}, {"k"}, {"c1"}, {"start"}, {"c1"}}, CExWithKernel::SPURIOUS},
        {{{"start"}, {"c2"}, {"start"}}, CExWithKernel::CONCRETE},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        // A new builder for each case starts its statistics at zero, so exactly one solver call is
        // expected below.
        CExWithKernelBuilder cex_builder(*builder, 3);
        std::unique_ptr<CExWithKernel> cex(cex_builder.build_cex(*grow(cases[i].steps)));
        ASSERT_NE(cex, nullptr);
        EXPECT_EQ(cex->status(), cases[i].status);
        EXPECT_EQ(cex->length(), static_cast<int>(cases[i].steps.size()));
        EXPECT_EQ(cex->start, art->root());
        EXPECT_EQ(cex->path_expressions().size(), cases[i].steps.size());
        EXPECT_EQ(cex->itp_ids().size(), cases[i].steps.size());
        // Collecting the ids in a set drops duplicates, so equal sizes mean that each step has its
        // own id.
        EXPECT_EQ(std::set<int>(cex->itp_ids().begin(), cex->itp_ids().end()).size(),
                  cases[i].steps.size());
        EXPECT_NE(cex->constraint(), nullptr);
        EXPECT_EQ(cex_builder.stat().solving, 1u);
        if (cases[i].status == CExWithKernel::SPURIOUS) {
            // A spurious path starts with its pivot at the root, index 0; a path without a pivot
            // reports null and -1.
            EXPECT_EQ(cex->pivot(), art->root());
            EXPECT_EQ(cex->pivot_index(), 0);
            EXPECT_TRUE(cex->pivot_begin() == cex->labels.begin());
        } else {
            EXPECT_EQ(cex->pivot(), nullptr);
            EXPECT_EQ(cex->pivot_index(), -1);
        }
    }
}

// A frame equality wherever a later step reads or writes what the step leaves alone, also
// when no earlier step wrote it: a value read twice must be the same value.
TEST_F(CexBuilderTest, FrameEqualitiesForWhatLaterStepsUse) {
    load(once_model());
    std::unique_ptr<CExWithKernel> middle = cex_of({{"c1"}, {"c2"}, {"c1"}});
    EXPECT_TRUE(mentions(*middle->path_expressions()[1], "y$c1"));
    std::unique_ptr<CExWithKernel> earlier_only = cex_of({{"c1"}, {"c2"}});
    // Nothing after the c2 step uses the variable, so no equality is added, even though the step
    // before it did.
    EXPECT_FALSE(mentions(*earlier_only->path_expressions()[1], "y$c1"));
    std::unique_ptr<CExWithKernel> later_only = cex_of({{"c2"}, {"c1"}});
    EXPECT_TRUE(mentions(*later_only->path_expressions()[0], "y$c1"));

    std::unique_ptr<CExWithKernel> kernel_steps = cex_of({{"start"}, {"c1"}, {"start"}});
    // A kernel step moves no data: the first keeps what the component step reads, the last
    // has nothing after it to keep.
    EXPECT_TRUE(mentions(*kernel_steps->path_expressions()[0], "y$c1"));
    EXPECT_TRUE(brannoc::Constraint::is_valid(*api, *kernel_steps->path_expressions()[2]));
    std::deque<PathUtilWithKernel::symbols_t*> domains;
    // Fills the deque with one set per step, and the sets belong to the caller, hence the loop
    // that deletes them.
    PathUtilWithKernel(*builder).collect_transition_domains(*kernel_steps, domains);
    ASSERT_EQ(domains.size(), 3u);
    EXPECT_TRUE(domains[0]->empty());
    EXPECT_TRUE(domains[1]->contains(Symbol::symbol("y$c1")));
    EXPECT_TRUE(domains[2]->empty());
    for (auto* domain : domains) {
        delete domain;
    }
}

TEST_F(CexBuilderTest, AnErrorAtTheRootIsAnUncheckedEmptyPath) {
    load(once_model());
    CExWithKernelBuilder cex_builder(*builder, 3);
    std::unique_ptr<CExWithKernel> cex(cex_builder.build_cex(*grow({})));
    EXPECT_EQ(cex->length(), 0);
    EXPECT_EQ(cex->status(), CExWithKernel::UNCHECKED);
    EXPECT_EQ(cex->constraint(), nullptr);
    // With no steps there is nothing to solve, so the builder leaves both the status and the
    // constraint unset. The average over zero calls must print as 0s instead of dividing by zero.
    EXPECT_EQ(cex_builder.stat().solving, 0u);
    std::ostringstream out;
    out << cex_builder.stat();
    EXPECT_EQ(out.str(), "Counter-example builder : \n"
                         "  Number of constraint solving : 0\n"
                         "  Total time for constraint solving : 0s\n"
                         "  Average time for constraint solving : 0s\n");
}

// An undecided path formula is neither a counterexample nor a spurious path, and it is counted.
TEST_F(CexBuilderTest, UndecidedPathFormulaIsNeitherConcreteNorSpurious) {
    load(once_model());
    // The counter is not reset by this test, so only the difference is compared.
    const std::uint64_t before = undecided_answers();
    make_checks_undecided();
    // The same steps are SPURIOUS when the solver answers, so the different status comes from the
    // missing answer alone. The switch has to be on before this call, because the path is solved
    // while it is built.
    std::unique_ptr<CExWithKernel> cex = cex_of({{"c1"}, {"c1"}});
    stop_undecided();
    EXPECT_EQ(cex->status(), CExWithKernel::UNDECIDED);
    EXPECT_EQ(cex->pivot(), nullptr);
    EXPECT_EQ(undecided_answers(), before + 1);
}

TEST_F(CexBuilderTest, SettersIgnoreWhatDoesNotFitThePath) {
    load(once_model());
    std::unique_ptr<CExWithKernel> cex = cex_of({{"c1"}, {"c2"}, {"c1"}});
    const std::vector<int> ids = cex->itp_ids();
    // The path has three steps, so lists of two ids and of one expression do not fit and the old
    // values stay.
    cex->set_itp_ids({1, 2});
    EXPECT_EQ(cex->itp_ids(), ids);
    const brannoc::Expression* first = cex->path_expressions()[0];
    cex->set_path_expressions({nullptr});
    EXPECT_EQ(cex->path_expressions()[0], first);

    // Three steps connect four nodes, so positions run from 0 to 3. Position 4 is refused and the
    // pivot stays at the root, where the spurious path put it.
    cex->set_pivot(4);
    EXPECT_EQ(cex->pivot_index(), 0);
    cex->set_pivot(2);
    EXPECT_EQ(cex->pivot_index(), 2);
    EXPECT_EQ(cex->pivot(), cex->end->parent());
    EXPECT_TRUE(cex->pivot_begin() == cex->labels.begin() + 2);
    // Position 3 is the last node. No label leaves it, so its label iterator is the end of the
    // list.
    cex->set_bt_point(3);
    EXPECT_EQ(cex->bt_point(), cex->end);
    EXPECT_TRUE(cex->bt_point_begin() == cex->labels.end());
    cex->add_refined_node(1);
    // Position 9 lies outside the path and adds nothing; position 1 is the node the first label
    // leads to from the root.
    cex->add_refined_node(9);
    ASSERT_EQ(cex->refined_nodes().size(), 1u);
    EXPECT_EQ(cex->refined_nodes()[0], art->root()->child(*cex->labels[0]));
}

TEST_F(CexBuilderTest, PrintedPath) {
    load(once_model());
    std::unique_ptr<CExWithKernel> cex = cex_of({{"start"}, {"c1"}});
    std::ostringstream out;
    out << *cex;
    // The first location in full, then what each step moved: nothing here.
    const std::string at_s = "< [atom: c1; loc: s],  [atom: c2; loc: s]>\n";
    // Two steps print three locations with a transition between each pair. The transition shows
    // the label's text, so the "start" step appears as k and the c1 step as p.
    EXPECT_EQ(out.str(), "Control location 1 : \n" + at_s + "\nTransition: k\n\n" +
                             "Control location 2 : \n<>\n\nTransition: p\n\n" +
                             "Control location 3 : \n<>\n\n");
}

} // namespace
} // namespace tarnwick::testing
