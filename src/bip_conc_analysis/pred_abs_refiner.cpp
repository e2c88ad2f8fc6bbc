/*
 * Refines a predicate precision from a counterexample path: for each step from the pivot on it
 * asks for an interpolant, breaks it into atoms and stores them globally or at a component's
 * location. refine dispatches on the direction, and refine_suffix drives the work through
 * refine_precision and extract_predicates. When no step adds a predicate, it first tries a rebuild
 * from the first non-trivial step, then a global placement of the path's predicates. The locations
 * of the last path are kept between calls to choose between these two, so they must be compared
 * before they are overwritten.
 */
#include "src/bip_conc_analysis/pred_abs_refiner.h"

#include <cassert>
#include <memory>
#include <ostream>
#include <set>

#include "expression_api/environment.h"
#include "expression_api/expression_builder.h"
#include "expression_api/itp_constraint.h"
#include "src/analysis/predicate.h"
#include "src/bip_conc_analysis/cex.h"
#include "src/bip_conc_analysis/conc_pred_abs_precision.h"
#include "src/bip_conc_analysis/conc_shared_refiner.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/logger.h"
#include "src/utils/sw_options.h"
#include "src/utils/util.h"

namespace tarnwick {

using vostrel::Logger;

namespace {

// The variables of an expression, each handle owned.
class Variables {
public:
    Variables(brannoc::Environment& env, const brannoc::Expression& e)
        : set_(brannoc::ExpressionBuilder::get_instance().all_variables(env, e)) {}
    ~Variables() {
        // The set and its elements are both owned here, so the handles go first and then the set
        // that lists them.
        for (brannoc::Expression* v : *set_) {
            delete v;
        }
        delete set_;
    }
    Variables(const Variables&) = delete;
    Variables& operator=(const Variables&) = delete;

