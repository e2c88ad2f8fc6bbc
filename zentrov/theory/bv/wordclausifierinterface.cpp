/*
 * Picks the word bit-blaster for a mode and gives the interface empty backtracking hooks, so that
 * a clausifier with nothing to do at backtrack points need not override them.
 */
#include "zentrov/theory/bv/wordclausifierinterface.h"

#include "zentrov/theory/bv/aigwordclausifier.h"
#include "zentrov/theory/bv/wordclausifier.h"

namespace zent {
namespace bv {

WordClausifierInterface::~WordClausifierInterface() = default;

void WordClausifierInterface::push_backtrack_point() {}

void WordClausifierInterface::pop_backtrack_point() {}

std::unique_ptr<WordClausifierInterface> make_word_clausifier(TermManager* term_manager,
                                                              int bit_blast_mode) {
    if (bit_blast_mode == 0) {
        return std::make_unique<WordClausifier>(term_manager);
    }
    // Every mode but 0 lands here, and only 2 passes true.
    return std::make_unique<AigWordClausifier>(term_manager, bit_blast_mode == 2);
}

} // namespace bv
} // namespace zent
