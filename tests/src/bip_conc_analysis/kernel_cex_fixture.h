// Paths of a kernel tree over a two-component model, for the counterexample and refiner tests.
#ifndef TARNWICK_TESTS_SRC_BIP_CONC_ANALYSIS_KERNEL_CEX_FIXTURE_H
#define TARNWICK_TESTS_SRC_BIP_CONC_ANALYSIS_KERNEL_CEX_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/analysis/abstract_state.h"
#include "src/bip_conc_analysis/art_with_kernel.h"
#include "src/bip_conc_analysis/cex_with_kernel.h"
#include "src/symexec/transition_builder.h"
#include "tests/expression_api/constraint_fixture.h"
#include "tests/src/symexec/symexec_fixture.h"

namespace tarnwick::testing {

// One step of a path: a component's transition ("c1", "c2"), the connector's edge with both
// transitions ("k"), or a started interaction ("start").
struct Step {
    std::string kind;
    bool ignore_guard = false;
};

// c1 takes its transition once (y > 0, then y = 0); c2 counts in v.
inline ModelText once_model() {
    ModelText m;
    m.a_guard = "y > 0";
    m.a_action = "y = 0;";
    m.b_action = "v = v + 1;";
    return m;
}

class KernelCexTest : public ConstraintFixture {
protected:
    void TearDown() override {
        art.reset();
        builder.reset();
        model = BuiltModel();
        ConstraintFixture::TearDown();
    }

    void load(const ModelText& text) {
        model = build_model(model_text(text));
        ASSERT_NE(model.scope, nullptr);
        builder = std::make_unique<TransitionBuilder>(*api, *model.scope);
    }

    const CFAEdge& step_of(const std::string& component) const {
        const CFANode* s = node_named(model.cfa(component), "s");
        return **s->out_edges().begin();
    }
    const CFAEdge& connector_edge() const {
        const CFA& cfa = *model.interactions->interactions().at(0)->cfa();
        return **cfa.entry()->out_edges().begin();
    }

    // Both components at s.
    ConcAbstractState* state_at_s() const {
        auto* state = new ConcAbstractState();
        for (const char* component : {"c1", "c2"}) {
            state->add_thread_state(
                *Symbol::symbol(component),
                new AbstractState(node_named(model.cfa(component), "s"), nullptr));
        }
        return state;
    }

    Label* label_of(const Step& step) const {
        auto* label = new Label();
        if (step.kind == "start") {
            label->interaction = model.interactions->interactions().at(0).get();
        } else if (step.kind == "k") {
            label->edge = &connector_edge();
            label->edges = new std::vector<const CFAEdge*>{&step_of("c1"), &step_of("c2")};
        } else {
            label->edge = &step_of(step.kind);
        }
        label->ignore_guard = step.ignore_guard;
        return label;
    }

    // A fresh tree holding the path; returns its last node.
    ARTWithKernel::ARTNode* grow(const std::vector<Step>& steps) {
        art = std::make_unique<ARTWithKernel>();
        ARTWithKernel::ARTNode* node = art->create_node(state_at_s());
        art->set_root(node);
        for (const Step& step : steps) {
            node = node->add_child(label_of(step), state_at_s());
        }
        return node;
    }

    std::unique_ptr<CExWithKernel> cex_of(const std::vector<Step>& steps) {
        CExWithKernelBuilder cex_builder(*builder, 3);
        return std::unique_ptr<CExWithKernel>(cex_builder.build_cex(*grow(steps)));
    }

    BuiltModel model;
    std::unique_ptr<TransitionBuilder> builder;
    std::unique_ptr<ARTWithKernel> art;
};

} // namespace tarnwick::testing

#endif
