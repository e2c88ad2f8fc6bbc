#ifndef TARNWICK_CFA_CFA_TRANSFORMER_H
#define TARNWICK_CFA_CFA_TRANSFORMER_H

#include <memory>
#include <vector>

namespace tarnwick {

class CFA;

// Gives every reachable control location with outgoing edges, the entry excepted, a wait step:
// an edge on the port "wait_primitive" into a new wait location "I_" + the location's name,
// which takes over the location's former out-edges. Running it twice adds a second wait step.
class CFATransformer {
public:
    // Rewrites each automaton in place, in list order; no element may be null.
    void transform_cfa(const std::vector<std::unique_ptr<CFA>>& cfas);
};

} // namespace tarnwick

#endif
