/*
 * Rewrites a resolution proof so that resolutions on mixed atoms move towards the leaves, which is
 * what "raise" means here. make_ie_local() lists the chains with a mixed pivot, turns each into
 * single-step resolutions with make_binary(), raises the mixed ones with do_raise() and then
 * rebuilds the rest of the proof around the results. The literal sets in clause_sets_ record what
 * nodes prove; rewriting can shorten a clause, and the sets show when a later resolution has lost
 * its pivot. The maps last for one run and are emptied by reset().
 */
#include "zentrov/proof/ielocalproofbuilder.h"

#include "zentrov/dpll/dpllsolver.h"
#include "zentrov/proof/atomclassifier.h"
#include "zentrov/terms/termmanager.h"

#include <iostream>

namespace zent {
namespace itp {

using dpll::lit_neg;
using dpll::lit_sign;
using dpll::lit_var;
using dpll::proof::ClauseHyp;
using dpll::proof::TheoryLemma;
using proof::ProofLitSet;

// Nodes made here are borrowed by the algorithms: they are owned by
// new_nodes_ until reset, and by the links that point at them.

IeLocalProofBuilder::IeLocalProofBuilder(AtomClassifier* classifier)
    : atom_classifier_(classifier) {}

IeLocalProofBuilder::~IeLocalProofBuilder() {
    reset();
}

// The maps refer to nodes by address, so they are emptied together with the nodes; a stale entry
// could otherwise be taken for that of a later node at the same address.
void IeLocalProofBuilder::reset() {
    clause_sets_.clear();
    rewritten_.clear();
    raised_.clear();
    binarised_.clear();
    while (!new_nodes_.empty()) {
        Chain* c = new_nodes_.back();
        new_nodes_.pop_back();
        c->unref();
    }
}

// Takes over one reference to the premise, which is why callers raise its count first. The new
// node's own first reference belongs to new_nodes_ and is dropped by reset().
IeLocalProofBuilder::Chain* IeLocalProofBuilder::new_res(Proof* premise) {
    Chain* c = new Chain(premise);
    new_nodes_.push_back(c);
    return c;
}

bool IeLocalProofBuilder::must_raise(Lit l) const {
    const std::vector<const Term*>& terms = atom_classifier_->get_dpll_solver()->get_var_terms();
    const int v = lit_var(l);
    // A variable without a term cannot be classified and stays where it is.
    if (v < 0 || static_cast<std::size_t>(v) >= terms.size() || !terms[v]) {
        return false;
    }
    return atom_classifier_->term_is_mixed(terms[v]);
}

IeLocalProofBuilder::Proof* IeLocalProofBuilder::get_raised(Proof* p) const {
    auto it = raised_.find(p);
    return it == raised_.end() ? p : it->second;
}

// A node may be recorded again with the same replacement, or move on from standing for itself.
// Exchanging one real replacement for another is an error, since earlier results may already be
// built on the first.
void IeLocalProofBuilder::set_raised(Proof* p, Proof* replacement) {
    auto it = raised_.find(p);
    if (it != raised_.end() && it->second != replacement && it->second != p) {
        throw error("set_raised on an already-raised proof");
    }
    raised_[p] = replacement;
}

// A node without a literal set also answers false, which stitch() takes as "the pivot is gone".
// Sets must therefore be filled in before nodes are stitched.
bool IeLocalProofBuilder::has_lit(Proof* n, Lit l) const {
    auto it = clause_sets_.find(n);
    return it != clause_sets_.end() && it->second.find(l);
}

// Adds to the set the node already has and does not replace it.
void IeLocalProofBuilder::update_lit_set(Proof* n, const dpll::Clause* c) {
    ProofLitSet& s = clause_sets_[n];
    for (std::uint32_t i = 0; i < c->size(); ++i) {
        s.insert((*c)[i]);
    }
}

void IeLocalProofBuilder::update_lit_set(Proof* source, Proof* target) {
    auto it = clause_sets_.find(source);
    ProofLitSet& t = clause_sets_[target];
    if (it != clause_sets_.end()) {
        t.insert(it->second);
    }
}

// Erases both signs, so it does not matter which premise held which.
void IeLocalProofBuilder::remove_pivot_from_lit_set(Proof* n, Lit l) {
    ProofLitSet& s = clause_sets_[n];
    s.erase(l);
    s.erase(lit_neg(l));
}

namespace {

// Premises in the order the traversals push them.
template <class F> void for_premises(dpll::proof::BooleanResolutionChain* c, F f) {
    f(c->first);
    for (const auto& step : c->steps) {
        f(step.premise);
    }
}

// Walks the proof DAG below root in post-order, skipping nodes for which `done` holds: `leaf` gets
// a node that is no resolution chain, `on_chain` a chain whose premises are all done. Both must
// make `done` hold for the node they get.
template <class Done, class Leaf, class OnChain>
void post_order(proof::Proof* root, Done done, Leaf leaf, OnChain on_chain) {
    // An explicit stack keeps deep proofs from exhausting the call stack. A premise shared by
    // several chains can be on it more than once; the `done` test drops the later copies.
    std::vector<proof::Proof*> stack{root};
    while (!stack.empty()) {
        proof::Proof* p = stack.back();
        if (done(p)) {
            stack.pop_back();
            continue;
        }
        auto* c = dynamic_cast<dpll::proof::BooleanResolutionChain*>(p);
        if (!c) {
            stack.pop_back();
            leaf(p);
            continue;
        }
        bool pushed = false;
        for_premises(c, [&](proof::Proof* q) {
            if (!done(q)) {
                stack.push_back(q);
                pushed = true;
            }
        });
        // The chain stays on the stack below its premises and is looked at again once they are
        // done.
        if (pushed) {
            continue;
        }
        stack.pop_back();
        on_chain(c);
    }
}

// Covers AllSatNewClause too, which derives from ClauseHyp. Null means the node is no leaf with a
// clause.
const dpll::Clause* leaf_clause(proof::Proof* p) {
    if (auto h = dynamic_cast<ClauseHyp*>(p)) {
        return h->hyp_clause;
    }
    if (auto l = dynamic_cast<TheoryLemma*>(p)) {
        return l->lemma_clause;
    }
    return nullptr;
}

} // namespace

// Lists chains after the chains they depend on. rewritten_ serves here just as the set of visited
// nodes and must be cleared at the end: make_ie_local() would take the leftover entries for
// finished rewrites.
void IeLocalProofBuilder::find_subproofs_to_rewrite(Proof* root, std::vector<Chain*>& out) {
    post_order(
        root, [&](Proof* p) { return rewritten_.find(p) != rewritten_.end(); },
        [&](Proof* p) { rewritten_[p] = p; },
        [&](Chain* c) {
            rewritten_[c] = c;
            for (auto it = c->steps.rbegin(); it != c->steps.rend(); ++it) {
                if (must_raise(it->pivot)) {
                    out.push_back(c);
                    break;
                }
            }
        });
    rewritten_.clear();
}

// Splits a chain into nested nodes of one step each: first with steps (l1, q1), (l2, q2) becomes
// ((first, l1, q1), l2, q2). Literal sets are computed along the way. The caller gets a reference
// of its own to the result.
IeLocalProofBuilder::Proof* IeLocalProofBuilder::make_binary(Proof* root) {
    post_order(
        root, [&](Proof* p) { return binarised_.find(p) != binarised_.end(); },
        [&](Proof* p) {
            binarised_[p] = p;
            if (const dpll::Clause* c = leaf_clause(p)) {
                update_lit_set(p, c);
            }
        },
        [&](Chain* d) {
            Proof* f = binarised_[d->first];
            if (f) {
                ++f->ref_count;
            }
            Chain* n = new Chain(f);
            update_lit_set(f, n);
            for (std::size_t i = 0; i < d->steps.size(); ++i) {
                const Lit l = d->steps[i].pivot;
                Proof* q = binarised_[d->steps[i].premise];
                if (q) {
                    ++q->ref_count;
                }
                n->add_to_chain(l, q);
                update_lit_set(q, n);
                remove_pivot_from_lit_set(n, l);
                if (i + 1 < d->steps.size()) {
                    // The wrapper takes over the reference that n was created with, so inner nodes
                    // are owned by the node around them and just the outermost goes into
                    // new_nodes_.
                    Chain* wrap = new Chain(n);
                    update_lit_set(n, wrap);
                    n = wrap;
                }
            }
            binarised_[d] = n;
            new_nodes_.push_back(n);
        });
    Proof* result = binarised_[root];
    if (result) {
        ++result->ref_count;
    }
    return result;
}

// True if r is an in-order merge of both premises' literals without the pivot. With p1 = [~l, 2,
// 6], p2 = [l, 4] and r = [2, 4, 6] all are used up. With p2 = [l, 4, 6] the answer is false
// although the sets agree, because the second 6 is left over; stitch() then computes the set
// itself.
bool IeLocalProofBuilder::lit_set_contained(Proof* r, Proof* p1, Lit l, Proof* p2) const {
    static const std::vector<Lit> none;
    auto lits_of = [&](Proof* n) -> const std::vector<Lit>& {
        auto it = clause_sets_.find(n);
        return it == clause_sets_.end() ? none : it->second.lits();
    };
    const std::vector<Lit>& a = lits_of(p1);
    const std::vector<Lit>& b = lits_of(p2);
    const Lit skip_a = lit_neg(l);
    const Lit skip_b = l;
    std::size_t i = 0;
    std::size_t j = 0;
    auto advance = [](const std::vector<Lit>& v, std::size_t& k, Lit skip) {
        while (k < v.size() && v[k] == skip) {
            ++k;
        }
    };
    for (Lit x : lits_of(r)) {
        advance(a, i, skip_a);
        advance(b, j, skip_b);
        if (i < a.size() && a[i] == x) {
            ++i;
        } else if (j < b.size() && b[j] == x) {
            ++j;
        } else {
            return false;
        }
    }
    advance(a, i, skip_a);
    advance(b, j, skip_b);
    return i == a.size() && j == b.size();
}

// Resolves p1, which should hold the negation of l, with p2, which should hold l. If a premise
// lacks its literal, its clause is already part of what the resolution would prove, and it is
// returned as it is. `orig` merely offers a literal set to copy, kept if it fits the new node.
IeLocalProofBuilder::Proof* IeLocalProofBuilder::stitch(Proof* p1, Lit l, Proof* p2, Proof* orig) {
    if (!has_lit(p1, lit_neg(l))) {
        return p1;
    }
    if (!has_lit(p2, l)) {
        return p2;
    }
    ++p1->ref_count;
    Chain* r = new_res(p1);
    ++p2->ref_count;
    r->add_to_chain(l, p2);
    if (orig) {
        update_lit_set(orig, r);
        if (lit_set_contained(r, p1, l, p2)) {
            return r;
        }
        // The copied set did not match, so it is emptied before the union is built; otherwise
        // literals of `orig` would remain.
        clause_sets_[r].clear();
    }
    update_lit_set(p1, r);
    update_lit_set(p2, r);
    remove_pivot_from_lit_set(r, l);
    return r;
}

// Moves the resolution at P towards the leaves as far as it goes and records the outcome for P.
// The premises are first put in order so that the pivot p is positive, L holds its negation and R
// holds p.
IeLocalProofBuilder::Proof* IeLocalProofBuilder::do_raise(Proof* P) {
    Proof* result = P;
    if (P && is_single_step(P)) {
        Proof* A = get_first(P);
        Proof* B = get_second(P);
        const Lit l = get_pivot(P);
        const bool swapped = lit_sign(l);
        Proof* L = swapped ? B : A;
        Proof* R = swapped ? A : B;
        const Lit p = swapped ? lit_neg(l) : l;
        const bool l_chain = is_single_step(L);
        const bool r_chain = is_single_step(R);
        if (!l_chain && !r_chain) {
            if (swapped) {
                ++L->ref_count;
                Chain* n = new_res(L);
                ++R->ref_count;
                n->add_to_chain(p, R);
                update_lit_set(P, n);
                // The left chain is passed if its own pivot is not mixed; a mixed one stays above
                // P. Failing that, a chain on the right is passed.
                result = n;
            }
        } else if (l_chain && !must_raise(get_pivot(L))) {
            result = raise_through_chain(L, R, p, P, true);
        } else if (r_chain) {
            result = raise_through_chain(R, L, p, P, false);
        }
    }
    if (P) {
        set_raised(P, result);
    }
    return result;
}

// Raises the resolution of P (pivot p) past the resolution chain on one side of it: the chain
// is the left premise when chain_left, otherwise the right one.
IeLocalProofBuilder::Proof* IeLocalProofBuilder::raise_through_chain(Proof* chain, Proof* other,
                                                                     Lit p, Proof* P,
                                                                     bool chain_left) {
    auto join = [&](Proof* c) {
        return chain_left ? stitch(c, p, other, nullptr) : stitch(other, p, c, nullptr);
    };
    // The chain resolves `first`, holding the negation of q, with `second`, holding q. in_chain is
    // the sign of p on the chain's side, and c1 and c2 tell which of the two brings it in.
    Proof* first = get_first(chain);
    Proof* second = get_second(chain);
    Lit q = get_pivot(chain);
    const Lit in_chain = chain_left ? lit_neg(p) : p;
    const bool c1 = has_lit(first, in_chain);
    const bool c2 = has_lit(second, in_chain);
    // Both premises bring p in, so `other` is resolved with each and q comes last. From {~p, ~q,
    // a}, {~p, q, b} and other {p, c} come {~q, a, c} and {q, b, c}, then {a, b, c}.
    if (c1 && c2) {
        // P's clause keeps the literal of q that `other` contains, so one joined half already
        // proves a subset of it and the resolution on q can go.
        if (has_lit(other, lit_neg(q))) {
            return do_raise(join(first));
        }
        if (has_lit(other, q)) {
            return do_raise(join(second));
        }
        Proof* t1 = join(first);
        Proof* t2 = join(second);
        Proof* r1 = do_raise(t1);
        Proof* r2 = do_raise(t2);
        return stitch(r1, q, r2, P);
    }
    // X is the premise that holds the literal of p, Y the one without it. When they trade places q
    // is negated, so that X still holds the negation of q and Y holds q.
    Proof* X = first;
    Proof* Y = second;
    if (!c1) {
        X = second;
        Y = first;
        q = lit_neg(q);
    }
    if (has_lit(other, lit_neg(q))) {
        return do_raise(join(X));
    }
    if (has_lit(other, q)) {
        // Y subsumes P's clause and is raised already. Raising it again would
        // move its own resolution, which need not be on a mixed atom, below
        // the mixed resolutions under it.
        return Y;
    }
    // Here {~p, ~q, a}, {q, b} and other {p, c} first give {~q, a, c} and then {a, b, c}. Raising
    // may shorten the inner clause until q is gone, a case stitch() handles.
    Proof* inner = join(X);
    return stitch(do_raise(inner), q, Y, P);
}

// Works on the binary copy of c, premises first, so both premises are in final form when a node is
// reached. binarised_ and raised_ outlive the call: a listed chain nested in a later one is not
// processed twice.
void IeLocalProofBuilder::do_make_ie_local(Chain* c) {
    Proof* B = make_binary(c);
    post_order(
        B, [&](Proof* p) { return raised_.find(p) != raised_.end(); },
        [&](Proof* p) { set_raised(p, p); },
        [&](Chain* b) {
            if (b->steps.empty()) {
                // Proves the clause of its first premise.
                set_raised(b, get_raised(b->first));
                return;
            }
            Proof* F = get_first(b);
            Proof* S = get_second(b);
            const Lit l = get_pivot(b);
            Proof* rf = get_raised(F);
            Proof* rs = get_raised(S);
            Proof* res;
            if (!must_raise(l)) {
                // Unchanged premises allow the node itself to be reused; otherwise the resolution
                // is repeated on the raised ones.
                res = rf == F && rs == S ? b : stitch(rf, l, rs, b);
            } else {
                res = stitch(rf, l, rs, b);
                // If stitch() returned a premise, no new resolution exists and that premise has
                // been raised already.
                if (res != rf && res != rs) {
                    res = do_raise(res);
                }
            }
            set_raised(b, res);
        });
    rewritten_[c] = get_raised(B);
    if (B) {
        // Drops the reference from make_binary(); new_nodes_ still keeps the node alive.
        B->unref();
    }
}

// Fills in the sets below root that are still absent and stops at nodes that have one. A leaf
// without a clause is an error, as nothing is known about what it proves.
void IeLocalProofBuilder::build_lit_set(Proof* root) {
    post_order(
        root, [&](Proof* p) { return has_lit_set(p); },
        [&](Proof* p) {
            const dpll::Clause* clause = leaf_clause(p);
            if (!clause) {
                throw error("unrecognized proof step");
            }
            update_lit_set(p, clause);
        },
        [&](Chain* c) {
            update_lit_set(c->first, c);
            for (const auto& step : c->steps) {
                update_lit_set(step.premise, c);
                remove_pivot_from_lit_set(c, step.pivot);
            }
        });
}

// Returns a chain with a reference for the caller, also when nothing had to be rewritten and root
// itself comes back. The clause proved may be a subset of root's.
IeLocalProofBuilder::Chain* IeLocalProofBuilder::make_ie_local(Chain* root) {
    reset();
    std::vector<Chain*> listed;
    find_subproofs_to_rewrite(root, listed);
    if (listed.empty()) {
        ++root->ref_count;
        return root;
    }
    Proof* result = nullptr;
    try {
        for (Chain* c : listed) {
            do_make_ie_local(c);
        }
        // Rebuilds the proof from the leaves down. Listed chains already have an entry in
        // rewritten_, so the walk does not enter them.
        std::vector<Proof*> stack{root};
        while (!stack.empty()) {
            Proof* p = stack.back();
            if (rewritten_.find(p) != rewritten_.end()) {
                stack.pop_back();
                continue;
            }
            Chain* c = as_chain(p);
            if (!c) {
                if (!leaf_clause(p)) {
                    throw error("unrecognized proof rule");
                }
                stack.pop_back();
                rewritten_[p] = p;
                continue;
            }
            bool pushed = false;
            for_premises(c, [&](Proof* q) {
                if (rewritten_.find(q) == rewritten_.end()) {
                    stack.push_back(q);
                    pushed = true;
                }
            });
            if (pushed) {
                continue;
            }
            stack.pop_back();
            std::vector<Proof*> children;
            bool changed = false;
            for_premises(c, [&](Proof* q) {
                children.push_back(rewritten_[q]);
                changed = changed || children.back() != q;
            });
            if (!changed) {
                rewritten_[c] = c;
                continue;
            }
            bool tracked = false;
            for (Proof* q : children) {
                tracked = tracked || has_lit_set(q);
            }
            // One known set means that a premise may prove less than before. All premises then
            // need sets, or the pivot tests below would take an absent set for an absent pivot.
            if (tracked) {
                for (Proof* q : children) {
                    build_lit_set(q);
                }
            }
            ++children[0]->ref_count;
            Chain* r = new_res(children[0]);
            if (tracked) {
                update_lit_set(children[0], r);
            }
            // children[0] stands for c->first, so step i uses children[i + 1].
            for (std::size_t i = 0; i < c->steps.size(); ++i) {
                const Lit l = c->steps[i].pivot;
                Proof* q = children[i + 1];
                if (!tracked) {
                    ++q->ref_count;
                    r->add_to_chain(l, q);
                } else if (!has_lit(r, lit_neg(l))) {
                    continue;
                } else if (!has_lit(q, l)) {
                    ++q->ref_count;
                    r = new_res(q);
                    update_lit_set(q, r);
                } else {
                    ++q->ref_count;
                    r->add_to_chain(l, q);
                    update_lit_set(q, r);
                    remove_pivot_from_lit_set(r, l);
                }
            }
            // With every step gone the first premise stands in directly, which avoids an empty
            // chain inside the proof.
            rewritten_[c] = r->has_steps() ? r : r->first;
        }
        result = rewritten_[root];
        // Taken before reset() drops the builder's references; the result then keeps alive the
        // nodes it links to.
        ++result->ref_count;
    } catch (...) {
        reset();
        throw;
    }
    reset();
    Chain* chain = as_chain(result);
    if (!chain) {
        // A whole proof reduced to one leaf: wrapped in a chain without steps,
        // which takes over the reference.
        chain = new Chain(result);
    }
    return chain;
}

// ---- Debug log -------------------------------------------------------------------

void IeLocalProofBuilder::log_proof(Proof* p, int depth) {
    hsh::HashMap<Proof*, int> ids;
    int counter = 1;
    do_log_proof(p, depth, ids, counter);
    std::cout << "\n";
    std::cout.flush();
}

void IeLocalProofBuilder::do_log_proof(Proof* p, int depth, hsh::HashMap<Proof*, int>& ids,
                                       int& counter) {
    std::cout << std::string(static_cast<std::size_t>(depth), ' ');
    auto known = ids.find(p);
    if (known != ids.end()) {
        std::cout << "#" << known->second;
        return;
    }
    ++counter;
    ids[p] = counter;
    std::cout << "@" << counter;
    DpllSolver* dpll = atom_classifier_->get_dpll_solver();
    const std::vector<const Term*>& terms = dpll->get_var_terms();
    // The cast turns a negative variable into a huge index, which fails the bound like one past
    // the end.
    auto atom = [&](int v) -> const Term* {
        return static_cast<std::size_t>(v) < terms.size() ? terms[v] : nullptr;
    };
    // Literals with a term print as text, negated ones with "!"; the others print as a bare
    // variable, such as <7> or <~7>.
    auto clause_lits = [&](const dpll::Clause* c) {
        for (std::uint32_t i = 0; i < c->size(); ++i) {
            const Lit l = (*c)[i];
            if (const Term* t = atom(lit_var(l))) {
                std::cout << (lit_sign(l) ? "!" : "")
                          << dpll->get_term_manager()->to_shallow_str_literal(t) << " ";
            } else {
                std::cout << "<" << (lit_sign(l) ? "~" : "") << lit_var(l) << "> ";
            }
        }
    };
    if (auto h = dynamic_cast<ClauseHyp*>(p)) {
        std::cout << "(HYP: ";
        clause_lits(h->hyp_clause);
    } else if (auto c = as_chain(p)) {
        std::cout << "(RES:\n";
        do_log_proof(c->first, depth + 1, ids, counter);
        for (const auto& step : c->steps) {
            if (const Term* t = atom(lit_var(step.pivot))) {
                std::cout << " [" << dpll->get_term_manager()->to_shallow_str_literal(t) << "]\n";
            } else {
                std::cout << " [<" << (lit_sign(step.pivot) ? "~" : "") << lit_var(step.pivot)
                          << ">]\n";
            }
            do_log_proof(step.premise, depth + 1, ids, counter);
        }
    } else if (auto t = dynamic_cast<TheoryLemma*>(p)) {
        std::cout << "(TLEMMA: ";
        clause_lits(t->lemma_clause);
    } else {
        std::cout << "(PROOF: " << static_cast<const void*>(p) << ")";
        std::cout.flush();
        return;
    }
    std::cout << ")";
    std::cout.flush();
}

} // namespace itp
} // namespace zent
