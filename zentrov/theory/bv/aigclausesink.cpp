/*
 * Gives each AIG node its literal, either the one reserved through preset or a new atom from the
 * wrapped sink, and records it in a map that the caller owns.
 */
#include "zentrov/theory/bv/aigclausesink.h"

namespace zent {
namespace bv {

AigClauseSink::AigClauseSink(TermManager* term_manager, ClauseSink& sink, Labels* labels,
                             std::vector<unsigned long>* new_labels)
    : term_manager_(term_manager), sink_(&sink), labels_(labels), new_labels_(new_labels),
      result(l_undef), preset_node_(0), preset_literal_(l_undef) {}

bool AigClauseSink::has_label(unsigned long node) const {
    return labels_->find(node) != labels_->end();
}

BvLit AigClauseSink::get_label(unsigned long node) const {
    // Requires has_label(node), because the lookup result is dereferenced directly.
    return labels_->find(node)->second;
}

void AigClauseSink::set_label(unsigned long node) {
    // While preset_literal_ is l_undef no preset is in force, so node 0 gets a fresh atom.
    const BvLit lit =
        preset_literal_ != l_undef && node == preset_node_ ? preset_literal_ : sink_->new_atom();
    (*labels_)[node] = lit;
    if (new_labels_) {
        new_labels_->push_back(node);
    }
}

void AigClauseSink::preset(unsigned long node, BvLit lit) {
    preset_node_ = node;
    preset_literal_ = lit;
}

} // namespace bv
} // namespace zent