    const std::set<brannoc::Expression*>& set() const { return *set_; }

private:
    std::set<brannoc::Expression*>* set_;
};

// The edges of the path's steps from the pivot on.
std::vector<const CFAEdge*> suffix_edges(const CEx& cex, std::size_t pivot) {
    std::vector<const CFAEdge*> edges;
    // Step k ends in node k, so the pivot's own incoming edges are left out: with pivot 2 and
    // length 4, the edges of nodes 3 and 4 are taken. A node without incoming transitions adds
    // nothing.
    for (std::size_t k = pivot + 1; k <= cex.length(); ++k) {
        const ART::ARTNode* node = cex.node_at(k);
        const ART::edges_t* step = node != nullptr ? node->incoming_transitions() : nullptr;
        if (step != nullptr) {
            edges.insert(edges.end(), step->begin(), step->end());
        }
    }
    return edges;
}

} // namespace

void ItpRefinerStat::reset() {
    reset_refiner_stat(*this);
}

void ItpRefinerStat::print(std::ostream& out) const {
    print_refiner_stat(*this, out);
}

void PredicateExtractor::extract_predicates(const brannoc::Expression& itp,
                                            std::vector<Predicate*>& out) const {
    append_atom_predicates(transition_builder_->environment(), itp, out);
}

PredAbsRefiner::PredAbsRefiner(TransitionBuilder& transition_builder, std::int32_t direction,
                               std::int32_t precision_update_mode, std::int32_t backtrack_rule)
    : transition_builder_(&transition_builder), direction_(direction),
      precision_update_mode_(precision_update_mode), backtrack_rule_(backtrack_rule) {}

PredAbsRefiner::~PredAbsRefiner() {
    for (ConcLoc* location : last_cex_path_) {
        delete location;
    }
}

bool PredAbsRefiner::refine(CEx& cex, ConcPrecision& precision) const {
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

bool PredAbsRefiner::refine_prefix(CEx&, ConcPrecision&) const {
    assert(false && "false");
    return false;
}

bool PredAbsRefiner::refine_suffix(CEx& cex, ConcPrecision& precision) const {
    auto& pred_precision = dynamic_cast<ConcPredAbsPrecision&>(precision);
    assert(cex.length() > 0 && "cex.length() > 0");
    auto* itp_constraint = dynamic_cast<brannoc::ItpConstraint*>(cex.constraint());
    assert(itp_constraint != nullptr && "itp_constraint != 0");
    const std::vector<std::int32_t>& itp_ids = cex.itp_ids();
    assert(itp_ids.size() == cex.length() && "itp_ids.size() == cex.length()");
    assert(cex.pivot() != nullptr && "node != 0");
    assert(cex.pivot_index() >= 0 && "cex.pivot_index() >= 0");

    brannoc::Environment& env = transition_builder_->environment();
    const brannoc::ExpressionBuilder& eb = brannoc::ExpressionBuilder::get_instance();
    const std::size_t pivot = static_cast<std::size_t>(cex.pivot_index());
    bool added = false;
    bool failed = false;
    std::vector<const ConcLoc*> nontrivial;
    std::vector<std::unique_ptr<brannoc::Expression>> nontrivial_interpolants;
    // Step i leads from node i to node i + 1 and itp_ids[i] is its group, which is why the ids and
    // the path must have the same length.
    for (std::size_t i = pivot; i < itp_ids.size(); ++i) {
        const ART::ARTNode* node = cex.node_at(i + 1);
        assert(node != nullptr && "node != 0");
        const ConcLoc* loc = &node->state()->conc_location();
        assert(loc != nullptr && "loc != 0");

        std::vector<int> groups;
        // The groups run from step i back to the pivot. With pivot 1 and ids {5, 6, 7}, i = 1
        // gives {6} and i = 2 gives {7, 6}.
        for (std::size_t j = i + 1; j-- > pivot;) {
            groups.push_back(itp_ids[j]);
        }
        const double start = vostrel::get_cpu_time();
        std::unique_ptr<brannoc::Expression> itp(interpolant_or_null(env, *itp_constraint, groups));
        stat_.generation_time += vostrel::get_cpu_time() - start;
        stat_.generations += 1;
        if (itp == nullptr) {
            // No interpolant: nothing can be learnt from this path.
            failed = true;
            break;
        }
        std::unique_ptr<brannoc::Expression> untimed(eb.expression_untimed(env, *itp));
        assert(untimed != nullptr && "untimed_itp != 0");
        Logger::log << Logger::level(3) << "PredAbsRefiner: At ART node " << node->id()
                    << " discovered interpolants " << *untimed << "." << Logger::end;
        if (refine_precision(pred_precision, *loc, *untimed)) {
            // Only the first step that adds a predicate sets the backtrack point, so the rebuild
            // also covers the later ones. If steps 2 and 4 add predicates, the point is 2 and the
            // refined nodes are 3 and 5.
            if (!added) {
                cex.set_bt_point(static_cast<int>(i));
            }
            added = true;
            cex.add_refined_node(static_cast<int>(i + 1));
        }
        // This has to follow refine_precision, because the interpolant is moved out of untimed
        // here. The two vectors grow together, one entry per non-trivial step.
        if (!eb.is_expression_true(env, *untimed) && !eb.is_expression_false(env, *untimed)) {
            nontrivial.push_back(loc);
            nontrivial_interpolants.push_back(std::move(untimed));
        }
    }

    bool result = false;
    if (failed) {
        // No interpolant: nothing can be learnt from this path.
        result = false;
    } else if (added) {
        result = true;
    } else if (!equals_last_cex_path(cex) && !nontrivial.empty()) {
        // No step added a predicate, but the path differs from the last one handled, so the tree
        // is rebuilt from the first non-trivial step with the precision as it is. If the same path
        // comes back, this branch is closed and the last resort is considered.
        set_highest_backtrack_point(cex, nontrivial);
        result = true;
    } else if (global_last_resort() &&
               place_path_predicates_globally(*transition_builder_, nontrivial_interpolants,
                                              suffix_edges(cex, pivot), pred_precision)) {
        // Global placement is not tied to one step, so the rebuild starts at the pivot, where the
        // examined suffix begins.
        cex.set_bt_point(static_cast<int>(pivot));
        result = true;
    }
    // The path is recorded whatever the result, but only after equals_last_cex_path has run;
    // recording it earlier would make each path look like a repeat.
    set_last_cex_path(cex);
    if (vostrel::Options::get_instance().get_int_option("verbosity_level") > 2) {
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

bool PredAbsRefiner::refine_precision(ConcPredAbsPrecision& precision, const ConcLoc& loc,
                                      const brannoc::Expression& itp) const {
    std::vector<Predicate*> predicates;
    extract_predicates(itp, predicates);
    bool accepted_any = false;
    // Each predicate is owned by this loop until the precision accepts it; a rejected one is
    // deleted below.
    for (Predicate* p : predicates) {
        bool accepted = false;
        // Mode 0 never asks whether the predicate is global, as the test short-circuits. Mode 1
        // sends global predicates to the same place and ties the others to the node their
        // component occupies in loc.
        if (precision_update_mode_ == 0 ||
            (precision_update_mode_ == 1 && is_predicate_global(*p))) {
            accepted = precision.add_global_predicate(p);
        } else if (precision_update_mode_ == 1) {
            const Symbol* comp_sym = Symbol::symbol(find_component_name(*p));
            const CFANode* node = loc.location(*comp_sym);
            assert(node != nullptr && "loc.find(&comp_sym) != loc.end()");
            accepted = precision.add_thread_predicate(*comp_sym, *node, p);
        } else {
            assert(false && "false");
        }
        if (!accepted) {
            delete p;
        }
        accepted_any = accepted_any || accepted;
    }
    return accepted_any;
}

void PredAbsRefiner::extract_predicates(const brannoc::Expression& itp,
                                        std::vector<Predicate*>& out) const {
    PredicateExtractor(*transition_builder_).extract_predicates(itp, out);
}

bool PredAbsRefiner::is_predicate_global(const Predicate& predicate) const {
    return is_global_predicate(transition_builder_->environment(), *predicate.expression());
}

std::string PredAbsRefiner::find_component_name(const Predicate& predicate) const {
    brannoc::Environment& env = transition_builder_->environment();
    Variables variables(env, *predicate.expression());
    if (variables.set().empty()) {
        return "";
    }
    // One variable is enough to name the component, because refine_precision gets here only after
    // is_predicate_global has returned false.
    const brannoc::Expression* first = *variables.set().begin();
    if (!brannoc::ExpressionBuilder::get_instance().is_expression_variable(env, *first)) {
        return "";
    }
    const std::string name = first->to_string();
    const std::size_t pos = name.find('$');
    assert(pos != std::string::npos && "pos != std::string::npos");
    // The component is what follows the first '$': speed$engine gives engine.
    return name.substr(pos + 1);
}

void PredAbsRefiner::set_highest_backtrack_point(
    CEx& cex, const std::vector<const ConcLoc*>& locations) const {
    if (locations.empty()) {
        return;
    }
    for (std::size_t j = 0; j < cex.length(); ++j) {
        assert(cex.label(j) != nullptr && "label != 0");
        const ART::ARTNode* node = cex.node_at(j + 1);
        assert(node != nullptr && "node != 0");
        const ConcLoc* loc = &node->state()->conc_location();
        // Addresses are compared, not contents, which works because refine_suffix took its
        // pointers from the states of nodes on this path. The matching node is j + 1, so j is the
        // index of its parent.
        if (loc == locations.front()) {
            cex.set_bt_point(static_cast<int>(j));
            return;
        }
    }
}

void PredAbsRefiner::set_last_cex_path(const CEx& cex) const {
    for (ConcLoc* location : last_cex_path_) {
        delete location;
    }
    last_cex_path_.clear();
    // A path of n steps has n + 1 nodes, so the bound is inclusive: length 3 stores four
    // locations.
    for (std::size_t k = 0; k <= cex.length(); ++k) {
        const ART::ARTNode* node = cex.node_at(k);
        assert(node != nullptr && "node != 0");
        last_cex_path_.push_back(new ConcLoc(node->state()->conc_location()));
    }
}

bool PredAbsRefiner::equals_last_cex_path(const CEx& cex) const {
    // Empty means that no path has been recorded yet, so the first path does not count as a
    // repeat.
    if (last_cex_path_.empty()) {
        return false;
    }
    for (std::size_t k = 0; k <= cex.length(); ++k) {
        if (k >= last_cex_path_.size()) {
            return false;
        }
        const ART::ARTNode* node = cex.node_at(k);
        assert(node != nullptr && "node != 0");
        if (!node->state()->conc_location().equals(*last_cex_path_[k])) {
            return false;
        }
    }
    return true;
}

} // namespace tarnwick
