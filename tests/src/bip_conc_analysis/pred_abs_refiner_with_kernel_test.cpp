#include "src/bip_conc_analysis/pred_abs_refiner_with_kernel.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "expression_api/expression_builder.h"
#include "src/analysis/pred_abs_precision.h"
#include "src/analysis/predicate.h"
#include "src/bip_conc_analysis/conc_pred_abs_precision.h"
#include "src/utils/time_limit.h"
#include "src/utils/util.h"
#include "tests/src/bip_conc_analysis/kernel_cex_fixture.h"

namespace tarnwick::testing {
namespace {

class RefinerTest : public KernelCexTest {
protected:
    void TearDown() override {
        precision.reset();
        KernelCexTest::TearDown();
    }

    // A precision for both components.
    void fresh_precision() {
        precision = std::make_unique<ConcPredAbsPrecision>();
        for (const char* component : {"c1", "c2"}) {
            precision->add_thread_precision(*Symbol::symbol(component), new PredAbsPrecision());
        }
    }
    std::unique_ptr<PredAbsRefinerWithKernel> refiner(int mode) {
        return std::make_unique<PredAbsRefinerWithKernel>(*builder, 0, mode);
    }
    const CFANode& s_of(const std::string& component) const {
        return *node_named(model.cfa(component), "s");
    }
    // The predicates of the component at s, as texts.
    std::vector<std::string> local_texts(const std::string& component) const {
        std::vector<std::string> texts;
        const PredAbsPrecision* p = precision->thread_precision(*Symbol::symbol(component));
        for (auto it = p->begin(); it != p->end(); ++it) {
            for (const Predicate* predicate : *it->second) {
                texts.push_back(predicate->expression()->to_string());
            }
        }
        return texts;
    }
    std::vector<std::string> global_texts() const {
        std::vector<std::string> texts;
        for (const Predicate* predicate : precision->global_predicates()) {
            texts.push_back(predicate->expression()->to_string());
        }
        return texts;
    }
    static bool all_mention(const std::vector<std::string>& texts, const std::string& name) {
        for (const std::string& text : texts) {
            if (text.find(name) == std::string::npos) {
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<ConcPredAbsPrecision> precision;
};

// Predicates over a component's own variable go to that component at the step's node (or to
// the global predicates in mode 0); the backtrack point is the parent of the first node whose
// precision grew.
TEST_F(RefinerTest, LocalPredicatesLandAtTheComponentsNode) {
    load(once_model());
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        fresh_precision();
        std::unique_ptr<CExWithKernel> cex = cex_of({{"c2"}, {"c1"}, {"c2"}, {"c1"}});
        ASSERT_EQ(cex->status(), CExWithKernel::SPURIOUS);
        auto r = refiner(mode);
        EXPECT_TRUE(r->refine(*cex, *precision));
        // The first interpolant (after c2's step) is true; the one after c1's step is not.
        EXPECT_EQ(cex->bt_point_index(), 1);
        EXPECT_EQ(cex->bt_point(), art->root()->child(*cex->labels[0]));
        EXPECT_EQ(cex->refined_nodes().front(), cex->bt_point()->child(*cex->labels[1]));
        const auto& stat = static_cast<const ItpRefinerWithKernelStat&>(r->stat());
        EXPECT_EQ(stat.generations, 4u);
        if (mode == 1) {
            EXPECT_FALSE(local_texts("c1").empty());
            EXPECT_TRUE(all_mention(local_texts("c1"), "y$c1"));
            EXPECT_TRUE(local_texts("c2").empty());
            EXPECT_TRUE(global_texts().empty());
        } else {
            EXPECT_TRUE(local_texts("c1").empty());
            EXPECT_FALSE(global_texts().empty());
            EXPECT_TRUE(all_mention(global_texts(), "y$c1"));
        }
    }
}

TEST_F(RefinerTest, PredicatesOverExportedDataAreGlobal) {
    ModelText m;
    m.a_guard = "x > 0";
    m.a_action = "x = 0;";
    load(m);
    fresh_precision();
    std::unique_ptr<CExWithKernel> cex = cex_of({{"c1"}, {"c1"}});
    ASSERT_EQ(cex->status(), CExWithKernel::SPURIOUS);
    EXPECT_TRUE(refiner(1)->refine(*cex, *precision));
    EXPECT_TRUE(local_texts("c1").empty());
    EXPECT_FALSE(global_texts().empty());
    EXPECT_TRUE(all_mention(global_texts(), "_global_"));
}

// A predicate over variables of two components is global (a component's region changes with
// its own steps only); otherwise it is its component's.
TEST_F(RefinerTest, WhereAPredicateBelongs) {
    load(once_model());
    // The path's transitions declare the variables.
    std::unique_ptr<CExWithKernel> cex = cex_of({{"c2"}, {"c1"}});
    const brannoc::ExpressionBuilder& eb = brannoc::ExpressionBuilder::get_instance();
    const auto variable = [&](const std::string& name) {
        std::unique_ptr<brannoc::Declaration> declaration(api->declaration(name));
        EXPECT_NE(declaration, nullptr) << name;
        return std::unique_ptr<brannoc::Expression>(eb.expression_variable(*api, *declaration));
    };
    const std::unique_ptr<brannoc::Expression> y = variable("y$c1");
    const std::unique_ptr<brannoc::Expression> v = variable("v$c2");
    const std::unique_ptr<brannoc::Expression> zero(eb.expression_number(*api, "0"));
    const std::unique_ptr<brannoc::Expression> y_and_v(eb.expression_plus(*api, *y, *v));
    struct Case {
        const brannoc::Expression* left;
        bool global;
        const char* component;
    };
    auto r = refiner(1);
    for (const Case& c :
         {Case{y.get(), false, "c1"}, Case{v.get(), false, "c2"}, Case{y_and_v.get(), true, ""}}) {
        Predicate p(eb.expression_gt(*api, *c.left, *zero), nullptr);
        SCOPED_TRACE(p.expression()->to_string());
        EXPECT_EQ(r->is_predicate_global(p), c.global);
        if (!c.global) {
            EXPECT_EQ(r->find_component_name(p), c.component);
        }
    }
}

// A path that comes back with nothing new at the component's nodes lends its interpolants'
// atoms to the global predicates, then its guards' atoms, and then fails; the path counts as the
// same even when the tree's nodes got new states (and with them new location objects) in
// between: it is compared by content.
TEST_F(RefinerTest, TheSamePathAgainGoesGlobalThenFails) {
    load(once_model());
    fresh_precision();
    auto r = refiner(1);
    std::unique_ptr<CExWithKernel> cex = cex_of({{"c1"}, {"c1"}});
    ASSERT_TRUE(r->refine(*cex, *precision));
    EXPECT_EQ(r->last_cex_path().size(), 3u);
    const std::vector<std::string> local = local_texts("c1");
    EXPECT_TRUE(global_texts().empty());

    for (int k = 0; k <= cex->length(); ++k) {
        cex->node_at(k)->set_abstract_state(state_at_s());
    }
    cex->set_pivot(0);
    EXPECT_TRUE(r->equals_last_cex_path(*cex));
    // A search that can still restart its tree is told of the failure instead.
    r->set_global_last_resort(false);
    EXPECT_FALSE(r->refine(*cex, *precision));
    EXPECT_TRUE(global_texts().empty());
    r->set_global_last_resort(true);
    EXPECT_TRUE(r->refine(*cex, *precision));
    EXPECT_EQ(local_texts("c1"), local);
    EXPECT_FALSE(global_texts().empty());
    EXPECT_EQ(cex->bt_point_index(), 0);
    int rounds = 0;
    while (rounds < 4 && r->refine(*cex, *precision)) {
        ++rounds;
    }
    EXPECT_LT(rounds, 4);

    // A shorter path that agrees counts as the same; a longer one does not.
    std::unique_ptr<CExWithKernel> shorter = cex_of({{"c1"}});
    EXPECT_TRUE(r->equals_last_cex_path(*shorter));
    std::unique_ptr<CExWithKernel> longer = cex_of({{"c1"}, {"c1"}, {"c1"}});
    EXPECT_FALSE(r->equals_last_cex_path(*longer));
}

TEST_F(RefinerTest, PathsThroughOtherLocationsDiffer) {
    load(once_model());
    fresh_precision();
    auto r = refiner(1);
    std::unique_ptr<CExWithKernel> cex = cex_of({{"c1"}, {"c1"}});
    r->set_last_cex_path(*cex);
    ARTWithKernel::ARTNode* middle = cex->node_at(1);
    auto* elsewhere = new ConcAbstractState();
    elsewhere->add_thread_state(*Symbol::symbol("c1"),
                                new AbstractState(model.cfa("c1").entry(), nullptr));
    elsewhere->add_thread_state(*Symbol::symbol("c2"), new AbstractState(&s_of("c2"), nullptr));
    middle->set_abstract_state(elsewhere);
    EXPECT_FALSE(r->equals_last_cex_path(*cex));
    EXPECT_FALSE(PredAbsRefinerWithKernel(*builder, 0, 1).equals_last_cex_path(*cex));
}

TEST_F(RefinerTest, NothingToLearnIsAFailure) {
    load(once_model());
    fresh_precision();
    // The pivot at the end of the path: no interpolant at all.
    std::unique_ptr<CExWithKernel> cex = cex_of({{"c1"}, {"c1"}});
    cex->set_pivot(cex->length());
    auto r = refiner(1);
    EXPECT_FALSE(r->refine(*cex, *precision));
    EXPECT_EQ(static_cast<const ItpRefinerWithKernelStat&>(r->stat()).generations, 0u);
    EXPECT_EQ(cex->bt_point(), nullptr);

    // A satisfiable path has no interpolant: the library's error is a failed refinement.
    std::unique_ptr<CExWithKernel> feasible = cex_of({{"c1"}, {"c2"}});
    ASSERT_EQ(feasible->status(), CExWithKernel::CONCRETE);
    feasible->set_pivot(0);
    EXPECT_FALSE(refiner(1)->refine(*feasible, *precision));
    EXPECT_TRUE(local_texts("c1").empty());
}

// A step whose guard is false by itself has only the interpolants true and false: the guard's
// atoms become global predicates, so that the step's abstract post is computed (and empty).
TEST_F(RefinerTest, AGuardFalseByItselfLendsItsAtoms) {
    ModelText m;
    m.a_guard = "y > 0 && y < 0";
    load(m);
    fresh_precision();
    auto r = refiner(1);
    std::unique_ptr<CExWithKernel> cex = cex_of({{"c2"}, {"c1"}});
    ASSERT_EQ(cex->status(), CExWithKernel::SPURIOUS);
    EXPECT_TRUE(r->refine(*cex, *precision));
    EXPECT_TRUE(local_texts("c1").empty());
    EXPECT_EQ(global_texts().size(), 2u);
    EXPECT_TRUE(all_mention(global_texts(), "y$c1"));
    EXPECT_EQ(cex->bt_point_index(), cex->pivot_index());
    EXPECT_FALSE(r->refine(*cex, *precision));
}

// The time limit of the search stops a refinement before an interpolant is asked for, and the
// library's deadline stops the solver's extraction of one: either way nothing is learnt and the
// stop passes on as the checker's time limit.
TEST_F(RefinerTest, TheTimeLimitStopsARefinement) {
    load(once_model());
    ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    for (const bool inside_the_solver : {false, true}) {
        SCOPED_TRACE(inside_the_solver);
        fresh_precision();
        // Under a library deadline the path's solver polls it.
        ErrorMgr_set_deadline(errors, vostrel::get_cpu_time() + 3600.0);
        std::unique_ptr<CExWithKernel> cex = cex_of({{"c2"}, {"c1"}, {"c2"}, {"c1"}});
        ASSERT_EQ(cex->status(), CExWithKernel::SPURIOUS);
        auto r = refiner(1);
        {
            // A deadline of 0 CPU-s has passed.
            ErrorMgr_set_deadline(errors, inside_the_solver ? 0.0 : -1.0);
            vostrel::DeadlineScope deadline(inside_the_solver ? -1.0 : 0.0);
            EXPECT_THROW(r->refine(*cex, *precision), vostrel::TimeLimitReached);
        }
        ErrorMgr_set_deadline(errors, -1.0);
        EXPECT_TRUE(local_texts("c1").empty());
        EXPECT_TRUE(global_texts().empty());
        EXPECT_EQ(cex->bt_point(), nullptr);
        // The library's handler stack is as before: a later error still reaches its guard.
        EXPECT_TRUE(raises_library_error(
            [&] { ErrorMgr_internal_error(errors, "after the stopped refinement"); }));
    }
}

TEST_F(RefinerTest, StatisticsText) {
    ItpRefinerWithKernelStat stat;
    std::ostringstream out;
    out << stat;
    EXPECT_EQ(out.str(), "Interpolant-based refiner : \n"
                         "  Number of interpolant generations : 0\n"
                         "  Total time for interpolant generations : 0s\n"
                         "  Average time for interpolant generations : 0s\n");
}

} // namespace
} // namespace tarnwick::testing
