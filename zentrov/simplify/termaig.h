// Simplification of Boolean structure through an and-inverter graph.
#ifndef ZENTROV_SIMPLIFY_TERMAIG_H
#define ZENTROV_SIMPLIFY_TERMAIG_H

#include "zentrov/aig/aigmanager.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/utils/hashmap.h"

#include <string>

namespace zent {

// Translates and, or, not and iff into a graph and back; every other
// Boolean term becomes an input variable, numbered from 1 in the order in
// which terms first need one and kept for the simplifier's lifetime.
class TermAigSimplifier {
public:
    using edge = AigManager::edge;

    // Without an AIG manager, makes and owns one.
    TermAigSimplifier(TermManager* mgr, AigManager* aig);
    ~TermAigSimplifier();
    TermAigSimplifier(const TermAigSimplifier&) = delete;
    TermAigSimplifier& operator=(const TermAigSimplifier&) = delete;

    edge aig_var(const Term* t);
    // Only for numbers aig_var gave out.
    const Term* aig_term(int var) const;
    edge term2aig(const Term* t);
    const Term* aig2term(edge e);
    const Term* operator()(const Term* t) { return aig2term(term2aig(t)); }
    std::string aig2str(edge e) const;

    AigManager* get_aig_manager() const { return aig_; }

private:
    TermManager* mgr_;
    hsh::HashMap<int, const Term*> var2term_;
    hsh::HashMap<const Term*, int> term2var_;
    AigManager* aig_;
    int next_var_;
    bool owns_aig_;
};

} // namespace zent

#endif
