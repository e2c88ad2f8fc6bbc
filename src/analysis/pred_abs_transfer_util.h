#ifndef TARNWICK_ANALYSIS_PRED_ABS_TRANSFER_UTIL_H
#define TARNWICK_ANALYSIS_PRED_ABS_TRANSFER_UTIL_H

#include <cstdint>
#include <memory>

#include "expression_api/abstractor.h"
#include "expression_api/environment.h"
#include "expression_api/expression.h"
#include "expression_api/expression_builder.h"

namespace tarnwick {

class SSALvalMap;
class Transition;

// The abstraction engine of an abstraction type: 0 (and 5) all-SMT, 1 Cartesian, 2 simple
// structural, 3 low-level structural, 4 hybrid. Any other type fails an assertion.
std::unique_ptr<brannoc::Abstractor> make_abstractor(std::int32_t abstraction_type);

// Prepares and runs one abstract post: the transition formula with frame conditions, the pre
// predicates over the state before the step and the post predicates over the state after it.
// Made for one abstract post; the owner reads the predicate reduction afterwards.
class PredAbsTransferUtil {
public:
    // From abstraction variable to predicate, ordered by the variable's address. The maps this
    // class fills own their keys and values (free them with clean_predicates).
    using pred_map_t = brannoc::PredicateMap;
    // Variables by expression id; the sets this class fills own their elements (free them with
    // clean_expression_set).
    using expression_set_t = brannoc::ExpressionSet;
    // A renaming of variables, keys and values owned (free it with clean_expression_map).
    using expression_map_t = brannoc::ExpressionBuilder::ExpressionMap;

    // `reduce_post`: leave out the post predicates that neither the step nor the pre predicates
    // touch; `reduce_pre` (with `reduce_post`): first narrow the pre predicates to the cone of
    // influence of the step.
    PredAbsTransferUtil(brannoc::Environment& env, bool reduce_post, bool reduce_pre);
    PredAbsTransferUtil(const PredAbsTransferUtil&) = delete;
    PredAbsTransferUtil& operator=(const PredAbsTransferUtil&) = delete;

    // The engine's image of the region; a new expression owned by the caller. An engine that
    // enumerates models cannot take a step or predicate that multiplies two variables (the
    // solver refuses such models, a known limit): the image is then true, every predicate left
    // open.
    brannoc::Expression* do_abstract_post(brannoc::Abstractor& engine,
                                          const brannoc::Expression& region, const pred_map_t& pre,
                                          const brannoc::Expression& transition,
                                          const pred_map_t& post) const;
    // As do_abstract_post from the conjunction of the two regions.
    brannoc::Expression*
    do_abstract_and_post(brannoc::Abstractor& engine, const brannoc::Expression& first,
                         const brannoc::Expression& second, const pred_map_t& pre,
                         const brannoc::Expression& transition, const pred_map_t& post) const;

    // The formula to hand to the engine (owned by the caller); fills the two empty output maps
    // with new entries: every pre predicate, and the kept post predicates over the state after
    // the step. Sets the predicate reduction when filtering.
    brannoc::Expression* abstracted_transition_and_predicates(const Transition& transition,
                                                              const pred_map_t& pre,
                                                              const pred_map_t& post,
                                                              pred_map_t& out_pre,
                                                              pred_map_t& out_post);
    // The guard conjoined with the update formula, or a copy of the update formula when the
    // transition has no guard; owned by the caller.
    brannoc::Expression* transition_formula(const Transition& transition) const;
    // The formula conjoined with shift(w) = w for every w of `frame` outside `assigned`.
    brannoc::Expression* add_frame_conditions(const brannoc::Expression& formula,
                                              const expression_set_t& assigned,
                                              const expression_set_t& frame) const;
    // Adds the variables of the map's predicates to the set.
    void extract_predicates_variables(const pred_map_t& map, expression_set_t& set) const;
    // Adds copies of the variables the transition assigns to the set.
    void extract_transition_domain(const Transition& transition, expression_set_t& set) const;
    // Copies into `out` the post predicates with a variable in `pre_variables` or `assigned`.
    void quantify_out_irrelevant_post_predicates(const pred_map_t& post,
                                                 const expression_set_t& pre_variables,
                                                 const expression_set_t& assigned, pred_map_t& out);
    // Copies into `out` the pre predicates in the cone of influence of the transition.
    void quantify_out_irrelevant_pre_predicates(const pred_map_t& pre, const Transition& transition,
                                                pred_map_t& out);

    void copy_predicates(const pred_map_t& map, pred_map_t& out) const;
    // The predicates in next-state form.
    void shift_predicates(const pred_map_t& map, pred_map_t& out) const;
    // The predicates over the variables of SSA index 0.
    void zero_predicates(const pred_map_t& map, pred_map_t& out) const;
    // The predicates over the last SSA index of each variable (0 when the map has none).
    void shift_predicates(const pred_map_t& map, const SSALvalMap& ssa_map, pred_map_t& out) const;

    static void clean_predicates(pred_map_t& map);
    static void clean_expression_map(expression_map_t& map);
    static void clean_expression_set(expression_set_t& set);

    bool reduce_post() const { return reduce_post_; }
    bool reduce_pre() const { return reduce_pre_; }
    // Percentage of the predicates that the last filtering left out.
    double predicate_reduction() const { return predicate_reduction_; }

private:
    // Whether the engine would have to enumerate models over a non-linear product.
    bool enumerates_nonlinear(const brannoc::Abstractor& engine, const pred_map_t& pre,
                              const brannoc::Expression& transition, const pred_map_t& post) const;
    brannoc::Expression* unconstrained_post() const;

    // The variables of an expression, added to the set.
    void add_variables(const brannoc::Expression& expression, expression_set_t& set) const;
    // The predicates over their variables renamed to the given SSA index, or to the index the
    // map holds when `ssa_map` is given.
    void index_predicates(const pred_map_t& map, const SSALvalMap* ssa_map, pred_map_t& out) const;

    brannoc::Environment& env_;
    bool reduce_post_;
    bool reduce_pre_;
    double predicate_reduction_ = 0;
};

// A predicate map that owns its entries and frees them when it goes.
struct OwnedPredMap {
    OwnedPredMap() = default;
    OwnedPredMap(const OwnedPredMap&) = delete;
    OwnedPredMap& operator=(const OwnedPredMap&) = delete;
    ~OwnedPredMap() { PredAbsTransferUtil::clean_predicates(map); }

    PredAbsTransferUtil::pred_map_t map;
};

} // namespace tarnwick

#endif
