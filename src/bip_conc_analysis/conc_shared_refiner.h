#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_SHARED_REFINER_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_SHARED_REFINER_H

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/cinit/brannoc_env.h"
#include "core/utils/error_mgr.h"
#include "expression_api/environment.h"
#include "expression_api/expression.h"
#include "expression_api/expression_builder.h"
#include "expression_api/itp_constraint.h"
#include "src/analysis/predicate.h"
#include "src/bip_conc_analysis/conc_pred_abs_precision.h"
#include "src/cfa/cfa.h"
#include "src/symexec/transition.h"
#include "src/symexec/transition_builder.h"
#include "src/utils/logger.h"
#include "src/utils/time_limit.h"

namespace tarnwick {

// Interpolant generation figures of a refiner.
template <class RefinerStat> void reset_refiner_stat(RefinerStat& stat) {
    stat.generations = 0;
    stat.generation_time = 0.0;
}

template <class RefinerStat> void print_refiner_stat(const RefinerStat& stat, std::ostream& out) {
    out << "Interpolant-based refiner : " << std::endl;
    out << "  Number of interpolant generations : " << stat.generations << std::endl;
    out << "  Total time for interpolant generations : " << stat.generation_time << "s"
        << std::endl;
    out << "  Average time for interpolant generations : "
        << (stat.generations == 0 ? 0.0
                                  : stat.generation_time / static_cast<double>(stat.generations))
        << "s" << std::endl;
}

// The interpolant of the groups, or null when the library cannot give one (it raises its error
// through the error manager, whose handler is held for the call). A refinement stopped by the
// time limit, before the call or inside it, ends with vostrel::TimeLimitReached.
inline brannoc::Expression* interpolant_or_null(brannoc::Environment& env,
                                                brannoc::ItpConstraint& constraint,
                                                const std::vector<int>& groups) {
    vostrel::check_deadline();
    auto errors = static_cast<ErrorMgr_ptr>(BrannocEnv_get_value(
        brannoc::EnvironmentImpl::get(env).get_brannoc_environment(), ENV_ERROR_MANAGER));
    ErrorMgr_new_long_jmp(errors);
    try {
        brannoc::Expression* interpolant = constraint.interpolant(groups);
        ErrorMgr_cancel_long_jmp(errors);
        return interpolant;
    } catch (const BrannocError& error) {
        // The throw took the handler away.
        if (error.interrupted()) {
            throw vostrel::TimeLimitReached();
        }
        return nullptr;
    }
}

// One predicate per atom of the interpolant that is neither true nor false, appended in the
// atoms' order; the constant atoms are freed.
inline void append_atom_predicates(brannoc::Environment& env,
                                   const brannoc::Expression& interpolant,
                                   std::vector<Predicate*>& predicates) {
    const brannoc::ExpressionBuilder& builder = brannoc::ExpressionBuilder::get_instance();
    std::unique_ptr<std::vector<brannoc::Expression*>> atoms(
        builder.extract_atoms(env, interpolant));
    if (atoms == nullptr) {
        return;
    }
    for (brannoc::Expression* atom : *atoms) {
        if (builder.is_expression_true(env, *atom) || builder.is_expression_false(env, *atom)) {
            delete atom;
            continue;
        }
        predicates.push_back(new Predicate(atom, builder.expression_assoc_variable(env, *atom)));
    }
}

// Whether a predicate belongs to the global predicates in the glocal mode: it mentions port data
// ("_global_" variables, which any interaction may change), or variables of more than one
// component ("$" and the instance's name): a component's region changes only with the
// component's own steps, so it cannot hold what another component's step changes.
inline bool is_global_predicate(brannoc::Environment& env, const brannoc::Expression& predicate) {
    std::unique_ptr<std::set<brannoc::Expression*>> variables(
        brannoc::ExpressionBuilder::get_instance().all_variables(env, predicate));
    if (variables == nullptr) {
        return false;
    }
    bool global = false;
    std::string component;
    for (brannoc::Expression* variable : *variables) {
        const std::string name = variable->to_string();
        delete variable;
        const std::size_t dollar = name.find('$');
        if (name.find("_global_") != std::string::npos) {
            global = true;
        } else if (dollar != std::string::npos) {
            const std::string owner = name.substr(dollar + 1);
            global = global || (!component.empty() && owner != component);
            component = owner;
        }
    }
    return global;
}

// Adds every atom of the expressions to the global predicates; true when one was new.
inline bool add_global_atoms(brannoc::Environment& env,
                             const std::vector<std::unique_ptr<brannoc::Expression>>& expressions,
                             ConcPredAbsPrecision& precision) {
    bool added = false;
    for (const std::unique_ptr<brannoc::Expression>& expression : expressions) {
        std::vector<Predicate*> predicates;
        append_atom_predicates(env, *expression, predicates);
        for (Predicate* predicate : predicates) {
            if (precision.add_global_predicate(predicate)) {
                added = true;
            } else {
                delete predicate;
            }
        }
    }
    return added;
}

// Appends the guard of each edge (its condition over the values before the step).
inline void append_guards(TransitionBuilder& transition_builder,
                          const std::vector<const CFAEdge*>& edges,
                          std::vector<std::unique_ptr<brannoc::Expression>>& guards) {
    for (const CFAEdge* edge : edges) {
        if (edge == nullptr) {
            continue;
        }
        std::unique_ptr<Transition> transition(transition_builder.build_transition(*edge));
        if (transition->guard() != nullptr) {
            guards.emplace_back(transition->guard()->clone());
        }
    }
}

// The last resort of a refinement that found no new predicate where its precision rule puts
// them: the atoms of the path's non-trivial interpolants become global predicates, tracked at
// every location; when none of them is new, the atoms of the guards of the path's steps. True
// when the precision grew.
inline bool place_path_predicates_globally(
    TransitionBuilder& transition_builder,
    const std::vector<std::unique_ptr<brannoc::Expression>>& interpolants,
    const std::vector<const CFAEdge*>& path_edges, ConcPredAbsPrecision& precision) {
    brannoc::Environment& env = transition_builder.environment();
    bool added = add_global_atoms(env, interpolants, precision);
    if (!added) {
        std::vector<std::unique_ptr<brannoc::Expression>> guards;
        append_guards(transition_builder, path_edges, guards);
        added = add_global_atoms(env, guards, precision);
    }
    if (added) {
        vostrel::Logger::log << vostrel::Logger::level(2)
                             << "PredAbsRefiner: No new predicate at the chosen places; the "
                                "path's predicates become global predicates."
                             << vostrel::Logger::end;
    }
    return added;
}

} // namespace tarnwick

#endif
