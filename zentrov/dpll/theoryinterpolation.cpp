// Interpolation and proof export of theory proofs: the manager hands a
// single solver's proof to that solver and handles the proofs of theory
// combination itself.
#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/dpll/theorymanager.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/proof/eqitpmap.h"
#include "zentrov/proof/proofmanager.h"
#include "zentrov/proof/theoryatomclassifier.h"
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/cardinalitychecker.h"

#include <vector>

namespace zent {

using dpll::proof::TheoryProof;
using itp::EqItpMap;
using itp::TheoryAtomClassifier;
using proof::TheoryCombinationChain;

namespace {

// Releases the theory proofs of a split when it goes out of scope.
class SplitRefs {
public:
    SplitRefs() = default;
    SplitRefs(const SplitRefs&) = delete;
    SplitRefs& operator=(const SplitRefs&) = delete;
    // Releases in the reverse order of keep(), one reference for each proof kept.
    ~SplitRefs() {
        for (auto it = refs_.rbegin(); it != refs_.rend(); ++it) {
            (*it)->unref();
        }
    }
    // Takes over the caller's reference. Null is accepted, because the B part of a split may be
    // missing.
    void keep(proof::Proof* p) {
        if (p) {
            refs_.push_back(p);
        }
    }

private:
    std::vector<proof::Proof*> refs_;
};

// Null when the solver proof is of another kind, or is itself null; p must not be null.
TheoryCombinationChain* as_chain(const TheoryProof* p) {
    return dynamic_cast<TheoryCombinationChain*>(p->solver_proof);
}

} // namespace

// Tells c on which side e lies, so that the splits and the colour tests that follow can place it.
// An equality with an engine variable goes in as that atom; another is placed by its term status:
// 0 for A, 1 for B, 2 for neither.
void TheoryManager::classify_chain_equality(TheoryAtomClassifier* c, const Term* e) {
    const int var = dpll_->proxy_for_term(e);
    if (var >= 0) {
        c->add_atom(var);
        return;
    }
    // On a swapped classifier the atom classifier's B is A.
    auto term_status = [&](const Term* t) {
        if (!c->is_flipped()) {
            return classifier_->get_term_status(t);
        }
        // The sides are exchanged here: an A-pure term yields 1 and so ends up in add_B_atom. The
        // A test comes first and decides for a term that passes both.
        if (classifier_->term_is_A_pure(t)) {
            return 1;
        }
        return classifier_->term_is_B_pure(t) ? 0 : 2;
    };
    auto classify = [&](const Term* t) {
        const int status = term_status(t);
        if (status == 1) {
            c->add_B_atom(t);
        } else if (status == 0) {
            c->add_A_atom(t);
        }
        return status;
    };
    // Only an equality that belongs to neither side has its own sides placed one by one; a child
    // that is also of status 2 is added nowhere.
    if (classify(e) == 2) {
        for (std::size_t i = 0; i < e->get_arity(); ++i) {
            classify(e->get_child(i));
        }
    }
}

const Term* TheoryManager::get_theory_interpolant(TheoryAtomClassifier* c, TheoryProof* p) {
    if (!classifier_) {
        throw error("no AtomClassifier available");
    }
    if (!p) {
        throw error("no theory proof to interpolate");
    }
    // Tested before the origin solver, since a combination proof is recognised by its solver proof
    // alone and must be taken apart here.
    if (TheoryCombinationChain* chain = as_chain(p)) {
        return get_theory_combination_interpolant(c, chain);
    }
    if (p->origin_solver) {
        return p->origin_solver->get_theory_interpolant(c, p->solver_proof);
    }
    if (!cardinality_) {
        throw error("theory proof without a solver");
    }
    return cardinality_->get_theory_interpolant(c, p->solver_proof);
}

// Either part of the result may be null. The parts are new wrappers that the caller has to
// release, and they keep the origin solver of p, so get_theory_interpolant sends them to the same
// solver. Splits of mixed equalities are exchanged through map.
std::pair<TheoryProof*, TheoryProof*>
TheoryManager::split_mixed_proof(TheoryAtomClassifier* c, TheoryProof* p, EqItpMap& map) {
    if (!classifier_) {
        throw error("no AtomClassifier available");
    }
    if (!p) {
        throw error("no theory proof to split");
    }
    std::pair<proof::Proof*, proof::Proof*> parts;
    if (TheoryCombinationChain* chain = as_chain(p)) {
        parts = split_theory_combination_mixed_proof(c, chain, map);
    } else if (p->origin_solver) {
        parts = p->origin_solver->split_mixed_proof(c, p->solver_proof, map);
    } else {
        throw error("cardinality lemmas can't be split");
    }
    TheoryProof* a = parts.first ? new TheoryProof(p->origin_solver, parts.first) : nullptr;
    TheoryProof* b = parts.second ? new TheoryProof(p->origin_solver, parts.second) : nullptr;
    return {a, b};
}

// Starts from the interpolant of the root and folds in that of each link, in chain order: with and
// when the link's equality is B-colorable, with or when it is only A-colorable. For a root R, a
// B-colorable link with I1 and then an A-colorable one with I2, the result is (R and I1) or I2.
const Term* TheoryManager::get_theory_combination_interpolant(TheoryAtomClassifier* c,
                                                              TheoryCombinationChain* chain) {
    // One map serves all links and the root, so a split recorded for one proof is seen by those
    // after it.
    EqItpMap local(term_manager_);
    local.set_classifier(c);
    SplitRefs refs;
    std::vector<std::pair<const Term*, const Term*>> pairs;
    auto a_part_of = [&](std::pair<TheoryProof*, TheoryProof*> parts) {
        // Both parts are kept before the test, so that a B part without an A part is still
        // released when this throws.
        refs.keep(parts.first);
        refs.keep(parts.second);
        if (!parts.first) {
            throw error("theory proof split without an A part");
        }
        return parts;
    };
    for (const auto& link : chain->chain) {
        const Term* e = make_interface_equality(term_manager_, link.first->lhs, link.first->rhs);
        classify_chain_equality(c, e);
        auto parts = a_part_of(split_mixed_proof(c, link.second, local));
        const Term* ia = get_theory_interpolant(c, parts.first);
        // Looked up only after the link's proof has been split, since that call may be what
        // records the entry.
        const itp::EqItpInfo* split = local.find(e);
        if (split) {
            // A split equality is replaced by its halves. If x = y was split at t, x = t goes with
            // the A interpolant and y = t with the B interpolant below.
            pairs.emplace_back(make_interface_equality(term_manager_, split->a_part, split->c_part),
                               ia);
        } else {
            pairs.emplace_back(e, ia);
        }
        if (parts.second) {
            const Term* ib = get_theory_interpolant(c, parts.second);
            if (!split) {
                throw error("AB-mixed TheoryEq has not been split");
            }
            pairs.emplace_back(make_interface_equality(term_manager_, split->b_part, split->c_part),
                               ib);
        }
    }
    auto root = a_part_of(split_mixed_proof(c, chain->root, local));
    const Term* result = get_theory_interpolant(c, root.first);
    for (const auto& pr : pairs) {
        const int status = c->classify_atom(pr.first);
        // An equality that passes both tests is joined with and, because this one comes first.
        if (TheoryAtomClassifier::is_B_colorable(status)) {
            result = term_manager_->make_and(result, pr.second);
        } else if (TheoryAtomClassifier::is_A_colorable(status)) {
            result = term_manager_->make_or(result, pr.second);
        } else {
            throw error("AB-mixed TheoryEq has not been split");
        }
    }
    return result;
}

// Splits each link and then the root, and builds one chain for each part of the root. The second
// chain is null when the root has no B part. The given chain is left as it is, and the caller's
// map changes only on success.
std::pair<TheoryCombinationChain*, TheoryCombinationChain*>
TheoryManager::split_theory_combination_mixed_proof(TheoryAtomClassifier* c,
                                                    TheoryCombinationChain* chain, EqItpMap& map) {
    EqItpMap local(term_manager_);
    for (const auto& entry : map) {
        local.insert(entry.first, entry.second);
    }
    for (const auto& link : chain->chain) {
        // The chain's own equalities are dropped from the copy, so that the lookup below finds
        // only splits recorded during this call, not an entry of the same equality in the caller's
        // map.
        local.erase(make_interface_equality(term_manager_, link.first->lhs, link.first->rhs));
    }
    // Every proof taken from a split is released on an error.
    std::vector<std::pair<TheoryEq*, TheoryProof*>> links;
    TheoryProof* root_b = nullptr;
    TheoryProof* root_a = nullptr;
    auto drop = [&]() {
        for (auto& l : links) {
            l.first->destroy();
            if (l.second) {
                l.second->unref();
            }
        }
        if (root_a) {
            root_a->unref();
        }
        if (root_b) {
            root_b->unref();
        }
    };
    try {
        for (const auto& link : chain->chain) {
            const Term* e =
                make_interface_equality(term_manager_, link.first->lhs, link.first->rhs);
            classify_chain_equality(c, e);
            auto parts = split_mixed_proof(c, link.second, local);
            if (!parts.first) {
                // These parts are not in links yet, so drop() would miss them and they are
                // released by hand, as in the failure below.
                if (parts.second) {
                    parts.second->unref();
                }
                throw error("theory proof split without an A part");
            }
            if (parts.second) {
                const itp::EqItpInfo* split = local.find(e);
                if (!split) {
                    parts.first->unref();
                    parts.second->unref();
                    throw error("AB-mixed TheoryEq has not been split");
                }
                // One mixed link becomes two, each half with its own proof: a chain of three links
                // with one of them mixed yields four.
                links.emplace_back(new TheoryEq(split->a_part, split->c_part), parts.first);
                links.emplace_back(new TheoryEq(split->b_part, split->c_part), parts.second);
            } else {
                links.emplace_back(link.first->new_copy(), parts.first);
            }
        }
        auto parts = split_mixed_proof(c, chain->root, local);
        root_a = parts.first;
        root_b = parts.second;
    } catch (...) {
        drop();
        throw;
    }
    if (!root_a) {
        // This check stands outside the try block, so it has to clean up itself.
        drop();
        throw error("theory proof split without an A part");
    }
    TheoryCombinationChain* chain_a = new TheoryCombinationChain(root_a);
    TheoryCombinationChain* chain_b = root_b ? new TheoryCombinationChain(root_b) : nullptr;
    for (auto& l : links) {
        // Every link goes into both chains. The B chain gets a copy of the equality and an added
        // reference to the proof; the A chain takes the originals, which is why it comes second.
        if (chain_b) {
            if (l.second) {
                ++l.second->ref_count;
            }
            chain_b->add_to_chain(l.first->new_copy(), l.second);
        }
        chain_a->add_to_chain(l.first, l.second);
    }
    for (const auto& entry : local) {
        // Entries that the caller already had win over those of the local copy.
        if (!map.find(entry.first)) {
            map.insert(entry.first, entry.second);
        }
    }
    return {chain_a, chain_b};
}

// Null means that some part has no external form; a single such link or root makes the whole
// combination proof null.
ExternalProof* TheoryManager::get_external_proof(ProofManager* pm, TheoryProof* p) {
    if (!p || !p->solver_proof) {
        return nullptr;
    }
    if (ExternalProof* cached = pm->find_in_cache(p->solver_proof)) {
        return cached;
    }
    if (TheoryCombinationChain* chain = as_chain(p)) {
        // The order is the root, then for each link the term proof of its equality followed by the
        // proof that derives it, so two links give five children.
        std::vector<ExternalProof*> children;
        ExternalProof* root = get_external_proof(pm, chain->root);
        if (!root) {
            return nullptr;
        }
        children.push_back(root);
        for (const auto& link : chain->chain) {
            children.push_back(pm->get_term_proof(
                make_interface_equality(term_manager_, link.first->lhs, link.first->rhs)));
            ExternalProof* sub = get_external_proof(pm, link.second);
            if (!sub) {
                return nullptr;
            }
            children.push_back(sub);
        }
        return pm->new_ExternalProof("nelson-oppen", children.size(), children.data());
    }
    // A proof without an origin solver, as the cardinality checker's are, has no external form.
    return p->origin_solver ? p->origin_solver->get_external_proof(pm, p->solver_proof) : nullptr;
}

} // namespace zent
