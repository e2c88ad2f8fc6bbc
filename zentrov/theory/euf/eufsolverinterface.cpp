#include "zentrov/theory/euf/eufsolverinterface.h"

#include <algorithm>

namespace zent {

EufSolverInterface::EufSolverInterface(Configuration::Theory::Euf* config,
                                       TermManager* term_manager)
    : TheoryWithoutSolver(term_manager), config_(config), propagator_(nullptr) {}

EufSolverInterface::~EufSolverInterface() = default;

void EufSolverInterface::add_dyn_ack_tag(SymbolTag::tag tag) {
    if (std::find(dyn_ack_tags_.begin(), dyn_ack_tags_.end(), tag) == dyn_ack_tags_.end()) {
        dyn_ack_tags_.push_back(tag);
    }
}

void EufSolverInterface::build_model(const hsh::HashSet<const Term*>&) {}

const std::vector<const Term*>* EufSolverInterface::get_model_congruence_class(const Term*) {
    return nullptr;
}

} // namespace zent
