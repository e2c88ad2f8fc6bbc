/*
 * Refines a predicate precision from a path given as labels, which can carry a single edge or a
 * list of edges. refine_suffix walks the tree from the pivot along the labels, asks for one
 * interpolant per step and passes it to refine_precision, which stores its atoms globally or at a
 * component's location. Without a new predicate it rebuilds from the first non-trivial step, or,
 * if the path repeats the last one, tries to place the path's predicates globally. The copied
 * locations in last_cex_path_ carry over between calls and decide this, so they are compared
 * before being replaced.
 */
#include "src/bip_conc_analysis/pred_abs_refiner_with_kernel.h"

#include <cassert>
#include <memory>
#include <ostream>
#include <set>
#include <typeinfo>

#include "expression_api/environment.h"
#include "expression_api/expression.h"
#include "expression_api/expression_builder.h"
#include "expression_api/itp_constraint.h"
#include "src/analysis/predicate.h"
#include "src/bip_conc_analysis/cex_with_kernel.h"
#include "src/bip_conc_analysis/conc_pred_abs_precision.h"
#include "src/bip_conc_analysis/conc_shared_refiner.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/logger.h"
#include "src/utils/sw_options.h"
#include "src/utils/util.h"

namespace tarnwick {

using vostrel::Logger;

namespace {

using ExprPtr = std::unique_ptr<brannoc::Expression>;

const brannoc::ExpressionBuilder& builder() {
    return brannoc::ExpressionBuilder::get_instance();
}

// The edges of the path's steps from the pivot on (a started interaction's message edge comes
// with the first step of its threads).
std::vector<const CFAEdge*> suffix_edges(const CExWithKernel& cex, int pivot) {
    std::vector<const CFAEdge*> edges;
    // Label n is the step out of node n, so the walk starts at the pivot's own index. A label can
    // contribute its edge, its edge list or both.
    for (auto it = cex.labels.begin() + pivot; it != cex.labels.end(); ++it) {
        const Label* label = *it;
        if (label == nullptr) {
            continue;
        }
        if (label->edge != nullptr) {
            edges.push_back(label->edge);
        }
        if (label->edges != nullptr) {
            edges.insert(edges.end(), label->edges->begin(), label->edges->end());
        }
    }
    return edges;
}

// The verbosity as a signed number; 0 when the option is not registered.
int verbosity() {
    vostrel::Options& options = vostrel::Options::get_instance();
    return options.has_option("verbosity_level") ? options.get_int_option("verbosity_level") : 0;
}

} // namespace

void ItpRefinerWithKernelStat::reset() {
    reset_refiner_stat(*this);
}

void ItpRefinerWithKernelStat::print(std::ostream& out) const {
    print_refiner_stat(*this, out);
}

void PredicateExtractorWithKernel::extract_predicates(const brannoc::Expression& interpolant,
                                                      std::vector<Predicate*>& predicates) const {
    append_atom_predicates(transition_builder_->environment(), interpolant, predicates);
}

PredAbsRefinerWithKernel::PredAbsRefinerWithKernel(TransitionBuilder& transition_builder,
                                                   std::int32_t direction,
                                                   std::int32_t precision_update_mode,
                                                   std::int32_t backtrack_rule)
    : transition_builder_(&transition_builder), direction_(direction),
      precision_update_mode_(precision_update_mode), backtrack_rule_(backtrack_rule) {}

bool PredAbsRefinerWithKernel::refine(CExWithKernel& cex, ConcPrecision& precision) const {
    switch (direction_) {
    case 0:
        return refine_suffix(cex, precision);
    case 1:
        return refine_prefix(cex, precision);
    default:
        assert(false && "false");
        return false;
    }
}

bool PredAbsRefinerWithKernel::refine_prefix(CExWithKernel&, ConcPrecision&) const {
    assert(false && "false");
    return false;
}

bool PredAbsRefinerWithKernel::refine_suffix(CExWithKernel& cex, ConcPrecision& precision) const {
    auto& pred_precision = dynamic_cast<ConcPredAbsPrecision&>(precision);
    assert(cex.length() > 0 && "cex.length() > 0");
    auto* itp_constraint = dynamic_cast<brannoc::ItpConstraint*>(cex.constraint());
    assert(itp_constraint != nullptr && "itp_constraint != 0");
    const std::vector<int>& itp_ids = cex.itp_ids();
    assert(static_cast<int>(itp_ids.size()) == cex.length() && "itp_ids.size() == cex.length()");
    ARTWithKernel::ARTNode* node = cex.pivot();
    assert(node != nullptr && "node != 0");
    const int pivot = cex.pivot_index();
    assert(pivot >= 0 && "cex.pivot_index() >= 0");
    // The asserted conditions are tested again as a plain return, so a build with NDEBUG gives up
    // here instead of walking from a null or mismatched start. The backtrack point and the stored
    // path are left as they were.
    if (itp_constraint == nullptr || node == nullptr || pivot < 0 ||
        static_cast<int>(itp_ids.size()) != cex.length()) {
        return false;
    }

    brannoc::Environment& env = transition_builder_->environment();
    bool refined = false;
    bool failed = false;
    // Steps (label indexes) whose interpolant is neither true nor false, and the interpolants.
    std::vector<int> nontrivial;
    std::vector<ExprPtr> nontrivial_interpolants;
    std::vector<int> groups_of_a;
    int i = pivot;
    // The iterator and i advance together: label i, group itp_ids[i] and node i + 1, to which the
    // label leads, belong to the same step.
    for (auto it = cex.labels.begin() + pivot;
         it != cex.labels.end() && i < static_cast<int>(itp_ids.size()); ++it, ++i) {
        // Each round follows its label down from the node of the round before, beginning at the
        // pivot. Without a child the walk cannot go on, and failed keeps the result false.
        node = *it != nullptr ? node->child(**it) : nullptr;
        assert(node != nullptr && "node != 0");
        if (node == nullptr) {
            failed = true;
            break;
        }
        const ConcLoc* loc = ARTWithKernel::location_of(node->state());
        assert(loc != nullptr && "loc != 0");

        // New ids go to the front, so the latest step comes first and the list grows by one per
        // round. With pivot 1 and ids {5, 6, 7}, the rounds ask with {6} and then {7, 6}.
        groups_of_a.insert(groups_of_a.begin(), itp_ids[static_cast<std::size_t>(i)]);
        const double started = vostrel::get_cpu_time();
        ExprPtr itp(interpolant_or_null(env, *itp_constraint, groups_of_a));
        stat_.generation_time += vostrel::get_cpu_time() - started;
        stat_.generations += 1;
        if (itp == nullptr || loc == nullptr) {
            // No interpolant: nothing can be learnt from this path.
            failed = true;
            break;
        }
        ExprPtr untimed_itp(builder().expression_untimed(env, *itp));
        assert(untimed_itp != nullptr && "untimed_itp != 0");
        Logger::log << Logger::level(3) << "PredAbsRefiner: At ART node " << node->id()
                    << " discovered interpolants " << *untimed_itp << "." << Logger::end;

        if (refine_precision(pred_precision, *loc, *untimed_itp)) {
            // The point stays at the first step that added a predicate, while each such step adds
            // the node it leads to. If steps 2 and 4 do so, the point is 2 and the refined nodes
            // are 3 and 5.
            if (!refined) {
                cex.set_bt_point(i);
            }
            refined = true;
            cex.add_refined_node(i + 1);
        }
        // The interpolant is stored last because the move empties untimed_itp. Entry n of both
        // vectors describes the same step.
        if (!builder().is_expression_true(env, *untimed_itp) &&
            !builder().is_expression_false(env, *untimed_itp)) {
            nontrivial.push_back(i);
            nontrivial_interpolants.push_back(std::move(untimed_itp));
        }
    }

    bool result = false;
    if (failed) {
        result = false;
    } else if (refined) {
        result = true;
    } else if (!equals_last_cex_path(cex) && !nontrivial.empty()) {
        // The known predicates get another chance on a path that differs from the last one: the
        // tree is rebuilt from the first non-trivial step with an unchanged precision. Should the
        // same path return, equals_last_cex_path closes this branch and the last resort below
        // remains.
        set_highest_backtrack_point(cex, nontrivial);
        result = true;
    } else if (global_last_resort() &&
               place_path_predicates_globally(*transition_builder_, nontrivial_interpolants,
                                              suffix_edges(cex, pivot), pred_precision)) {
        // Globally placed predicates belong to no single step, so the rebuild begins at the pivot,
        // the start of the examined suffix.
        cex.set_bt_point(pivot);
        result = true;
    }
    // Failed rounds are recorded as well. Doing this before the comparison above would make each
    // path equal to itself.
    set_last_cex_path(cex);
    if (verbosity() > 2) {
        const ConcPredAbsPrecisionStat* counts = pred_precision.stat();
        Logger::log << Logger::level(3) << "PredAbsRefiner: Updated precision \n"
                    << "PredAbsRefiner:   Number of local predicates is "
                    << counts->local_predicates << ".\n"
                    << "PredAbsRefiner:   Number of global predicates is "
                    << counts->global_predicates << ".\n"
                    << Logger::end;
    }
    return result;
}

bool PredAbsRefinerWithKernel::refine_precision(ConcPredAbsPrecision& precision,
                                                const ConcLoc& location,
                                                const brannoc::Expression& interpolant) const {
    std::vector<Predicate*> predicates;
    extract_predicates(interpolant, predicates);
    bool accepted_any = false;
    for (Predicate* predicate : predicates) {
        bool accepted = false;
        // With mode 0 the global test is skipped; with mode 1 a predicate that is not global goes
        // to the node its component occupies in this location.
        if (precision_update_mode_ == 0 ||
            (precision_update_mode_ == 1 && is_predicate_global(*predicate))) {
            accepted = precision.add_global_predicate(predicate);
        } else if (precision_update_mode_ == 1) {
            const Symbol& comp_sym = *Symbol::symbol(find_component_name(*predicate));
            const CFANode* node = location.location(comp_sym);
            assert(location.locations().find(&comp_sym) != location.end() &&
                   "loc.find(&comp_sym) != loc.end()");
            // Without a node for the component the predicate counts as rejected and is deleted
            // below, so a null node is not dereferenced.
            accepted =
                node != nullptr && precision.add_thread_predicate(comp_sym, *node, predicate);
        } else {
            assert(false && "false");
        }
        if (!accepted) {
            delete predicate;
        }
        accepted_any = accepted_any || accepted;
    }
    return accepted_any;
}

void PredAbsRefinerWithKernel::extract_predicates(const brannoc::Expression& interpolant,
                                                  std::vector<Predicate*>& predicates) const {
    PredicateExtractorWithKernel(*transition_builder_).extract_predicates(interpolant, predicates);
}

namespace {

// The variables of the predicate's expression, in the set's order, owned by the caller.
std::vector<ExprPtr> variables_of(brannoc::Environment& env, const Predicate& predicate) {
    std::vector<ExprPtr> result;
    std::unique_ptr<std::set<brannoc::Expression*>> variables(
        builder().all_variables(env, *predicate.expression()));
    if (variables != nullptr) {
        for (brannoc::Expression* variable : *variables) {
            // The vector takes over the handle; the unique_ptr around the set frees the set alone
            // and not its elements.
            result.emplace_back(variable);
        }
    }
    return result;
}

} // namespace

bool PredAbsRefinerWithKernel::is_predicate_global(const Predicate& predicate) const {
    return is_global_predicate(transition_builder_->environment(), *predicate.expression());
}

std::string PredAbsRefinerWithKernel::find_component_name(const Predicate& predicate) const {
    brannoc::Environment& env = transition_builder_->environment();
    const std::vector<ExprPtr> variables = variables_of(env, predicate);
    // The first variable speaks for the whole predicate, since refine_precision gets here only
    // after is_predicate_global has returned false. Its name is then cut at the first '$', so
    // speed$engine gives engine; an empty result means that no component was found.
    if (variables.empty() || !builder().is_expression_variable(env, *variables.front())) {
        return std::string();
    }
    const std::string name = variables.front()->to_string();
    const std::size_t pos = name.find('$');
    assert(pos != std::string::npos && "pos != std::string::npos");
    return pos != std::string::npos ? name.substr(pos + 1) : std::string();
}

void PredAbsRefinerWithKernel::set_highest_backtrack_point(CExWithKernel& cex,
                                                           const std::vector<int>& steps) const {
    // refine_suffix collects the steps in ascending order, so the front is the one nearest the
    // root: {3, 5} sets the point to 3, the parent of node 4.
    if (steps.empty()) {
        return;
    }
    // The topmost step with a non-trivial interpolant; its node's parent is the point.
    cex.set_bt_point(steps.front());
}

void PredAbsRefinerWithKernel::set_last_cex_path(const CExWithKernel& cex) const {
    last_cex_path_.clear();
    const ARTWithKernel::ARTNode* node = cex.start;
    const ConcLoc* loc = ARTWithKernel::location_of(node->state());
    assert(loc != nullptr && "loc != 0");
    // The entries are values, so clearing the vector frees them and they outlive the nodes they
    // were copied from. A state without a location stores a default one, which keeps positions in
    // step with the path.
    last_cex_path_.push_back(loc != nullptr ? *loc : ConcLoc());
    for (const Label* label : cex.labels) {
        assert(label != nullptr && "label != 0");
        node = label != nullptr ? node->child(*label) : nullptr;
        assert(node != nullptr && "node != 0");
        if (node == nullptr) {
            return;
        }
        loc = ARTWithKernel::location_of(node->state());
        assert(loc != nullptr && "loc != 0");
        last_cex_path_.push_back(loc != nullptr ? *loc : ConcLoc());
    }
}

bool PredAbsRefinerWithKernel::equals_last_cex_path(const CExWithKernel& cex) const {
    // Nothing is stored before the first path has been recorded, so that path does not count as a
    // repeat.
    if (last_cex_path_.empty()) {
        return false;
    }
    const ARTWithKernel::ARTNode* node = cex.start;
    const ConcLoc* loc = ARTWithKernel::location_of(node->state());
    if (loc == nullptr || !loc->equals(last_cex_path_.front())) {
        return false;
    }
    // Entry 0 is the start, compared above; label n leads to entry n + 1.
    std::size_t position = 1;
    for (const Label* label : cex.labels) {
        if (position >= last_cex_path_.size()) {
            // Longer than the stored path: a different path.
            return false;
        }
        node = label != nullptr ? node->child(*label) : nullptr;
        if (node == nullptr) {
            return false;
        }
        loc = ARTWithKernel::location_of(node->state());
        if (loc == nullptr || !loc->equals(last_cex_path_[position])) {
            return false;
        }
        ++position;
    }
    return true;
}

} // namespace tarnwick
