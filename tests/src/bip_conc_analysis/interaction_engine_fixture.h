// Models for the interaction engine's tests: the program model of BIP text, trees built by hand
// over it, and whole reachability runs with the analysis, the counterexample builder, the refiner
// and the engine as the second program wires them.
#ifndef TARNWICK_TESTS_SRC_BIP_CONC_ANALYSIS_INTERACTION_ENGINE_FIXTURE_H
#define TARNWICK_TESTS_SRC_BIP_CONC_ANALYSIS_INTERACTION_ENGINE_FIXTURE_H

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "expression_api/expression_builder.h"
#include "src/analysis/pred_abs_precision.h"
#include "src/analysis/pred_abs_state.h"
#include "src/bip_conc_analysis/art.h"
#include "src/bip_conc_analysis/cex.h"
#include "src/bip_conc_analysis/cex_builder.h"
#include "src/bip_conc_analysis/conc_lazy_abs.h"
#include "src/bip_conc_analysis/conc_pred_abs_analysis.h"
#include "src/bip_conc_analysis/conc_pred_abs_precision.h"
#include "src/bip_conc_analysis/conc_pred_abs_state.h"
#include "src/bip_conc_analysis/pred_abs_refiner.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/logger.h"
#include "src/utils/sw_options.h"
#include "tests/expression_api/api_env.h"
#include "tests/src/cfa/cfa_helpers.h"

