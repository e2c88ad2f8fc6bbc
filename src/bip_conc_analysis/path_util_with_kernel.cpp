/*
 * Gives each label of a path the set of symbols that its transition updates. A label's edge or
 * edge list becomes one transition, and extract_domain_symbols finds the declared name of each of
 * its variables and inserts the matching symbol.
 */
#include <cassert>
#include <memory>

#include "expression_api/declaration.h"
#include "expression_api/environment.h"
#include "src/bip_conc_analysis/cex_with_kernel.h"
#include "src/symexec/transition.h"
#include "src/symexec/transition_builder.h"

namespace tarnwick {

void PathUtilWithKernel::collect_transition_domains(const ARTWithKernelPath& path,
                                                    std::deque<symbols_t*>& domains) const {
    for (const Label* label : path.labels) {
        auto* symbols = new symbols_t();
        domains.push_back(symbols);
        // Null labels and interaction labels keep the empty set just queued, so the n-th set
        // appended belongs to the n-th label.
        if (label == nullptr || label->interaction != nullptr) {
            continue;
        }
        std::unique_ptr<Transition> transition;
        // A single edge takes precedence; the edge list is read only when edge is null.
        if (label->edge != nullptr) {
            transition.reset(transition_builder_->build_transition(*label->edge));
        } else if (label->edges != nullptr) {
            transition.reset(transition_builder_->build_transition(*label->edges));
        }
        if (transition != nullptr) {
            extract_domain_symbols(*transition, *symbols);
        }
    }
}

void PathUtilWithKernel::extract_domain_symbols(const Transition& transition,
                                                symbols_t& symbols) const {
    brannoc::Environment& env = transition_builder_->environment();
    for (const brannoc::Expression* variable : transition.variables()) {
        std::unique_ptr<brannoc::Declaration> decl(env.declaration(*variable));
        assert(decl != nullptr && "decl != 0");
        if (decl != nullptr) {
            symbols.insert(Symbol::symbol(decl->name()));
        }
    }
}

} // namespace tarnwick
