// The clause sink through which the CNF encoders of the AIG word clausifier
// write: it gives AIG nodes their literals (labels) and passes clauses on.
#ifndef ZENTROV_THEORY_BV_AIGCLAUSESINK_H
#define ZENTROV_THEORY_BV_AIGCLAUSESINK_H

#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/bv/bvlit.h"
#include "zentrov/theory/bv/clausesink.h"
#include "zentrov/utils/hashmap.h"

#include <vector>

namespace zent {
namespace bv {

// Labels live in the owner's map and outlive the sink, so that a node
// encoded once is an input of every later encoding.
class AigClauseSink {
public:
    using Labels = hsh::HashMap<unsigned long, BvLit>;

    // new_labels, when given, receives every node labelled through this
    // sink.
    AigClauseSink(TermManager* term_manager, ClauseSink& sink, Labels* labels,
                  std::vector<unsigned long>* new_labels);

    bool has_label(unsigned long node) const;
    // The label of a labelled node.
    BvLit get_label(unsigned long node) const;
    // The preset literal for the preset node, otherwise a fresh atom.
    void set_label(unsigned long node);
    // The node is to receive lit instead of a fresh atom.
    void preset(unsigned long node, BvLit lit);

    void clear_clause() { sink_->current_clause.clear(); }
    void add_literal(BvLit lit) { sink_->current_clause.push_back(lit); }
    void add_clause() { sink_->add_clause(); }

    TermManager* get_term_manager() const { return term_manager_; }

private:
    TermManager* term_manager_;
    ClauseSink* sink_;
    Labels* labels_;
    std::vector<unsigned long>* new_labels_;

public:
    // The literal of the encoded edge; l_undef until an encoder finishes.
    BvLit result;

private:
    unsigned long preset_node_;
    BvLit preset_literal_;
};

} // namespace bv
} // namespace zent

#endif
