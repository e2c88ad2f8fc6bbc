#ifndef TARNWICK_BIP_CONC_ANALYSIS_CONC_SHARED_REFINER_H
#define TARNWICK_BIP_CONC_ANALYSIS_CONC_SHARED_REFINER_H

#include <memory>
#include <ostream>
#include <vector>

#include "expression_api/environment.h"
#include "expression_api/expression.h"
#include "expression_api/expression_builder.h"
#include "src/analysis/predicate.h"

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

} // namespace tarnwick

#endif
