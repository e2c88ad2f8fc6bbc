// Entering terms, asserting literals, merging classes and deducing atoms.
#include "zentrov/theory/euf/eufsolver.h"

#include "zentrov/dpll/iesimplifier.h"
#include "zentrov/terms/termmanager.h"

#include <algorithm>
#include <iostream>
#include <vector>

namespace zent {
namespace euf {

namespace {

// Orders by term id rather than by address, so that debug_dump() prints the same order from run to
// run.
bool term_lt(const Term* a, const Term* b) {
    return a->get_id() < b->get_id();
}

// Links c into the uses ring of the class r: an empty ring takes it as its
// entry, otherwise it goes right after the entry.
void link_use(EqNode* r, EqNode* c) {
    // A cell can be linked into the ring of its car's class and into that of its cdr's class, so
    // the link to follow is picked by the class r. The ring is circular: a single cell points to
    // itself.
    EqNode*& link = c->use_link(r);
    if (!r->uses) {
        r->uses = c;
        link = c;
    } else {
        EqNode*& entry_link = r->uses->use_link(r);
        link = entry_link;
        entry_link = c;
    }
    r->set_num_uses(r->get_num_uses() + 1);
}

} // namespace

Solver::Solver(TermManager* mgr)
    : mgr_(mgr), logger_(&own_logger_), eq_propagator_(nullptr), node_pool_(9362, 1.0f, 0),
      node_counter_(0), element_pool_(43690, 1.0f, 0), consistent_(true), deduction_level_(2),
      true_node_(nullptr), false_node_(nullptr), top_level_(false), record_congruences_(false),
      record_transitivity_(false), use_shortcuts_(false), proof_generation_(false),
      retracting_(false), root_selector_(nullptr), checkpoints_(0), keep_told_(false),
      keep_told_limit_(0) {
    // Entering both constants here gives them the lowest node ids: symbol and term node of true
    // get 1 and 2, those of false 3 and 4. Checks against the two truth classes can then rely on
    // the nodes being there.
    get_true_node();
    get_false_node();
}

Solver::~Solver() {
    reset();
    // The map holds one reference to each hypothesis proof and keeps it across assertions, so the
    // last release is here.
    for (auto& entry : hyp_proofs_) {
        entry.second->unref();
    }
}

Logger& Solver::log(int level) {
    Logger& l = (*logger_)("EUF_SOLVER");
    l << loglevel(level);
    // The prefix is written only when the section is on and the level lies between 0 and the
    // verbosity, the same test that decides whether the message is wanted.
    if (logger_->section_enabled("EUF_SOLVER") && level >= 0 && level <= logger_->get_verbosity()) {
        l << "EUF_SOLVER - ";
    }
    return l;
}

// ---- Entering terms -------------------------------------------------------

EqNode* Solver::new_node(std::int32_t* id_out) {
    // The pool hands out raw storage, so the caller has to run init() before the node is used. Ids
    // start at 1, because the counter is raised before it is read.
    EqNode* n = static_cast<EqNode*>(node_pool_.allocate());
    ++stats_.nodes_created;
    *id_out = ++node_counter_;
    return n;
}

// Gives each if-then-else term a symbol of its own by negating its term id: the term with id 57
// gets key -57, while an ordinary symbol with id 12 keeps 12. Two such terms therefore never
// become congruent through their shared symbol.
std::int64_t Solver::symbol_key(const Term* t) const {
    if (mgr_->is_term_ite(t->get_symbol(), nullptr)) {
        return -static_cast<std::int64_t>(t->get_id());
    }
    return static_cast<std::int64_t>(t->get_symbol()->get_id());
}

// Returns the node of t, building nodes for it and its operands if create is set. A term f(a, b)
// becomes cons(f, cons(a, cons(b, nil))), so argument lists with the same tail share cells.
// Entering a term can merge classes, and can even end in a conflict, because cons() closes under
// congruence at once.
EqNode* Solver::node_of_term(const Term* t, bool create) {
    auto known = [this](const Term* term) -> EqNode* {
        const std::uint64_t id = term->get_id();
        // Growing the table here, even for a plain lookup, is what lets the store further down
        // index it without a check: a term gets a frame only after it has passed through this
        // lambda.
        if (term_nodes_.size() < id + 1) {
            term_nodes_.resize(id + 1, nullptr);
        }
        return term_nodes_[id];
    };
    if (EqNode* n = known(t)) {
        return n;
    }
    if (!create) {
        return nullptr;
    }
    // The recursion over the operands, last operand first, on a stack of its own: terms may
    // nest deeper than the call stack goes. Nodes are made in the order of the recursion.
    struct Frame {
        const Term* term;
        EqNode* symbol;
        EqNode* list;
        std::uint64_t next; // operands still to enter, from the last
    };
    auto open = [this](const Term* term) {
        EqNode* symbol = get_symbol_node(term, true);
        const std::uint64_t arity = term->get_arity();
        // An if-then-else term is entered as a constant: its operands get no nodes on its account,
        // in line with its private symbol key.
        const bool operands = arity != 0 && !mgr_->is_term_ite(term->get_symbol(), nullptr);
        return Frame{term, symbol, &EqNode::nil_node, operands ? arity : 0};
    };
    std::vector<Frame> frames{open(t)};
    EqNode* done = nullptr;
    while (!frames.empty()) {
        Frame& top = frames.back();
        // The operand finished in the previous round, whether found or built, is put in front of
        // the list. As operands are visited from last to first, the list ends up in argument
        // order.
        if (done != nullptr) {
            top.list = cons(done, top.list, nullptr);
            done = nullptr;
        }
        if (top.next > 0) {
            const Term* child = top.term->get_child(--top.next);
            if (EqNode* n = known(child)) {
                done = n;
            } else {
                // The push may move the frames and leave top dangling, so nothing may touch top
                // between here and the next round, which fetches it again.
                frames.push_back(open(child));
            }
            continue;
        }
        EqNode* n = cons(top.symbol, top.list, top.term);
        term_nodes_[top.term->get_id()] = n;
        // A new array term or watched term counts as a change as well, not only a merge that moves
        // one.
        if (is_watched(n, true)) {
            ++watched_changes_;
        }
        frames.pop_back();
        done = n;
    }
    return done;
}

EqNode* Solver::get_symbol_node(const Term* t, bool create) {
    const std::int64_t key = symbol_key(t);
    auto it = symbol_table_.find(key);
    if (it != symbol_table_.end()) {
        return it->second;
    }
    if (!create) {
        return nullptr;
    }
    std::int32_t id;
    EqNode* n = new_node(&id);
    n->init(id, nullptr, nullptr, nullptr, EqNode::SYMB);
    n->payload.key = static_cast<std::intptr_t>(key);
    symbol_table_[key] = n;
    // The undo cell keeps the term rather than the key, since symbol_key() can work the key out
    // again from it.
    undo_operand term;
    term.term = t;
    push_undo(UNDO_SYMBOL, {nullptr}, {nullptr}, {nullptr}, term);
    return n;
}

// Finds or builds the cell (car, cdr). Two tables are involved: cons_table_ is keyed by node ids
// and finds the identical cell, signature_table_ is keyed by class ids and finds a congruent one.
// With a = b already merged, entering f(b) after f(a) first matches cons(b, nil) with cons(a,
// nil), and then f(b) with f(a).
EqNode* Solver::cons(EqNode* car, EqNode* cdr, const Term* t) {
    const std::pair<std::int32_t, std::int32_t> key(car->id, cdr->id);
    auto it = cons_table_.find(key);
    if (it != cons_table_.end()) {
        return it->second;
    }
    std::int32_t id;
    EqNode* n = new_node(&id);
    n->init(id, t, car, cdr, t ? EqNode::TERM : EqNode::CONS);
    link_use(car->root, n);
    // The nil node is one static node that stands in no merge, so no signature can change through
    // it and it needs no uses ring.
    if (cdr != &EqNode::nil_node) {
        link_use(cdr->root, n);
    }
    cons_table_.insert(std::make_pair(key, n));
    // This cell goes on the stack before any merge below, so that popping in reverse order takes
    // the merge back before the cell itself.
    push_undo(UNDO_CONS, {car}, {cdr});
    const std::pair<std::int32_t, std::int32_t> sig(car->root->class_id, cdr->root->class_id);
    EqNode*& entry = signature_table_[sig];
    // A cell whose sig_node is itself owns the table entry for its signature; other cells point to
    // a congruent one. merge() depends on this to know which entries to erase and re-enter.
    if (entry) {
        EqNode* f = entry;
        n->sig_node = f;
        ++stats_.asserted_equalities;
        if (consistent_) {
            merge_loop(n, f, nullptr);
        }
    } else {
        entry = n;
    }
    return n;
}

EqNode* Solver::get_true_node() {
    if (!true_node_) {
        true_node_ = node_of_term(mgr_->make_true(), true);
    }
    return true_node_;
}

EqNode* Solver::get_false_node() {
    if (!false_node_) {
        false_node_ = node_of_term(mgr_->make_false(), true);
    }
    return false_node_;
}

// Unlike get_true_node(), this creates nothing, which keeps it usable from const code and in the
// middle of a merge. Callers test the result for null.
EqNode* Solver::existing_true_node() const {
    return true_node_ ? true_node_ : find_node(mgr_->make_true());
}

EqNode* Solver::existing_false_node() const {
    return false_node_ ? false_node_ : find_node(mgr_->make_false());
}

EqNode* Solver::tell_atom(const Term* atom) {
    undo_operand a;
    a.term = atom;
    // Pushed before the atom's nodes are made, so their undo cells lie above this one and come off
    // first.
    push_undo(UNDO_TELL, {nullptr}, {nullptr}, {nullptr}, a);
    return node_of_term(atom, true);
}

// Which member of each operand is valid depends on the kind: merges and equalities carry nodes,
// UNDO_TELL and UNDO_SYMBOL a term in the fourth place, UNDO_NEQ elements in the third and fourth.
// Readers must switch on the kind first.
void Solver::push_undo(UndoKind kind, undo_operand first, undo_operand second, undo_operand third,
                       undo_operand fourth) {
    undo_.push(undo_cell{kind, first, second, third, fourth});
}

// ---- Asserting --------------------------------------------------------------

bool Solver::is_leq(const Term* atom) const {
    const Symbol* s = atom->get_symbol();
    return (s == mgr_->get_rational_order_symbol() || s == mgr_->get_integer_order_symbol()) &&
           !mgr_->is_equality(s, nullptr);
}

bool Solver::is_numeral(const EqNode* n) const {
    return n->get_kind() == EqNode::TERM && mgr_->is_number(n->get_term()->get_symbol(), nullptr);
}

void Solver::push_constraint(const Term* atom, bool positive) {
    EqNode* t = get_true_node();
    EqNode* f = get_false_node();
    // Untold arguments are entered rather than dereferenced as null.
    EqNode* n = node_of_term(atom, true);
    if (mgr_->is_equality(atom->get_symbol(), nullptr)) {
        EqNode* a = node_of_term(atom->get_child(0), true);
        EqNode* b = node_of_term(atom->get_child(1), true);
        if (positive) {
            // An equality atom acts twice: its two sides are merged or set apart, and the atom's
            // own node joins the class of true or false, so that terms and atoms built over it see
            // its value too.
            assert_eq(a, b, atom);
            assert_eq(n, t, atom);
        } else {
            assert_neq(a, b, atom);
            assert_eq(n, f, atom);
        }
    } else if (is_leq(atom)) {
        if (positive) {
            assert_eq(n, t, atom);
        } else {
            // If a <= b is false, a and b must differ. The disequality also carries the order
            // atom, which lets assert_neq() compare the values when both classes are numerals.
            assert_neq(node_of_term(atom->get_child(0), true),
                       node_of_term(atom->get_child(1), true), atom);
            assert_neq(n, t, atom);
            assert_eq(n, f, atom);
        }
    } else if (positive) {
        assert_eq(n, t, atom);
    } else {
        // The disequality with true comes first: if the atom is already in the class of true, the
        // conflict then names this atom directly, and the following assert_eq() returns early and
        // leaves that record alone.
        assert_neq(n, t, atom);
        assert_eq(n, f, atom);
    }
}

void Solver::push_constraint(const Term* a, const Term* b, bool positive) {
    EqNode* na = node_of_term(a, true);
    EqNode* nb = node_of_term(b, true);
    // The atom may be the constant true or false (equal or distinct
    // numerals); it is then the premise that explains the step.
    const Term* e = make_interface_equality(mgr_, a, b);
    EqNode* ne = node_of_term(e, true);
    if (positive) {
        assert_eq(na, nb, e);
        assert_eq(ne, get_true_node(), e);
    } else {
        assert_neq(na, nb, e);
        assert_eq(ne, get_false_node(), e);
    }
}

// Returns false if the state is or becomes inconsistent. A null reason skips the bookkeeping for
// explanations and goes straight to the merge.
bool Solver::assert_eq(EqNode* a, EqNode* b, const Term* reason) {
    ++stats_.asserted_equalities;
    if (!consistent_) {
        return false;
    }
    if (reason) {
        // The classes already agree, so nothing is merged or put in reasons_; the equality is at
        // most remembered as a shortcut.
        if (a->root == b->root) {
            if (!shortcut_atoms_.empty() && a != b) {
                note_shortcut(a, b, reason);
            }
            return true;
        }
        const TermPair key = term_key(a->get_term(), b->get_term());
        if (reasons_.find(key) != reasons_.end()) {
            return true;
        }
        // The entry goes under the cells of the merge it causes, so undoing removes the merge
        // before the reason that explains it.
        push_undo(UNDO_EQ, {a}, {b});
        reasons_[key] = reason;
        if (proof_generation_) {
            // A hypothesis kept from an earlier assertion of the same pair
            // may name another atom; the proof must name this one.
            EqProof*& hyp = hyp_proofs_[key];
            if (hyp && static_cast<EqHyp*>(hyp)->atom != reason) {
                hyp->unref();
                hyp = nullptr;
            }
            if (!hyp) {
                hyp = make_pair_hyp(a->get_term(), b->get_term(), reason);
            }
        }
    }
    return merge_loop(a, b, reason);
}

bool Solver::assert_neq(EqNode* a, EqNode* b, const Term* reason) {
    ++stats_.asserted_inequalities;
    if (!consistent_) {
        return false;
    }
    EqNode* ra = a->root;
    EqNode* rb = b->root;
    // Both terms are already known to be equal, so the asserted disequality itself closes the
    // conflict.
    if (ra == rb) {
        consistent_ = false;
        conflict_ = ConflictRecord{a, b, reason, false, nullptr, nullptr, nullptr, nullptr};
        return false;
    }
    QNumber va;
    QNumber vb;
    // Works on the roots, where merge() tries to keep numerals. The reason is read here, so it
    // must not be null when both classes have a numeral root.
    if (ra->get_kind() == EqNode::TERM && rb->get_kind() == EqNode::TERM &&
        mgr_->is_number(ra->get_term()->get_symbol(), &va) &&
        mgr_->is_number(rb->get_term()->get_symbol(), &vb) &&
        reason->get_symbol()->get_output_type() == mgr_->get_bool_type() && is_leq(reason)) {
        // The negation of (<= a b) requires a > b.
        if (!(vb < va)) {
            consistent_ = false;
            conflict_ = ConflictRecord{a,       b,       reason,         true,
                                       nullptr, nullptr, ra->get_term(), rb->get_term()};
            return false;
        }
    }
    DiseqElement* e1 = new_element(ra, reason);
    DiseqElement* e2 = new_element(rb, reason);
    // Each element goes into the ring of the class opposite to the one it names: e1 names ra and
    // joins rb's ring, e2 the other way round. unmergeable() relies on finding every disequality
    // from both sides.
    for (auto [rep, e] : {std::make_pair(rb, e1), std::make_pair(ra, e2)}) {
        if (!rep->diseqs) {
            rep->diseqs = e;
            e->next = e;
            e->prev = e;
        } else {
            DiseqElement* head = rep->diseqs;
            // Inserted right after the entry, so a ring that already has an entry keeps it.
            e->next = head->next;
            e->prev = head;
            head->next->prev = e;
            head->next = e;
        }
    }
    undo_operand o1, o2;
    o1.element = e1;
    o2.element = e2;
    push_undo(UNDO_NEQ, {ra}, {rb}, o1, o2);
    return true;
}

void Solver::note_shortcut(EqNode* a, EqNode* b, const Term* atom) {
    // Only atoms registered in shortcut_atoms_ are kept, and only for pairs that have no reason
    // recorded yet. The classes are not touched.
    if (shortcut_atoms_.find(atom) == shortcut_atoms_.end() ||
        !equality_step_atom(a->get_term(), b->get_term(), atom) ||
        reasons_.find(term_key(a->get_term(), b->get_term())) != reasons_.end()) {
        return;
    }
    shortcuts_.push_back(Shortcut{a, b, atom});
    push_undo(UNDO_SHORTCUT, {a}, {b});
}

DiseqElement* Solver::new_element(EqNode* other, const Term* atom) {
    DiseqElement* e = static_cast<DiseqElement*>(element_pool_.allocate());
    e->other = other;
    e->atom = atom;
    e->next = nullptr;
    e->prev = nullptr;
    return e;
}

// Merges a and b and then whatever follows by congruence, using pending_ as a stack that merge()
// refills. Asserting a = b with f(a) and f(b) entered pops (a, b), then the two argument cells,
// then the pair f(a), f(b). Returns false on a conflict.
bool Solver::merge_loop(EqNode* a, EqNode* b, const Term* reason) {
    pending_.push_back(pending_eq{a, b});
    // True only for the equation the caller asserted. The propagator is told about derived
    // equalities, not about the one that was just handed in.
    bool first = reason != nullptr;
    while (!pending_.empty()) {
        const pending_eq p = pending_.back();
        pending_.pop_back();
        EqNode* x = p.first;
        EqNode* y = p.second;
        if (x->root == y->root) {
            first = false;
            continue;
        }
        // This must run before the proof edge is added, as it walks the forest while x and y are
        // still in separate trees. A clash does not skip the rest of the round: edge and merge
        // still go in with their undo cells, and only then are the remaining pairs dropped.
        if (unmergeable(x, y)) {
            consistent_ = false;
        }
        // Argument lists and symbols carry no term, so they are merged without an edge in the
        // proof forest and without being propagated.
        if (x->get_kind() == EqNode::TERM && y->get_kind() == EqNode::TERM) {
            add_proof_edge(x, y);
            push_undo(UNDO_PROOF, {x}, {y});
            if (consistent_) {
                const EqNode* f = existing_false_node();
                const EqNode* false_rep = f ? f->root : nullptr;
                if (!first && eq_propagator_ && x != false_rep && y != false_rep) {
                    // The level counts the UNDO_MERGE cell that merge() is about to push: with 40
                    // cells on the stack it is 41.
                    eq_propagator_->propagate(x->get_term(), y->get_term(), undo_.size() + 1);
                }
                // Merges that come from entering a term have no reason and queue no deductions.
                if (reason) {
                    try_deductions(x, y);
                }
            }
        }
        merge(x->root, y->root);
        if (!consistent_) {
            pending_.clear();
            return false;
        }
        first = false;
    }
    return consistent_;
}

// Joins the proof trees of x and y by an edge between exactly these two nodes. If either is the
// root of its tree, it is simply hung under the other. It must run before the merge, while x->root
// and y->root still differ and their sizes can be compared.
void Solver::add_proof_edge(EqNode* x, EqNode* y) {
    if (!x->proof_parent) {
        x->proof_parent = y;
        return;
    }
    if (!y->proof_parent) {
        y->proof_parent = x;
        return;
    }
    EqNode* child = x;
    EqNode* parent = y;
    // The smaller class is turned round, to keep the number of reversed edges low; on equal sizes
    // y becomes the child.
    if (!(x->root->get_size() < y->root->get_size())) {
        std::swap(child, parent);
    }
    // Makes child the root of its tree, then hangs it under parent.
    EqNode* prev = nullptr;
    // Reverses the path from child to its root: c -> p -> q becomes q -> p -> c, with c left as
    // the root.
    for (EqNode* cur = child; cur;) {
        EqNode* up = cur->proof_parent;
        cur->proof_parent = prev;
        prev = cur;
        cur = up;
    }
    child->proof_parent = parent;
}

void Solver::watch(const Term* t) {
    const std::size_t id = static_cast<std::size_t>(t->get_id());
    if (id >= watched_.size()) {
        // Doubles the table, or goes straight to the needed size if that is larger: from 100
        // entries, id 150 gives 200 and id 500 gives 501.
        watched_.resize(std::max(2 * watched_.size(), id + 1), false);
    }
    watched_[id] = true;
}

bool Solver::is_watched(const EqNode* n, bool arrays) const {
    const Term* t = n->get_term();
    // Symbol nodes and argument cells have no term and can never be watched.
    if (!t) {
        return false;
    }
    const std::size_t id = static_cast<std::size_t>(t->get_id());
    return (id < watched_.size() && watched_[id]) ||
           (arrays && mgr_->is_array_type(t->get_symbol()->get_output_type(), nullptr, nullptr));
}

void Solver::note_moved_class(const EqNode* d) {
    // Term nodes share classes only with terms of their sort: one member
    // tells whether the class is one of arrays.
    if (is_watched(d, true)) {
        ++watched_changes_;
        return;
    }
    if (watched_.empty()) {
        return;
    }
    const EqNode* m = d->next;
    for (; m != d; m = m->next) {
        if (is_watched(m, false)) {
            ++watched_changes_;
            return;
        }
    }
}

// Merges the class of d into that of s. Both arguments must be distinct roots. New congruences are
// not merged here but left in pending_ for merge_loop(). The order of the steps matters:
// signatures are erased under the old class ids, and the use rings are joined only after the
// second walk.
void Solver::merge(EqNode* r1, EqNode* r2) {
    ++stats_.merges;
    EqNode* s;
    EqNode* d;
    if (root_selector_) {
        s = r1;
        d = r2;
        (*root_selector_)(s, d);
    } else {
        // By default the larger class keeps its root, and on equal size the node with the lower id
        // does. A numeral root overrides both: merging {x, y} with {5} makes 5 the root, so later
        // value checks need only look at the root.
        s = r1->id < r2->id ? r1 : r2;
        d = s == r1 ? r2 : r1;
        if (s->get_size() < d->get_size()) {
            std::swap(s, d);
        }
        if (is_numeral(d) && !is_numeral(s)) {
            std::swap(s, d);
        }
    }
    // Disequality rings.
    if (d->diseqs) {
        if (!s->diseqs) {
            s->diseqs = d->diseqs;
        } else {
            splice_diseq_rings(s->diseqs, d->diseqs);
        }
    }
    // Only the uses of the side with fewer uses change their signature.
    EqNode* u = s->get_num_uses() < d->get_num_uses() ? s : d;
    if (EqNode* entry = u->uses) {
        EqNode* c = entry;
        do {
            // Must happen before any root changes, since the key is computed from the current
            // class ids. Cells that do not own an entry are passed over, or they would erase the
            // one of their congruent cell.
            if (c->sig_node == c) {
                signature_table_.erase({c->car->root->class_id, c->cdr->root->class_id});
            }
            c = c->use_link(u);
        } while (c != entry);
    }
    EqNode* m = d;
    do {
        m->root = s;
        m = m->next;
    } while (m != d);
    // Has to come before the member rings are joined; afterwards a walk from d would cover both
    // classes.
    note_moved_class(d);
    // Swapping one pair of next links joins two circular lists into one, and swapping the same
    // pair again would split them.
    std::swap(s->next, d->next);
    s->set_size(s->get_size() + d->get_size());
    // The same comparison as the one that chose u, so the use counts must stay unchanged until
    // after this point.
    if (s->get_num_uses() < d->get_num_uses()) {
        std::swap(s->class_id, d->class_id);
    }
    if (EqNode* entry = u->uses) {
        EqNode* c = entry;
        do {
            if (c->sig_node == c) {
                EqNode*& g = signature_table_[{c->car->root->class_id, c->cdr->root->class_id}];
                // Another cell already has this signature under the new ids, so the two are
                // congruent. c gives up its ownership and the pair is queued.
                if (g) {
                    c->sig_node = g;
                    pending_.push_back(pending_eq{c, g});
                } else {
                    g = c;
                }
            }
            c = c->use_link(u);
        } while (c != entry);
    }
    if (d->uses) {
        if (!s->uses) {
            s->uses = d->uses;
        } else {
            std::swap(s->uses->use_link(s), d->uses->use_link(d));
        }
    }
    s->set_num_uses(s->get_num_uses() + d->get_num_uses());
    undo_operand us, ud, uu;
    us.node = s;
    ud.node = d;
    uu.node = u;
    push_undo(UNDO_MERGE, us, ud, uu);
}

// Tells whether merging a and b would clash, through different numerals, true against false, or a
// recorded disequality. On a clash it overwrites conflict_, even when called as a mere query. Only
// the kind of ra is tested before terms are read, so both nodes must be of one kind.
bool Solver::unmergeable(EqNode* a, EqNode* b) {
    EqNode* ra = a->root;
    EqNode* rb = b->root;
    if (ra == rb) {
        return false;
    }
    if (ra->get_kind() == EqNode::TERM) {
        QNumber va;
        QNumber vb;
        if (mgr_->is_number(ra->get_term()->get_symbol(), &va) &&
            mgr_->is_number(rb->get_term()->get_symbol(), &vb) && !(va == vb)) {
            conflict_ = ConflictRecord{a, b, nullptr, true, ra, rb, ra->get_term(), rb->get_term()};
            return true;
        }
        EqNode* t = existing_true_node();
        EqNode* f = existing_false_node();
        if (t && f) {
            EqNode* tr = t->root;
            EqNode* fr = f->root;
            if ((ra == tr && rb == fr) || (ra == fr && rb == tr)) {
                // Names the ends by class: x is the one in the class of false, y the one in the
                // class of true.
                EqNode* x = ra == fr ? a : b;
                EqNode* y = x == a ? b : a;
                // u: the neighbour of the false node on the forest path
                // towards x, the end of the one asserted edge at F.
                EqNode* u;
                // If x is the false node itself, the new edge to y is the one that touches it.
                // Otherwise x and f share a tree: with x -> p -> f the walk stops at p, while with
                // x -> q and f -> q the neighbour is q, the parent of f.
                if (x == f) {
                    u = y;
                } else {
                    EqNode* w = common_ancestor(x, f);
                    if (w == f) {
                        u = x;
                        while (u->proof_parent != f) {
                            u = u->proof_parent;
                        }
                    } else {
                        u = f->proof_parent;
                    }
                }
                conflict_ =
                    ConflictRecord{u, y, nullptr, false, nullptr, nullptr, nullptr, nullptr};
                return true;
            }
        }
    }
    // Each disequality has an element on both sides, so an empty ring on either side rules one
    // out. For the same reason the two walks may stop as soon as the shorter ring is done: rings
    // of 2 and 500 take at most 2 rounds.
    if (ra->diseqs && rb->diseqs) {
        DiseqElement* ea = ra->diseqs;
        DiseqElement* eb = rb->diseqs;
        do {
            // The element names the root at the time of the assertion, which may have been
            // absorbed since, so its current root is looked up.
            if (ea->other->root == rb) {
                conflict_ =
                    ConflictRecord{a, b, ea->atom, false, nullptr, nullptr, nullptr, nullptr};
                return true;
            }
            if (eb->other->root == ra) {
                conflict_ =
                    ConflictRecord{a, b, eb->atom, false, nullptr, nullptr, nullptr, nullptr};
                return true;
            }
            ea = ea->next;
            eb = eb->next;
        } while (ea != ra->diseqs && eb != rb->diseqs);
    }
    return false;
}

// Marks the path from a upwards, then climbs from b to the first marked node. Both nodes must be
// in the same proof tree. The climb is skipped if the first path already ran into b.
EqNode* Solver::common_ancestor(EqNode* a, EqNode* b) {
    EqNode* n = a;
    bool met = false;
    for (;;) {
        n->set_mark(true);
        if (n == b) {
            met = true;
            break;
        }
        if (!n->proof_parent) {
            break;
        }
        n = n->proof_parent;
    }
    EqNode* w = b;
    if (!met) {
        while (!w->is_marked() && w->proof_parent) {
            w = w->proof_parent;
        }
    }
    // Clears the marks over the same stretch that was marked, as a leftover mark would mislead the
    // next call.
    for (n = a;; n = n->proof_parent) {
        n->set_mark(false);
        if (n == b || !n->proof_parent) {
            break;
        }
    }
    return w;
}

// Queues the terms that become true or false when the classes of x and y merge. Level 1 covers
// only true, level 2 false as well. It must run before the merge, while the ring of the other
// class does not yet hold the truth constant.
void Solver::try_deductions(EqNode* x, EqNode* y) {
    if (deduction_level_ <= 0) {
        return;
    }
    EqNode* t = existing_true_node();
    EqNode* f = existing_false_node();
    EqNode* rx = x->root;
    EqNode* ry = y->root;
    ImpliedQueue* queue = nullptr;
    EqNode* other = nullptr;
    if (t && (rx == t->root || ry == t->root)) {
        queue = &implied_true_;
        other = rx == t->root ? ry : rx;
    } else if (deduction_level_ >= 2 && f && (rx == f->root || ry == f->root)) {
        queue = &implied_false_;
        other = rx == f->root ? ry : rx;
    }
    if (!queue) {
        return;
    }
    const std::uint64_t level = undo_.size() + 1;
    EqNode* m = other;
    // The whole class is queued, including an atom that was just asserted. With p = q known,
    // asserting p queues both p and q at the same level.
    do {
        queue->push_back(std::make_pair(m->get_term(), level));
        m = m->next;
    } while (m != other);
}

bool Solver::get_next_implied(const Term*& atom, bool& negated, std::uint64_t* level) {
    if (implied_true_.empty() && implied_false_.empty()) {
        return false;
    }
    // Takes the entry with the lower level, and the true one on a tie: fronts at level 12 for true
    // and 9 for false yield the false one, with negated set. If both queues are empty, the outputs
    // are left as they were.
    const bool take_true =
        !implied_true_.empty() &&
        (implied_false_.empty() || !(implied_false_.front().second < implied_true_.front().second));
    ImpliedQueue& q = take_true ? implied_true_ : implied_false_;
    atom = q.front().first;
    negated = !take_true;
    if (level) {
        *level = q.front().second;
    }
    q.pop_front();
    return true;
}

// ---- Queries ------------------------------------------------------------------

const Term* Solver::get_representative(const Term* t) const {
    const EqNode* n = find_node(t);
    return n ? n->root->get_term() : nullptr;
}

void Solver::get_congruence_class(const Term* t, std::vector<const Term*>& out) const {
    out.clear();
    const EqNode* n = find_node(t);
    if (!n) {
        return;
    }
    const EqNode* r = n->root;
    const EqNode* m = r;
    do {
        out.push_back(m->get_term());
        m = m->next;
    } while (m != r);
}

void Solver::get_all_representatives(std::vector<const Term*>& out) const {
    out.clear();
    hsh::HashSet<const Term*> reps;
    for (const EqNode* n : term_nodes_) {
        // The table is indexed by term id, so ids that were never entered leave null slots. The
        // set brings each root down to one entry but gives no fixed order.
        if (n && n->get_kind() == EqNode::TERM) {
            reps.insert(n->root->get_term());
        }
    }
    out.assign(reps.begin(), reps.end());
}

bool Solver::unmergeable_terms(const Term* a, const Term* b) {
    EqNode* na = find_node(a);
    EqNode* nb = find_node(b);
    if (!na || !nb) {
        return false;
    }
    // Terms that were not entered count as mergeable. A positive answer leaves its cause in
    // conflict_, which collect_disequalities() checks before it looks for atoms.
    return unmergeable(na, nb);
}

bool Solver::collect_disequalities(const Term* a, const Term* b,
                                   std::vector<const Term*>& out) const {
    if (!conflict_.first || !conflict_.second || !conflict_.atom) {
        return false;
    }
    const EqNode* na = find_node(a);
    const EqNode* nb = find_node(b);
    if (!na || !nb || !na->diseqs) {
        return false;
    }
    // Atoms are appended to what out already holds, so the result is judged by growth, not by
    // whether out is empty.
    const std::size_t before = out.size();
    const DiseqElement* e = na->diseqs;
    do {
        if (e->other->root == nb->root) {
            out.push_back(e->atom);
        }
        e = e->next;
    } while (e != na->diseqs);
    return out.size() > before;
}

bool Solver::get_node_symbol_id(const Term* t, std::int64_t& id) const {
    auto it = symbol_table_.find(symbol_key(t));
    if (it == symbol_table_.end()) {
        return false;
    }
    id = it->second->get_symbol_key();
    return true;
}

bool Solver::equivalent_symbol_nodes(const Term* a, const Term* b) const {
    auto ia = symbol_table_.find(symbol_key(a));
    auto ib = symbol_table_.find(symbol_key(b));
    const EqNode* na = ia == symbol_table_.end() ? nullptr : ia->second;
    const EqNode* nb = ib == symbol_table_.end() ? nullptr : ib->second;
    return na == nb;
}

// ---- Text forms -------------------------------------------------------------

void Solver::debug_dump() {
    std::ostream& out = std::cout;
    out << "BEGIN EUF DUMP\n"
        << "UNDO STACK\n";
    // Checkpoints are numbered from 0 at the bottom of the stack. Class ids in the lines below are
    // the current ones, not those from when the cell was pushed.
    std::uint64_t checkpoint = 0;
    for (std::uint64_t i = 0; i < undo_.size(); ++i) {
        const undo_cell& c = undo_.at(i);
        switch (c.kind) {
        case UNDO_CHECKPOINT:
            out << "--- " << checkpoint++ << " ---\n";
            break;
        case UNDO_SYMBOL:
            out << "SYMBOL[" << symbol_key(c.fourth.term)
                << "]: " << c.fourth.term->get_symbol()->get_name() << "\n";
            break;
        case UNDO_CONS:
            out << "CONS: " << c.first.node->class_id << " " << c.second.node->class_id;
            if (c.first.node->get_kind() == EqNode::TERM) {
                out << " [" << c.first.node->get_term()->get_id() << "]";
            }
            out << "\n";
            break;
        case UNDO_TELL: {
            // The atom is recorded before its node is made, so a missing node is possible here and
            // is printed as 0.
            const EqNode* n = find_node(c.fourth.term);
            out << "TELL[" << c.fourth.term->get_id() << ":" << (n ? n->class_id : 0) << ":"
                << (n ? n->id : 0) << "]: " << c.fourth.term << "\n";
            break;
        }
        case UNDO_MERGE:
            out << "MERGE: " << c.first.node->class_id << " " << c.second.node->class_id << " "
                << c.third.node->class_id << "\n";
            break;
        case UNDO_EQ:
        case UNDO_NEQ:
            out << (c.kind == UNDO_EQ ? "EQ: " : "NEQ: ") << c.first.node->get_term()->get_id()
                << "[" << c.first.node->class_id << "] " << c.second.node->get_term()->get_id()
                << "[" << c.second.node->class_id << "]\n";
            break;
        case UNDO_PROOF:
            out << "PROOF: " << c.first.node->class_id << " " << c.second.node->class_id << "\n";
            break;
        case UNDO_SHORTCUT:
            out << "SHORTCUT: " << c.first.node->get_term()->get_id() << " "
                << c.second.node->get_term()->get_id() << "\n";
            break;
        }
    }
    out << "\nCONGRUENCE CLASSES:\n";
    std::vector<const Term*> reps;
    get_all_representatives(reps);
    // The representatives come out of a hash set, so they are sorted to make dumps comparable.
    std::sort(reps.begin(), reps.end(), term_lt);
    std::vector<const Term*> members;
    for (const Term* r : reps) {
        out << "--- " << r->get_id() << " ---\n";
        get_congruence_class(r, members);
        std::sort(members.begin(), members.end(), term_lt);
        for (const Term* m : members) {
            out << m->get_id() << " ";
        }
        out << "\n------------\n";
    }
    out << "END EUF DUMP" << std::endl;
}

} // namespace euf
} // namespace zent
