// Values of bit-vector terms in a model of the main CDCL engine, read from
// the bits the eager solvers gave them.
#ifndef ZENTROV_THEORY_BV_EAGERBVMODELEVALUATOR_H
#define ZENTROV_THEORY_BV_EAGERBVMODELEVALUATOR_H

#include "zentrov/terms/term.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/bv/eagerclausesink.h"
#include "zentrov/theory/bv/wordclausifierinterface.h"
#include "zentrov/utils/hashmap.h"

#include <vector>

namespace zent {
namespace bv {
namespace eager {

// Made for one request; nothing is cached between requests.
class EagerBVModelEvaluator {
public:
    using TermMap = hsh::HashMap<const Term*, const Term*>;

    // Visits a term's parts before the term: a part with bits or a numeral
    // has its value, a terminal without bits is 0, and any other term is
    // rebuilt over its children's values, which the term manager folds.
    class EvaluatorVisitor {
    public:
        // The memo is the caller's.
        EvaluatorVisitor(EagerBVModelEvaluator* evaluator, TermMap* memo, bool from_model);
        // The term visitor's protocol: entering, 0 stops, 1 skips the
        // children, 2 enters them; leaving, 0 stops.
        int visit(const Term* u, bool entering);

    private:
        EagerBVModelEvaluator* evaluator_;
        TermMap* memo_;
        std::vector<const Term*> args_;
        bool from_model_;
    };

    // None of the three is owned.
    EagerBVModelEvaluator(TermManager* term_manager, WordClausifierInterface* clausifier,
                          EagerClauseSink* sink);

    // The numeral spelled by t's bits; without bits, t's structural value
    // (when evaluate_structure is set and t is not terminal), t itself for a
    // numeral, else null. Terms that are no bit-vectors have no value.
    const Term* operator()(const Term* t, bool evaluate_structure, bool from_model);
    // Folds t over the values of its parts with simplification on; null when
    // a part has no value.
    const Term* evaluate_with_current_model(const Term* t, bool from_model);

private:
    TermManager* term_manager_;
    WordClausifierInterface* clausifier_;
    EagerClauseSink* sink_;
};

} // namespace eager
} // namespace bv
} // namespace zent

#endif
