#ifndef TARNWICK_BIP_CONC_ANALYSIS_PATH_UTIL_H
#define TARNWICK_BIP_CONC_ANALYSIS_PATH_UTIL_H

#include <deque>
#include <unordered_set>

#include "src/bip_type_system/symbol.h"

namespace tarnwick {

class ARTPath;
class Transition;
class TransitionBuilder;

// The variables each step of a path updates.
class PathUtil {
public:
    using symbols_t = std::unordered_set<const Symbol*, HashSymbol, EqSymbol>;

    explicit PathUtil(TransitionBuilder& transition_builder)
        : transition_builder_(&transition_builder) {}

    // Appends one new set per step, in path order; the caller owns the sets.
    void collect_transition_domains(ARTPath& path, std::deque<symbols_t*>& domains) const;
    // Adds the symbol of every variable the transition updates.
    void extract_domain_symbols(const Transition& transition, symbols_t& symbols) const;

private:
    TransitionBuilder* transition_builder_;
};

} // namespace tarnwick

#endif
