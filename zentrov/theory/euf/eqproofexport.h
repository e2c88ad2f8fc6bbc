// Equality proofs as external proof records, built through a proof
// manager's four record operations: find_in_cache, store_in_cache,
// new_ExternalProof and get_term_proof.
#ifndef ZENTROV_THEORY_EUF_EQPROOFEXPORT_H
#define ZENTROV_THEORY_EUF_EQPROOFEXPORT_H

#include "zentrov/proof/proof.h"
#include "zentrov/terms/term.h"
#include "zentrov/theory/euf/eqproof.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace zent {
namespace euf {

// Children before parents, each node once. A node of another kind (or a
// missing step) ends the walk; the result is the root's record, null when
// the root was not converted. true_term stands for equal arguments of a
// congruence.
template <class Manager>
auto export_eq_proof(Manager& manager, proof::Proof* root, const Term* true_term)
    -> decltype(manager.find_in_cache(root)) {
    using Record = std::remove_pointer_t<decltype(manager.find_in_cache(root))>;
    std::vector<proof::Proof*> stack{root};
    std::vector<Record*> children;
    auto record_of = [&manager](EqProof* q) { return manager.find_in_cache(q); };
    // Pushes the steps without a record; true when there were some.
    auto push_missing = [&](EqProof* q) {
        if (q && manager.find_in_cache(q)) {
            return false;
        }
        stack.push_back(q);
        return true;
    };
    auto make = [&](proof::Proof* p, const char* rule) {
        Record* r = manager.new_ExternalProof(rule, static_cast<std::uint64_t>(children.size()),
                                              children.data());
        manager.store_in_cache(p, r);
    };
    while (!stack.empty()) {
        proof::Proof* p = stack.back();
        if (p && manager.find_in_cache(p)) {
            stack.pop_back();
            continue;
        }
        children.clear();
        bool pushed = false;
        if (auto h = dynamic_cast<EqHyp*>(p)) {
            stack.pop_back();
            children.push_back(manager.get_term_proof(h->atom));
            make(p, "euf-hyp");
        } else if (auto t = dynamic_cast<EqTrans*>(p)) {
            for (EqProof* step : t->steps) {
                pushed = push_missing(step) || pushed;
            }
            if (pushed) {
                continue;
            }
            stack.pop_back();
            for (EqProof* step : t->steps) {
                children.push_back(record_of(step));
            }
            make(p, "euf-trans");
        } else if (auto c = dynamic_cast<EqCongr*>(p)) {
            for (EqProof* arg : c->arguments) {
                pushed = (arg && push_missing(arg)) || pushed;
            }
            if (pushed) {
                continue;
            }
            stack.pop_back();
            for (EqProof* arg : c->arguments) {
                children.push_back(arg ? record_of(arg) : manager.get_term_proof(true_term));
            }
            make(p, "euf-congr");
        } else if (auto n = dynamic_cast<EqNeq*>(p)) {
            if (push_missing(n->proof)) {
                continue;
            }
            stack.pop_back();
            children.push_back(manager.get_term_proof(n->atom));
            children.push_back(record_of(n->proof));
            make(p, "euf-neq");
        } else if (auto n = dynamic_cast<EqNumericNeq*>(p)) {
            if (push_missing(n->proof)) {
                continue;
            }
            stack.pop_back();
            children.push_back(manager.get_term_proof(n->left));
            children.push_back(manager.get_term_proof(n->right));
            children.push_back(record_of(n->proof));
            make(p, "euf-numneq");
        } else {
            break;
        }
    }
    return manager.find_in_cache(root);
}

} // namespace euf
} // namespace zent

#endif