namespace tarnwick::testing {

// Turns BIP model text into a program model and gives the engine tests two ways to use it.
// Hand-built trees start with a root and grow step by step, with states that hold only places.
// Full runs wire analysis, counterexample builder, refiner and engine together and search from the
// entries of the components. Both ways need a model loaded first, and both find components, places
// and interactions by name. A run's objects refer to one another and to the loaded model, so they
// are released in a fixed order before the model goes.
inline std::string model_file(const std::string& name) {
    std::ifstream in(std::string(TARNWICK_TEST_DATA) + "/src/models/" + name + ".bip");
    // The check is not fatal: a missing file is reported and the function goes on to return an
    // empty text.
    EXPECT_TRUE(in.good()) << name;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// How a run is configured: the engine's switches as the second program sets them.
struct RunSettings {
    // Tests fill these fields by position, so their order matters: {true, false, false, 1, 1}
    // turns on por alone, sets heuristics and strategy to 1, and leaves precision_update and
    // time_limit at their defaults.
    bool por = false;
    bool sleep_sets = false;
    bool guided = false;
    std::int32_t heuristics = 1;
    std::int32_t strategy = 1;
    std::int32_t precision_update = 1;
    // Negative means that no limit is passed to the engine; 0 is passed on as a limit.
    double time_limit = -1.0;
};

class InteractionEngineTest : public ApiEnv {
protected:
    void SetUp() override {
        ApiEnv::SetUp();
        vostrel::Options& options = vostrel::Options::get_instance();
        // The options are one instance shared by the whole process, so a test that ran earlier may
        // already have added this one.
        if (!options.has_option("verbosity_level")) {
            options.add_option("verbosity_level", 0, "verbosity");
        }
        vostrel::Logger::log.set_verbosity(0);
    }

    // Users go before what they use: the run refers to the builder and the interference relation,
    // and these were made from the model. The base class comes last because the builder and the
    // state predicates were made with api.
    void TearDown() override {
        clear_run();
        tree.reset();
        builder.reset();
        interference.reset();
        model = BuiltModel();
        ApiEnv::TearDown();
    }

    void load(const std::string& text) {
        model = build_model(text);
        // A text without a scope ends load here, with builder and interference not yet replaced
        // for it.
        ASSERT_NE(model.scope, nullptr);
        builder = std::make_unique<TransitionBuilder>(*api, *model.scope);
        interference = build_interference(*model.interactions);
    }

    const brannoc::ExpressionBuilder& eb() const {
        return brannoc::ExpressionBuilder::get_instance();
    }

    const CFANode* place(const std::string& component, const std::string& name) const {
        const CFA& cfa = model.cfa(component);
        // "Init" stands for the entry of the component and skips the lookup by name.
        if (name == "Init") {
            return cfa.entry();
        }
        const CFANode* node = node_named(cfa, name);
        EXPECT_NE(node, nullptr) << component << "." << name;
        return node;
    }

    // The edge of the component from `from` to `to` (the first of several).
    const CFAEdge* edge(const std::string& component, const std::string& from,
                        const std::string& to) const {
        const CFANode* source = place(component, from);
        for (const CFAEdge* e : source->out_edges()) {
            if (e->to().name() == to) {
                return e;
            }
        }
        ADD_FAILURE() << "no edge " << component << "." << from << " -> " << to;
        return nullptr;
    }

    // Returns the first match. The model keeps ownership, so the pointer is good only while that
    // model is loaded.
    BIPInteraction* interaction(const std::string& name) const {
        for (const auto& i : model.interactions->interactions()) {
            if (i->name() == name) {
                return i.get();
            }
        }
        ADD_FAILURE() << "no interaction " << name;
        return nullptr;
    }

    // A state whose components sit at the places, given in component order as (name, place).
    ConcAbstractState*
    state_at(const std::vector<std::pair<std::string, std::string>>& places) const {
        // The caller takes over the new state and hands it to a tree node or to the engine; the
        // fixture never deletes it.
        auto* state = new ConcPredAbsState();
        for (const auto& entry : places) {
            state->add_thread_state(
                *Symbol::symbol(entry.first),
                new PredAbsState(place(entry.first, entry.second), eb().bdd_expression_true(*api)));
        }
        // The global predicate is true, like that of each component, so the state restricts no
        // data and differs from others only in its places.
        state->set_global_state(new AbstractDataState(eb().bdd_expression_true(*api)));
        return state;
    }

    // Hand-built trees: a root, then steps that record their edges as the engine does.
    ART::ARTNode* root_at(const std::vector<std::pair<std::string, std::string>>& places) {
        // Replaces the tree of an earlier call, so nodes taken from that one must not be used any
        // more.
        tree = std::make_unique<ART>();
        ART::ARTNode* root = tree->create_node(state_at(places));
        tree->set_root(root);
        return root;
    }
    ART::ARTNode* step(ART::ARTNode& from, BIPInteraction* label,
                       const std::vector<const CFAEdge*>& edges,
                       const std::vector<std::pair<std::string, std::string>>& places,
                       std::uint64_t choice = 0) {
        // Label and choice together form the key. Two children of one node under the same
        // interaction need different choices, such as 0 and 1, to have keys of their own.
        const ART::ChildKey key{label, choice};
        ART::ARTNode* child = from.add_child(key, state_at(places));
        for (const CFAEdge* e : edges) {
            from.add_transition(key, e);
        }
        return child;
    }

    // The second program's start-up: analysis, precision of every component, builder, refiner
    // and engine.
    void prepare_run(const RunSettings& settings = {}) {
        clear_run();
        analysis = std::make_unique<ConcPredAbsAnalysis>(*builder);
        // The cast is to a reference, so a precision of another type throws std::bad_cast instead
        // of giving null.
        auto& precision = dynamic_cast<ConcPredAbsPrecision&>(*analysis->precision());
        for (const auto& cfa : model.cfas) {
            auto* component = new PredAbsPrecision();
            component->set_predicate_use_kind(1);
            // Keyed by the same symbol that state_at uses for the component's thread state.
            precision.add_thread_precision(*Symbol::symbol(cfa->name()), component);
        }
        cex_builder = std::make_unique<CExBuilder>(*builder, 3);
        refiner = std::make_unique<PredAbsRefiner>(*builder, 0, settings.precision_update, 1);
        // The engine gets the builder and refiner by reference, so both must outlive it.
        engine = std::make_unique<ConcLazyAbs>(*cex_builder, *refiner, *model.interactions,
                                               *interference);
        engine->set_refinement_heuristics(settings.heuristics);
        engine->set_node_expansion_strategy(settings.strategy);
        engine->set_por_enabled(settings.por);
        engine->set_sleep_sets_enabled(settings.sleep_sets);
        engine->set_guided_search(settings.guided);
        if (settings.time_limit >= 0) {
            engine->set_time_limit(settings.time_limit);
        }
    }

    ConcAbstractState* initial_state() const {
        std::vector<std::pair<std::string, std::string>> places;
        for (const auto& cfa : model.cfas) {
            places.emplace_back(cfa->name(), "Init");
        }
        return state_at(places);
    }

    // One run from the components' entries; the result is kept until the next run.
    ConcCEGARResult& run(const RunSettings& settings = {}) {
        prepare_run(settings);
        // prepare_run has already cleared the previous result, including its tree and
        // counterexample, so references kept from an earlier run are dead by now.
        result.reset(engine->reach(*analysis, initial_state()));
        return *result;
    }

    // Empty before the first run and after clear_run.
    std::string verdict() const { return result != nullptr ? result->str_status() : ""; }

    void clear_run() {
        if (result != nullptr) {
            // The result holds its counterexample and tree as plain pointers, which are freed here
            // by hand. Resetting the result first would lose them.
            delete result->cex;
            delete result->art;
        }
        result.reset();
        // Reverse of the order in prepare_run: the engine goes before the refiner and the
        // counterexample builder it refers to. Calling this with nothing prepared does no harm.
        engine.reset();
        refiner.reset();
        cex_builder.reset();
        analysis.reset();
    }

    // Members are destroyed in reverse order of declaration, so keep each one below those it
    // refers to.
    BuiltModel model;
    std::unique_ptr<BIPInterferenceRelation> interference;
    std::unique_ptr<TransitionBuilder> builder;
    std::unique_ptr<ART> tree;
    std::unique_ptr<ConcPredAbsAnalysis> analysis;
    std::unique_ptr<CExBuilder> cex_builder;
    std::unique_ptr<PredAbsRefiner> refiner;
    std::unique_ptr<ConcLazyAbs> engine;
    std::unique_ptr<ConcCEGARResult> result;
};

} // namespace tarnwick::testing

#endif
