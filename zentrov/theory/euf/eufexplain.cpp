// Why two terms are equal, why the e-graph is inconsistent and why an atom
// was deduced: explanations as sets of asserted atoms, read off the
// explanation forest, and their proofs.
#include "zentrov/terms/termmanager.h"
#include "zentrov/theory/euf/eufsolver.h"
#include "zentrov/utils/exception.h"
#include "zentrov/utils/varsetter.h"

#include <algorithm>
#include <sstream>

namespace zent {
namespace euf {

namespace {

// Ascending ids make the key independent of direction: nodes 7 and 3 give (3, 7) in either order,
// so both directions share one cache entry.
Solver::NodePair ordered(const EqNode* a, const EqNode* b) {
    return a->id < b->id ? Solver::NodePair(a, b) : Solver::NodePair(b, a);
}

void append_all(const hsh::HashSet<const Term*>& set, std::vector<const Term*>& out) {
    for (const Term* t : set) {
        out.push_back(t);
    }
}

} // namespace

// Starts a new request. The two proof caches borrow their pointers without a reference of their
// own, so entries must not outlive the request whose proofs they name. The hypothesis table, which
// owns references, is left alone.
void Solver::explain_clear_helpers() {
    explain_atoms_.clear();
    trans_cache_.clear();
    congr_cache_.clear();
    congruence_pairs_.clear();
    top_level_ = false;
    transitivity_steps_.clear();
}

// A hit means that the pair's atoms were already collected in this request, so the caller adds
// nothing. The proof may still be null on a hit: proofs are off, or the pair is a congruence still
// being explained. A non-null proof comes with a new reference for the caller.
bool Solver::explain_find_in_cache(EqNode* a, EqNode* b, ProofCache& cache, EqProof*& proof) const {
    auto it = cache.find(ordered(a, b));
    if (it == cache.end()) {
        return false;
    }
    proof = nullptr;
    if (proof_generation_ && it->second) {
        proof = it->second;
        ++proof->ref_count;
    }
    return true;
}

EqProof* Solver::make_hyp_proof(const Term* atom) const {
    if (mgr_->is_equality(atom->get_symbol(), nullptr)) {
        return new EqHyp(atom->get_child(0), atom->get_child(1), atom);
    }
    return new EqHyp(atom, mgr_->make_true(), atom);
}

// An edge may link terms that are not the atom's own sides. The hypothesis is new and not yet
// shared, so its sides can be overwritten with the pair; if they already match in either direction
// they are kept.
EqProof* Solver::make_pair_hyp(const Term* a, const Term* b, const Term* atom) const {
    EqHyp* h = static_cast<EqHyp*>(make_hyp_proof(atom));
    if ((h->left == a && h->right == b) || (h->left == b && h->right == a)) {
        return h;
    }
    h->left = a;
    h->right = b;
    return h;
}

// Null means that no asserted atom is recorded for the pair; explain_edge then treats the edge as
// a congruence.
const Term* Solver::get_hyp(const Term* a, const Term* b) const {
    auto it = reasons_.find(term_key(a, b));
    return it == reasons_.end() ? nullptr : it->second;
}

EqProof* Solver::get_hyp_proof(const Term* a, const Term* b) {
    const TermPair key = term_key(a, b);
    auto it = hyp_proofs_.find(key);
    if (it != hyp_proofs_.end()) {
        ++it->second->ref_count;
        return it->second;
    }
    const Term* atom = get_hyp(a, b);
    if (!atom) {
        return nullptr;
    }
    EqProof* p = make_pair_hyp(a, b, atom);
    hyp_proofs_[key] = p;
    // One reference stays with the table and one goes to the caller.
    ++p->ref_count;
    return p;
}

bool Solver::is_up(const Term* atom) const {
    return atom->get_symbol()->get_output_type() == mgr_->get_bool_type() &&
           !mgr_->is_equality(atom->get_symbol(), nullptr);
}

// Tells whether a violated disequality stands for an atom asserted false. That holds for
// equalities and the two order symbols; another atom found with its two sides equal is reported as
// a positive premise.
bool Solver::neq_needs_negation(const Term* atom) const {
    const Symbol* s = atom->get_symbol();
    return mgr_->is_equality(s, nullptr) || s == mgr_->get_rational_order_symbol() ||
           s == mgr_->get_integer_order_symbol();
}

// Explains one forest edge. A recorded atom takes precedence, and only an edge without one is
// opened up into its arguments. The atom is collected even when no proof is built.
EqProof* Solver::explain_edge(EqNode* n, EqNode* parent, hsh::HashSet<const Term*>& set) {
    if (const Term* atom = get_hyp(n->get_term(), parent->get_term())) {
        set.insert(atom);
        return proof_generation_ ? get_hyp_proof(n->get_term(), parent->get_term()) : nullptr;
    }
    return explain_by_congr(n, parent, set);
}

// Lists the nodes from a to b through w, which must be an ancestor of both or the walk runs off
// the root. With a -> x -> w and b -> w, the walks give a, x, b, w, and reversing the tail from
// position 2 gives a, x, w, b.
void Solver::forest_path(EqNode* a, EqNode* b, EqNode* w, std::vector<EqNode*>& path) {
    path.clear();
    for (EqNode* n = a; n != w; n = n->proof_parent) {
        path.push_back(n);
    }
    const std::size_t middle = path.size();
    for (EqNode* n = b; n != w; n = n->proof_parent) {
        path.push_back(n);
    }
    path.push_back(w);
    std::reverse(path.begin() + static_cast<std::ptrdiff_t>(middle), path.end());
}

// Keeps an atom only if it is an equality between exactly these two terms. Predicates tied to true
// and equalities linked to a truth constant yield null and so do not count as transitivity steps.
const Term* Solver::equality_step_atom(const Term* a, const Term* b, const Term* atom) const {
    if (!atom || !mgr_->is_equality(atom->get_symbol(), nullptr)) {
        return nullptr;
    }
    const Term* l = atom->get_child(0);
    const Term* r = atom->get_child(1);
    return (l == a && r == b) || (l == b && r == a) ? atom : nullptr;
}

// Expects one more term than atoms, with atoms[i] linking terms[i] and terms[i + 1]. A null atom
// interrupts the run: terms a, b, c, d with atoms p, q, null record only the step a, b, c from p
// and q.
void Solver::record_transitivity(const std::vector<const Term*>& terms,
                                 const std::vector<const Term*>& atoms) {
    for (std::size_t i = 1; i < atoms.size(); ++i) {
        if (atoms[i - 1] && atoms[i]) {
            transitivity_steps_.push_back(
                TransitivityStep{terms[i - 1], terms[i], terms[i + 1], atoms[i - 1], atoms[i]});
        }
    }
}

// Explains a path by jumping over stretches that a shortcut's atom covers. The walk is greedy from
// the front: on positions 0 to 4 with shortcuts 0-2 and 1-4, it jumps to 2 and then takes the
// edges 2-3 and 3-4, passing over 1-4. The result tells whether a shortcut applied, since the
// proof may be null either way.
bool Solver::explain_path_with_shortcuts(const std::vector<EqNode*>& path,
                                         hsh::HashSet<const Term*>& set, EqProof*& proof) {
    const std::size_t steps = path.size() - 1;
    hsh::HashMap<const EqNode*, std::size_t> position;
    for (std::size_t i = 0; i < path.size(); ++i) {
        position[path[i]] = i;
    }
    // The furthest position that a shortcut from each position reaches,
    // and that shortcut.
    std::vector<std::size_t> reach(path.size(), 0);
    std::vector<const Shortcut*> taken(path.size(), nullptr);
    bool any = false;
    for (const Shortcut& s : shortcuts_) {
        auto first = position.find(s.first);
        auto second = position.find(s.second);
        if (first == position.end() || second == position.end()) {
            continue;
        }
        const std::size_t lo = std::min(first->second, second->second);
        const std::size_t hi = std::max(first->second, second->second);
        // A shortcut across a single edge saves nothing. Among those starting at the same position
        // the longest wins, and the initial reach of 0 lets the first one in.
        if (hi > lo + 1 && hi > reach[lo]) {
            reach[lo] = hi;
            taken[lo] = &s;
            any = true;
        }
    }
    // Nothing has been collected or allocated yet, so the caller can fall back to the plain walk.
    if (!any) {
        return false;
    }
    EqTrans* chain = proof_generation_
                         ? new EqTrans(path.front()->get_term(), path.back()->get_term())
                         : nullptr;
    std::vector<const Term*> terms{path.front()->get_term()};
    std::vector<const Term*> atoms;
    for (std::size_t i = 0; i < steps;) {
        const Term* from = path[i]->get_term();
        std::size_t next = i + 1;
        EqProof* step = nullptr;
        const Term* atom;
        // The shortcut's atom becomes the single premise for the whole stretch, and the edges
        // beneath it are not explained.
        if (taken[i]) {
            next = reach[i];
            atom = taken[i]->atom;
            set.insert(atom);
            if (proof_generation_) {
                step = make_pair_hyp(from, path[next]->get_term(), atom);
            }
        } else {
            // Serves only the transitivity record and is null for a congruence edge; explain_edge
            // looks the reason up again for the atom set.
            atom = equality_step_atom(from, path[next]->get_term(),
                                      get_hyp(from, path[next]->get_term()));
            step = explain_edge(path[i], path[next], set);
        }
        if (chain) {
            chain->steps.push_back(step);
        }
        terms.push_back(path[next]->get_term());
        atoms.push_back(atom);
        i = next;
    }
    if (record_transitivity_) {
        record_transitivity(terms, atoms);
    }
    proof = chain;
    return true;
}

// Explains why a and b, which must be in one class, are equal: both sides climb the forest to
// their common ancestor w, and each edge on the way adds its atoms to the set. Returns one
// reference for the caller, or null when proofs are off.
EqProof* Solver::explain_by_trans(EqNode* a, EqNode* b, hsh::HashSet<const Term*>& set) {
    EqProof* cached;
    if (explain_find_in_cache(a, b, trans_cache_, cached)) {
        return cached;
    }
    EqNode* w = common_ancestor(a, b);
    const bool shortcuts = use_shortcuts_ && !shortcuts_.empty();
    // The explicit path is built only for these two uses; the walk below follows the parent links
    // directly.
    if (shortcuts || record_transitivity_) {
        std::vector<EqNode*> path;
        forest_path(a, b, w, path);
        EqProof* result = nullptr;
        if (shortcuts && explain_path_with_shortcuts(path, set, result)) {
            trans_cache_[ordered(a, b)] = result;
            return result;
        }
        // Reached when no shortcut was taken, so the steps recorded are those of the plain forest
        // path. A path that used shortcuts has recorded its own steps.
        if (record_transitivity_) {
            std::vector<const Term*> terms;
            std::vector<const Term*> atoms;
            for (std::size_t i = 0; i < path.size(); ++i) {
                const Term* t = path[i]->get_term();
                terms.push_back(t);
                if (i > 0) {
                    const Term* prev = path[i - 1]->get_term();
                    atoms.push_back(equality_step_atom(prev, t, get_hyp(prev, t)));
                }
            }
            record_transitivity(terms, atoms);
        }
    }
    EqProof* left = nullptr;
    EqProof* right = nullptr;
    if (a != w) {
        // A single edge is its own proof and needs no chain around it.
        if (a->proof_parent == w) {
            left = explain_edge(a, w, set);
        } else {
            EqTrans* chain =
                proof_generation_ ? new EqTrans(a->get_term(), w->get_term()) : nullptr;
            for (EqNode* n = a; n != w; n = n->proof_parent) {
                EqProof* step = explain_edge(n, n->proof_parent, set);
                if (chain) {
                    chain->steps.push_back(step);
                }
            }
            left = chain;
        }
    }
    if (b != w) {
        if (b->proof_parent == w) {
            right = explain_edge(b, w, set);
        } else {
            EqTrans* chain =
                proof_generation_ ? new EqTrans(w->get_term(), b->get_term()) : nullptr;
            for (EqNode* n = b; n != w; n = n->proof_parent) {
                EqProof* step = explain_edge(n, n->proof_parent, set);
                if (chain) {
                    // The walk climbs from b but the chain reads from w to b. With b -> y -> w,
                    // the step for (b, y) goes in first and (y, w) is then put ahead of it. No
                    // step needs turning round, as a chain accepts links in either direction.
                    chain->steps.push_front(step);
                }
            }
            right = chain;
        }
    }
    EqProof* result = nullptr;
    if (proof_generation_) {
        if (a != w && b == w) {
            result = left;
        } else if (a == w && b != w) {
            result = right;
        } else {
            // Either both sides have a part, joined here at w, or a and b are the same node and
            // the chain stays empty.
            EqTrans* chain = new EqTrans(a->get_term(), b->get_term());
            if (a != w) {
                chain->steps.push_back(left);
                chain->steps.push_back(right);
            }
            result = chain;
        }
    }
    // Stored even when null: the entry then still marks the pair's atoms as collected.
    trans_cache_[ordered(a, b)] = result;
    return result;
}

// Explains the equality of two applications by their arguments, walking both argument lists in
// step. Arguments without an atom of their own go back to explain_by_trans, so the two methods
// recurse into each other.
EqProof* Solver::explain_by_congr(EqNode* x, EqNode* y, hsh::HashSet<const Term*>& set) {
    EqProof* cached;
    if (explain_find_in_cache(x, y, congr_cache_, cached)) {
        return cached;
    }
    const NodePair key = ordered(x, y);
    // The placeholder goes in before the arguments are explained, so that meeting the same pair
    // again further down counts as a hit and ends the recursion.
    congr_cache_[key] = nullptr;
    if (record_congruences_) {
        congruence_pairs_.push_back(term_key(x->get_term(), y->get_term()));
        // Overwritten at each recorded congruence, so it describes the latest one: true if no atom
        // had been collected when that one began.
        top_level_ = set.empty();
    }
    EqCongr* result = proof_generation_ ? new EqCongr(x->get_term(), y->get_term()) : nullptr;
    for (EqNode *u = x->cdr, *v = y->cdr; u != &EqNode::nil_node && v != &EqNode::nil_node;
         u = u->cdr, v = v->cdr) {
        EqNode* ai = u->car;
        EqNode* bi = v->car;
        EqProof* entry = nullptr;
        // Identical arguments need no reason, but their null entry is still appended so that entry
        // i keeps matching argument i.
        if (ai->get_term() != bi->get_term()) {
            // An atom recorded for the two arguments is used directly, in place of the forest path
            // between them.
            if (const Term* atom = get_hyp(ai->get_term(), bi->get_term())) {
                set.insert(atom);
                if (proof_generation_) {
                    entry = get_hyp_proof(ai->get_term(), bi->get_term());
                }
            } else {
                entry = explain_by_trans(ai, bi, set);
            }
        }
        if (result) {
            result->arguments.push_back(entry);
        }
    }
    congr_cache_[key] = result;
    // Later requests for this pair through explain_by_trans also find the congruence. Both caches
    // borrow the same pointer.
    trans_cache_[key] = result;
    return result;
}

// ---- Requests ---------------------------------------------------------------

EqProof* Solver::get_conflict(std::vector<const Term*>& atoms, bool& negated) {
    // Shortcuts may shorten the explanation of a conflict; do_get_proof calls conflict_from_record
    // without turning them on.
    VarSetter<bool> shortcuts(use_shortcuts_, true, use_shortcuts_);
    explain_clear_helpers();
    return conflict_from_record(atoms, negated);
}

// Turns the conflict record into premises and, if wanted, a proof. An atom singled out as violated
// goes first, and negated tells whether that first one was asserted false; the atoms from the
// explanation follow as positive premises. The helpers must have been cleared, because the set
// used here is the shared one.
EqProof* Solver::conflict_from_record(std::vector<const Term*>& atoms, bool& negated) {
    const ConflictRecord r = conflict_;
    hsh::HashSet<const Term*>& set = explain_atoms_;
    EqProof* proof = nullptr;
    if (r.numeric) {
        EqNode* nl = find_node(r.first_num);
        EqNode* nr = find_node(r.second_num);
        // Two different numerals ended up in one class. No atom is violated, so the premises are
        // all positive.
        if (!r.atom) {
            EqProof* e = explain_by_trans(nl, nr, set);
            negated = false;
            if (proof_generation_) {
                proof = new EqNumericNeq(r.first_num, r.second_num, e);
            }
        } else {
            // A side that is the numeral itself needs no explanation. For a false (<= x 5) with x
            // equal to 2, e1 explains x = 2 and e2 is null.
            EqProof* e1 = r.first != nl ? explain_by_trans(r.first, nl, set) : nullptr;
            EqProof* e2 = r.second != nr ? explain_by_trans(r.second, nr, set) : nullptr;
            negated = neq_needs_negation(r.atom);
            atoms.push_back(r.atom);
            if (proof_generation_) {
                proof = new EqNumericRel(r.first_num, r.second_num, r.atom, e1, e2);
            }
        }
    } else if (!r.atom) {
        // True and false merged. r.first is the end of the one asserted edge
        // at the false node: its atom f was asserted false, unless f is an
        // asserted equality with the constant false as a side (or f is the
        // constant false asserted), which is then a positive premise.
        EqNode* t = existing_true_node();
        EqNode* f = existing_false_node();
        EqProof* e1 = explain_by_trans(r.first, f, set);
        // The path to false is the one asserted edge, so the set holds its atom. It is moved to
        // the front of the result and the set emptied, so that the explanation towards true is
        // collected separately.
        const Term* atom = *set.begin();
        atoms.push_back(atom);
        set.clear();
        // With p asserted false, the atom's node is p itself and the literal is negated. With (= p
        // false) asserted, the node at the edge is p but the atom is the equality, so the premise
        // is positive.
        negated = find_node(atom) == r.first;
        EqProof* e2 = explain_by_trans(r.first, t, set);
        if (proof_generation_) {
            if (negated) {
                // This proof served only to find the atom; the violation is stated by e2 alone.
                e1->unref();
                proof = new EqNeq(atom, e2, mgr_->make_true());
            } else {
                // The hypothesis puts the term at false, e2 at true.
                EqTrans* chain = new EqTrans(mgr_->make_false(), mgr_->make_true());
                chain->steps.push_back(e1);
                chain->steps.push_back(e2);
                proof = new EqNeq(mgr_->make_false(), chain, mgr_->make_true());
            }
        }
    } else {
        const Term* d = r.atom;
        EqNode* t = existing_true_node();
        EqNode* nd = find_node(d);
        // The atom itself is now true (a predicate, or any atom made true
        // by the classes of Boolean terms) ...
        if (nd && t && nd->root == t->root) {
            EqProof* e = explain_by_trans(nd, t, set);
            atoms.push_back(d);
            negated = true;
            if (proof_generation_) {
                proof = new EqNeq(d, e, mgr_->make_true());
            }
        } else {
            // ... or its two sides are in one class.
            EqProof* e =
                explain_by_trans(find_node(d->get_child(0)), find_node(d->get_child(1)), set);
            atoms.push_back(d);
            negated = neq_needs_negation(d);
            if (proof_generation_) {
                proof = new EqNeq(d, e, nullptr);
            }
        }
    }
    // Appending last keeps the singled-out atom at index 0, which the negated flag refers to.
    append_all(set, atoms);
    return proof;
}

// Both terms must have nodes in one class. The atoms are appended to what the caller's vector
// already holds, and shortcuts follow the current setting.
EqProof* Solver::get_congruence_reason(const Term* a, const Term* b,
                                       std::vector<const Term*>& atoms) {
    explain_clear_helpers();
    EqProof* e = explain_by_trans(find_node(a), find_node(b), explain_atoms_);
    append_all(explain_atoms_, atoms);
    return e;
}

// Finds why an atom must be false by trial: the atom is assumed true, the resulting conflict is
// explained, and the assumption is undone. The assumption has to make the graph inconsistent,
// since get_conflict reads the conflict record.
EqProof* Solver::implied_false_predicate(const Term* atom, std::vector<const Term*>& atoms,
                                         bool& negated_first) {
    const std::uint64_t size = undo_.size();
    const int level = deduction_level_;
    deduction_level_ = 0;
    EqProof* p;
    try {
        assert_eq(find_node(atom), get_true_node(), atom);
        // Must come before the rollback, because the explanation follows forest edges that the
        // trial added.
        p = get_conflict(atoms, negated_first);
    } catch (...) {
        backtrack_at(size);
        deduction_level_ = level;
        throw;
    }
    backtrack_at(size);
    deduction_level_ = level;
    // The assumption itself is no reason; an asserted negation of the atom
    // (the first literal, negated) is.
    for (std::size_t i = atoms.size(); i-- > 0;) {
        if (atoms[i] == atom && !(i == 0 && negated_first)) {
            // Going downwards, the literal moved in from the back has already been examined. From
            // q, p, r with p assumed, r is kept, then takes the place of p, leaving q, r.
            atoms[i] = atoms.back();
            atoms.pop_back();
            if (i == 0) {
                // The literal now in front came from the positive premises.
                negated_first = false;
            }
        }
    }
    return p;
}

// Explains a deduced atom. A true one is explained by its sides or by its link to true. A false
// equality is explained by a disequality between the two classes or by two distinct numerals, and
// failing both, like a false predicate, by trial.
EqProof* Solver::get_implied_reason(const Term* atom, bool negated, std::vector<const Term*>& atoms,
                                    bool& negated_first) {
    VarSetter<bool> shortcuts(use_shortcuts_, true, use_shortcuts_);
    atoms.clear();
    EqNode* n = find_node(atom);
    const bool equality = mgr_->is_equality(atom->get_symbol(), nullptr);
    EqNode* a = equality ? find_node(atom->get_child(0)) : nullptr;
    EqNode* b = equality ? find_node(atom->get_child(1)) : nullptr;
    if (!negated) {
        explain_clear_helpers();
        EqProof* e;
        EqProof* proof = nullptr;
        negated_first = false;
        if (equality && a->root == b->root) {
            e = explain_by_trans(a, b, explain_atoms_);
            if (proof_generation_) {
                proof = new EqNeq(atom, e, nullptr);
            }
        } else {
            // A predicate, or an equality whose own node joined the true
            // class while its sides stay apart.
            e = explain_by_trans(n, get_true_node(), explain_atoms_);
            if (proof_generation_) {
                proof = new EqNeq(atom, e, mgr_->make_true());
            }
        }
        append_all(explain_atoms_, atoms);
        return proof;
    }
    if (!equality) {
        return implied_false_predicate(atom, atoms, negated_first);
    }
    EqNode* ra = a->root;
    EqNode* rb = b->root;
    QNumber va;
    QNumber vb;
    // Only representatives are tested. The kind is checked first because get_term is null for
    // other kinds, and the comparison runs last because the two calls before it fill va and vb.
    const bool numerals = ra->get_kind() == EqNode::TERM &&
                          mgr_->is_number(ra->get_term()->get_symbol(), &va) &&
                          mgr_->is_number(rb->get_term()->get_symbol(), &vb) && !(va == vb);
    const Term* d = nullptr;
    EqNode* x = ra;
    EqNode* y = rb;
    const Term* other = nullptr;
    if (!numerals && ra->diseqs) {
        const DiseqElement* e = ra->diseqs;
        do {
            // The element names the opposite representative at the time of the assertion, which
            // may have been merged since, so its current root is compared.
            if (e->other->root == rb) {
                d = e->atom;
                break;
            }
            e = e->next;
        } while (e != ra->diseqs);
    }
    if (d) {
        // The disequality is between d's sides, or between d itself and the
        // constant true.
        EqNode* s0 = nullptr;
        EqNode* s1 = nullptr;
        if (neq_needs_negation(d)) {
            s0 = find_node(d->get_child(0));
            s1 = find_node(d->get_child(1));
        }
        if (!(s0 && s1 &&
              ((s0->root == ra && s1->root == rb) || (s0->root == rb && s1->root == ra)))) {
            s0 = find_node(d);
            s1 = get_true_node();
            other = mgr_->make_true();
        }
        // Orients the disequality: x is the side in a's class and y the one in b's, as the chain x
        // = a, a = b, b = y requires.
        x = s0->root == ra ? s0 : s1;
        y = x == s0 ? s1 : s0;
        negated_first = true;
    } else if (numerals) {
        negated_first = false;
    } else {
        // The equality's own node joined the false class.
        return implied_false_predicate(atom, atoms, negated_first);
    }
    explain_clear_helpers();
    EqProof* e1 = x != a ? explain_by_trans(x, a, explain_atoms_) : nullptr;
    EqProof* e2 = y != b ? explain_by_trans(y, b, explain_atoms_) : nullptr;
    EqProof* proof = nullptr;
    if (proof_generation_) {
        EqTrans* chain = new EqTrans(x->get_term(), y->get_term());
        if (e1) {
            chain->steps.push_back(e1);
        }
        // The implied equality is assumed as the middle link, so the chain leads to a
        // contradiction. With a equal to 3 and b equal to 5 it reads 3 = a, a = b, b = 5. The
        // assumption appears in the proof but is not added to the reasons.
        chain->steps.push_back(make_hyp_proof(atom));
        if (e2) {
            chain->steps.push_back(e2);
        }
        proof = d ? static_cast<EqProof*>(new EqNeq(d, chain, other))
                  : new EqNumericNeq(ra->get_term(), rb->get_term(), chain);
    }
    // The disequality goes first, where negated_first points.
    if (d) {
        atoms.push_back(d);
    }
    append_all(explain_atoms_, atoms);
    return proof;
}

EqProof* Solver::get_implied_reason(const Term* atom, std::uint64_t size, bool negated,
                                    std::vector<const Term*>& atoms, bool& negated_first) {
    // Returns to the state with this undo size before explaining, so that later merges cannot
    // enter the reason. The state is not restored afterwards.
    backtrack_at(size);
    return get_implied_reason(atom, negated, atoms, negated_first);
}

EqProof* Solver::get_proof(const std::vector<const Term*>& literals) {
    // The proof is built whatever the setting: it is what was asked for.
    VarSetter<bool> generation(proof_generation_, true, proof_generation_);
    return do_get_proof(literals);
}

// Proves a set of literals inconsistent by asserting them in a scope of their own and explaining
// the conflict that follows. The scope is popped on success, when no conflict arises and when the
// explanation throws.
EqProof* Solver::do_get_proof(const std::vector<const Term*>& literals) {
    push_checkpoint();
    const Symbol* not_symbol = mgr_->get_not_symbol();
    std::vector<std::pair<const Term*, bool>> asserted;
    asserted.reserve(literals.size());
    for (const Term* lit : literals) {
        bool positive = true;
        // Each negation flips the sign, so not (not p) is asserted as p.
        while (lit->get_symbol() == not_symbol) {
            lit = lit->get_child(0);
            positive = !positive;
        }
        asserted.push_back(std::make_pair(lit, positive));
        // The atoms are all announced before the first one is asserted in the loop below.
        tell_atom(lit);
    }
    for (const auto& [atom, positive] : asserted) {
        push_constraint(atom, positive);
    }
    if (consistent_) {
        backtrack(1);
        std::ostringstream msg;
        msg << "ERROR in Solver::get_proof, unable to prove inconsistency!\nCONFLICT SET:\n";
        for (const Term* lit : literals) {
            msg << lit->to_str() << " ";
        }
        msg << "\n";
        throw Exception(msg.str());
    }
    // Needed only as outputs of conflict_from_record; the proof alone is returned.
    std::vector<const Term*> atoms;
    bool negated;
    EqProof* proof;
    try {
        explain_clear_helpers();
        // Runs before the scope is popped, while the conflict's forest edges still exist.
        proof = conflict_from_record(atoms, negated);
    } catch (...) {
        backtrack(1);
        throw;
    }
    backtrack(1);
    return proof;
}

// Completes the path from EqConflict::compute: the stored literals are replayed and the caller
// receives the new proof's reference.
EqProof* Solver::get_real_proof(const EqConflict& conflict) {
    return get_proof(conflict.literals);
}

} // namespace euf
} // namespace zent
