/*
 * Gathers, for each step of a path, the symbols of the variables that the step's edges update.
 * collect_transition_domains builds one transition per edge and passes it to
 * extract_domain_symbols, which turns the transition's variables into names through the builder's
 * environment.
 */
#include "src/bip_conc_analysis/path_util.h"

#include <cassert>
#include <memory>

#include "expression_api/declaration.h"
#include "expression_api/environment.h"
#include "src/bip_conc_analysis/cex.h"
#include "src/symexec/transition_builder.h"

namespace tarnwick {

void PathUtil::collect_transition_domains(ARTPath& path, std::deque<symbols_t*>& domains) const {
    for (std::size_t index = 1; index <= path.length(); ++index) {
        // The set is queued before the edges are read, so a step with only null edges still has
        // its own empty entry and domains stays aligned with the steps.
        auto* symbols = new symbols_t(193);
        domains.push_back(symbols);
        for (const CFAEdge* edge : path.step_edges(index)) {
            if (edge == nullptr) {
                continue;
            }
            std::unique_ptr<Transition> transition(transition_builder_->build_transition(*edge));
            extract_domain_symbols(*transition, *symbols);
        }
    }
}

void PathUtil::extract_domain_symbols(const Transition& transition, symbols_t& symbols) const {
    brannoc::Environment& env = transition_builder_->environment();
    for (const brannoc::Expression* variable : transition.variables()) {
        std::unique_ptr<brannoc::Declaration> decl(env.declaration(*variable));
        assert(decl != nullptr && "decl != 0");
        symbols.insert(Symbol::symbol(decl->name()));
    }
}

} // namespace tarnwick
