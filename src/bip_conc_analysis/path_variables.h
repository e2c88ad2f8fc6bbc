/*
 * Asks the expression builder for a formula's variables, looks each one up in the environment and
 * inserts the symbol of its declared name into the caller's set.
 */
#ifndef TARNWICK_BIP_CONC_ANALYSIS_PATH_VARIABLES_H
#define TARNWICK_BIP_CONC_ANALYSIS_PATH_VARIABLES_H

#include <memory>
#include <set>

#include "expression_api/declaration.h"
#include "expression_api/environment.h"
#include "expression_api/expression_builder.h"
#include "src/bip_type_system/symbol.h"

namespace tarnwick {

// Adds the symbol of every declared variable the formula mentions, in either time step.
template <class SymbolSet>
void add_variable_symbols(brannoc::Environment& env, const brannoc::Expression& formula,
                          SymbolSet& symbols) {
    std::unique_ptr<std::set<brannoc::Expression*>> variables(
        brannoc::ExpressionBuilder::get_instance().all_variables(env, formula));
    for (brannoc::Expression* variable : *variables) {
        std::unique_ptr<brannoc::Declaration> decl(env.declaration(*variable));
        if (decl != nullptr) {
            symbols.insert(Symbol::symbol(decl->name()));
        }
        // The unique_ptr frees the set but not the handles in it, so each is deleted here, whether
        // it was declared or not.
        delete variable;
    }
}

} // namespace tarnwick

#endif
