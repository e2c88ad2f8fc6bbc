// Negation normal form over the connectives and, or, not and iff; every
// other term is an atom and is never entered.
#ifndef ZENTROV_EXISTELIM_NNFCONVERTER_H
#define ZENTROV_EXISTELIM_NNFCONVERTER_H

#include "zentrov/terms/term.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/terms/theorylit.h"
#include "zentrov/utils/hashmap.h"

#include <vector>

namespace zent {
namespace existelim {

class NnfConverter {
public:
    explicit NnfConverter(TermManager* mgr) : mgr_(mgr) {}
    NnfConverter(const NnfConverter&) = delete;
    NnfConverter& operator=(const NnfConverter&) = delete;

    const Term* operator()(const Term* formula);

private:
    bool is_connective(const Term* t) const;
    // Phase 1: equivalences rewritten as conjunctions of implications.
    const Term* remove_iffs(const Term* formula);
    // Phase 2: negations pushed down to the atoms.
    const Term* push_negations(const Term* formula);

    TermManager* mgr_;
    // Key: the term, bit 0 set when it is to be negated.
    hsh::HashMap<TheoryLit, const Term*> nnf_cache_;
    hsh::HashMap<const Term*, const Term*> iff_free_cache_;
    std::vector<const Term*> stack_;
    std::vector<bool> polarities_;
    std::vector<const Term*> children_;
};

} // namespace existelim
} // namespace zent

#endif
