// The backward half of the e-graph: the undo stack, exact reversal of every
// change, checkpoints, backtracking, retraction and re-telling of atoms.
#include "zentrov/theory/euf/eufsolver.h"

#include "zentrov/terms/termmanager.h"

#include <new>

namespace zent {
namespace euf {

// ---- Undo stack -----------------------------------------------------------

Solver::UndoStack::UndoStack() : first_(nullptr), top_chunk_(nullptr), top_(0), count(0) {}

// Walks from the first chunk rather than the top one, so chunks kept beyond the top after pops are
// freed too.
Solver::UndoStack::~UndoStack() {
    while (first_) {
        Chunk* next = first_->next;
        delete first_;
        first_ = next;
    }
}

void Solver::UndoStack::push(const undo_cell& cell) {
    if (!top_chunk_) {
        first_ = top_chunk_ = new Chunk();
        top_ = 0;
    } else if (top_ == CHUNK_CELLS) {
        // A chunk emptied by earlier pops stays linked, so a new one is made only when none
        // follows. Going back and forth over a chunk boundary does not allocate each time.
        if (!top_chunk_->next) {
            Chunk* c = new Chunk();
            c->prev = top_chunk_;
            top_chunk_->next = c;
        }
        top_chunk_ = top_chunk_->next;
        top_ = 0;
    }
    top_chunk_->cells[top_++] = cell;
    ++count;
}

// The stack must not be empty. After the last cell of a later chunk goes, the top moves to the end
// of the previous chunk, so top_ is 0 only when the whole stack is empty.
Solver::undo_cell Solver::UndoStack::pop() {
    const undo_cell cell = top_chunk_->cells[--top_];
    --count;
    if (top_ == 0 && top_chunk_->prev) {
        top_chunk_ = top_chunk_->prev;
        top_ = CHUNK_CELLS;
    }
    return cell;
}

// Walks the chunk list from the bottom, so the cost grows with i. Index 0 is the oldest cell, and
// i must be below count.
const Solver::undo_cell& Solver::UndoStack::at(std::uint64_t i) const {
    const Chunk* c = first_;
    while (i >= CHUNK_CELLS) {
        c = c->next;
        i -= CHUNK_CELLS;
    }
    return c->cells[i];
}

std::size_t Solver::UndoStack::chunk_count() const {
    std::size_t n = 0;
    for (const Chunk* c = first_; c; c = c->next) {
        ++n;
    }
    return n;
}

// ---- Reversal of one cell ---------------------------------------------------

void Solver::backtrack_one(bool keep_told) {
    pop_and_undo(keep_told);
}

// Takes the newest cell off and reverses its change. Each case relies on all later changes being
// undone already, so cells must go strictly in stack order. The cell is returned so that callers
// can see which kind they have passed.
Solver::undo_cell Solver::pop_and_undo(bool keep_told) {
    const undo_cell c = undo_.pop();
    switch (c.kind) {
    case UNDO_CHECKPOINT:
        --checkpoints_;
        break;
    case UNDO_SYMBOL: {
        auto it = symbol_table_.find(symbol_key(c.fourth.term));
        EqNode* n = it->second;
        symbol_table_.erase(it->first);
        node_pool_.deallocate(n);
        ++stats_.nodes_deleted;
        break;
    }
    case UNDO_CONS:
        undo_cons(c.first.node, c.second.node);
        break;
    case UNDO_TELL:
        if (keep_told) {
            kept_atoms_.push_back(reinterpret_cast<PendingTermInfo>(c.fourth.term));
            ++kept_atom_count_;
        }
        break;
    case UNDO_MERGE:
        undo_merge(c.first.node, c.second.node, c.third.node);
        break;
    case UNDO_EQ: {
        const TermPair key = term_key(c.first.node->get_term(), c.second.node->get_term());
        reasons_.erase(key);
        // The hypothesis proof is released only during a retraction; plain backtracking leaves it
        // in the table.
        if (proof_generation_ && retracting_) {
            auto it = hyp_proofs_.find(key);
            if (it != hyp_proofs_.end()) {
                EqProof* p = it->second;
                hyp_proofs_.erase(key);
                p->unref();
            }
        }
        break;
    }
    case UNDO_NEQ:
        // The elements are stored crosswise: the first node's ring holds the fourth field's
        // element, the second node's ring the third's. Both are unlinked before either is freed.
        unlink_element(c.first.node, c.fourth.element);
        unlink_element(c.second.node, c.third.element);
        element_pool_.deallocate(c.third.element);
        element_pool_.deallocate(c.fourth.element);
        break;
    case UNDO_SHORTCUT:
        shortcuts_.pop_back();
        break;
    case UNDO_PROOF: {
        EqNode* x = c.first.node;
        EqNode* y = c.second.node;
        // The edge may point either way by now, so whichever end still has the other as its proof
        // parent is cleared.
        if (x->proof_parent == y) {
            x->proof_parent = nullptr;
        } else if (y->proof_parent == x) {
            y->proof_parent = nullptr;
        }
        break;
    }
    }
    return c;
}

namespace {

// Removes c from the uses ring of class r. Stack order guarantees that c is
// the entry (then alone) or follows the entry directly.
void unlink_use(EqNode* r, EqNode* c) {
    r->set_num_uses(r->get_num_uses() - 1);
    if (r->uses == c) {
        r->uses = nullptr;
    } else {
        r->uses->use_link(r) = c->use_link(r);
    }
}

// The key depends on the current roots and class ids. An entry must therefore be erased before
// those change and inserted again only after.
std::pair<std::int32_t, std::int32_t> signature_of(const EqNode* c) {
    return {c->car->root->class_id, c->cdr->root->class_id};
}

} // namespace

void Solver::undo_cons(EqNode* car, EqNode* cdr) {
    const std::pair<std::int32_t, std::int32_t> key(car->id, cdr->id);
    auto it = cons_table_.find(key);
    EqNode* n = it->second;
    if (n == true_node_) {
        true_node_ = nullptr;
    }
    if (n == false_node_) {
        false_node_ = nullptr;
    }
    if (cdr != &EqNode::nil_node) {
        unlink_use(cdr->root, n);
    }
    unlink_use(car->root, n);
    cons_table_.erase(key);
    const auto sig = signature_of(n);
    auto s = signature_table_.find(sig);
    // The entry may belong to another node with the same signature, which must stay in the table.
    if (s != signature_table_.end() && s->second == n) {
        signature_table_.erase(sig);
    }
    if (n->get_kind() == EqNode::TERM) {
        term_nodes_[n->get_term()->get_id()] = nullptr;
        if (is_watched(n, true)) {
            ++watched_changes_;
        }
    }
    node_pool_.deallocate(n);
    ++stats_.nodes_deleted;
}

// Splits class d back out of s; u is the class whose uses were given new signatures. The order
// matters: signatures are erased under the merged ids, then ids and roots are restored, then
// signatures are entered again.
void Solver::undo_merge(EqNode* s, EqNode* d, EqNode* u) {
    ++stats_.merges_undone;
    s->set_num_uses(s->get_num_uses() - d->get_num_uses());
    if (d->uses) {
        // Equal entries mean s had no uses of its own and took over d's ring. Otherwise swapping
        // the successors of the two entries cuts the joined ring in two.
        if (s->uses == d->uses) {
            s->uses = nullptr;
        } else {
            std::swap(s->uses->use_link(s), d->uses->use_link(d));
        }
    }
    if (EqNode* entry = u->uses) {
        EqNode* c = entry;
        do {
            if (c->sig_node == c) {
                signature_table_.erase(signature_of(c));
            }
            c = c->use_link(u);
        } while (c != entry);
    }
    // The use count of s is already back to its value before the merge. With 7 uses merged and 5
    // from d, s has 2; as 2 < 5, the ids were exchanged by the merge and are exchanged back.
    if (s->get_num_uses() < d->get_num_uses()) {
        std::swap(s->class_id, d->class_id);
    }
    s->set_size(s->get_size() - d->get_size());
    std::swap(s->next, d->next);
    EqNode* m = d;
    do {
        m->root = d;
        m = m->next;
    } while (m != d);
    note_moved_class(d);
    if (EqNode* entry = u->uses) {
        EqNode* c = entry;
        do {
            EqNode* g = c->sig_node;
            // A node that stood for itself, or whose representative matched it only through this
            // merge, becomes its own representative again. Where the two still agree on both
            // roots, the congruence is older and stays.
            if (g == c || g->car->root != c->car->root || g->cdr->root != c->cdr->root) {
                signature_table_[signature_of(c)] = c;
                c->sig_node = c;
            }
            c = c->use_link(u);
        } while (c != entry);
    }
    if (s->diseqs == d->diseqs) {
        s->diseqs = nullptr;
    } else if (d->diseqs) {
        splice_diseq_rings(s->diseqs, d->diseqs);
    }
}

void Solver::unlink_element(EqNode* rep, DiseqElement* e) {
    if (rep->diseqs == e) {
        rep->diseqs = e->next == e ? nullptr : e->next;
    }
    e->prev->next = e->next;
    e->next->prev = e->prev;
}

// ---- Checkpoints and backtracking -----------------------------------------

void Solver::clear_implied() {
    implied_true_.clear();
    implied_false_.clear();
}

void Solver::push_checkpoint() {
    push_undo(UNDO_CHECKPOINT);
    ++checkpoints_;
    clear_implied();
    retell_kept_atoms();
}

void Solver::backtrack(std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) {
        bool popped_checkpoint = false;
        while (!popped_checkpoint && !undo_.empty()) {
            popped_checkpoint = pop_and_undo(keep_told_).kind == UNDO_CHECKPOINT;
        }
        // The marker is odd and holds the level the atoms beneath it were told at: going from 3
        // checkpoints to 2 pushes 2 * 2 + 3 = 7, and 7 >> 1 = 3.
        if (keep_told_) {
            kept_atoms_.push_back(2 * checkpoints_ + 3);
        }
    }
    clear_implied();
    consistent_ = true;
    retell_kept_atoms();
}

// Undoes down to a stack size instead of a checkpoint count. Atoms undone below the last popped
// checkpoint get no marker above them, so they are told again at once and the stack may end up
// larger than size.
void Solver::backtrack_at(std::uint64_t size) {
    while (undo_.size() > size) {
        if (pop_and_undo(keep_told_).kind == UNDO_CHECKPOINT && keep_told_) {
            kept_atoms_.push_back(2 * checkpoints_ + 3);
        }
    }
    clear_implied();
    consistent_ = true;
    retell_kept_atoms();
}

// Undoing pushed the atoms newest first, so popping tells them in their original order. Odd words
// are level markers, 0 is a dropped atom, and other words are term pointers, which must therefore
// be even.
void Solver::retell_kept_atoms() {
    while (!kept_atoms_.empty()) {
        const PendingTermInfo w = kept_atoms_.back();
        if (w & 1) {
            const std::uint64_t level = w >> 1;
            // Atoms under the marker wait until their level is reached again, or until the limit
            // is, whichever comes first.
            if (checkpoints_ < level && checkpoints_ < keep_told_limit_) {
                return;
            }
            kept_atoms_.pop_back();
        } else if (w == 0) {
            kept_atoms_.pop_back();
        } else {
            kept_atoms_.pop_back();
            --kept_atom_count_;
            tell_atom(reinterpret_cast<const Term*>(w));
            ++stats_.atoms_retold;
        }
    }
}

void Solver::set_backtrack_keep_told_checkpoint_limit(std::uint64_t limit) {
    // Only atoms are dropped: with none kept, the markers need no walk.
    if (limit < keep_told_limit_ && kept_atom_count_ > 0) {
        std::uint64_t m = 0;
        // From the top down, m is the level of the nearest marker above an atom. With limit 2,
        // atoms under marker 7 (level 3) are dropped and those under marker 5 (level 2) stay.
        for (std::size_t i = kept_atoms_.size(); i-- > 0;) {
            const PendingTermInfo w = kept_atoms_[i];
            if (w & 1) {
                m = w >> 1;
            } else if (w != 0 && m > limit) {
                kept_atoms_[i] = 0;
                --kept_atom_count_;
            }
        }
    }
    keep_told_limit_ = limit;
}

// Undoes everything back to and including the latest telling of the atom. Other atoms told since
// are not kept for retelling, and if the atom has no cell the whole stack is emptied.
void Solver::retract_atom(const Term* atom) {
    while (!undo_.empty()) {
        retracting_ = true;
        undo_cell c;
        try {
            c = pop_and_undo(false);
        } catch (...) {
            retracting_ = false;
            throw;
        }
        retracting_ = false;
        if (c.kind == UNDO_TELL && c.fourth.term == atom) {
            break;
        }
    }
}

void Solver::forget_kept_atom(const Term* atom) {
    if (kept_atom_count_ == 0) {
        return;
    }
    const PendingTermInfo w = reinterpret_cast<PendingTermInfo>(atom);
    for (PendingTermInfo& kept : kept_atoms_) {
        if (kept == w) {
            // Zeroed in place, so the markers and the order of the other atoms are unaffected; the
            // retelling skips the slot.
            kept = 0;
            --kept_atom_count_;
        }
    }
}

// Undoing every cell also brings the checkpoint count down, one for each checkpoint cell. The
// limit for kept atoms is left as it was.
void Solver::reset() {
    while (!undo_.empty()) {
        pop_and_undo(false);
    }
    clear_implied();
    consistent_ = true;
    kept_atoms_.clear();
    kept_atom_count_ = 0;
}

} // namespace euf
} // namespace zent
