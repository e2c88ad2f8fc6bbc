/*
 * Keeps a formula as a graph of its top-level conjunctions, whose leaves are the facts, and
 * updates it as facts are replaced or added. reset builds the graph and links the facts into a
 * list ordered by position. replace and conjoin change the graph and queue nodes in pending_;
 * settle then carries the changes upwards and works out whether the formula has become false. It
 * therefore has to run after such changes before the false flag or the result of formula can be
 * relied on. A map from subterms to facts is built on the first query and extended afterwards.
 */
#include "zentrov/preprocess/toplevelfacts.h"

#include "zentrov/terms/termmanager.h"

namespace zent {

namespace {

// Fact positions start this far apart, so that a fact that becomes a
// conjunction rarely forces a renumbering.
constexpr std::uint64_t position_gap = std::uint64_t(1) << 32;

} // namespace

void ToplevelFacts::clear() {
    // The skeleton of a large formula is given back, not kept for the next.
    std::vector<Node>().swap(nodes_);
    std::vector<Edge>().swap(edges_);
    std::vector<const Term*>().swap(images_);
    root_ = none;
    first_ = none;
    last_ = none;
    false_ = false;
    pending_.clear();
    watches_.clear();
    renormalized_.clear();
    work_.clear();
    matches_.clear();
    index_.reset();
}

// Conjunction marks a term that build still has to split, so a fact in the list has one of the
// other three shapes.
ToplevelFacts::Shape ToplevelFacts::leaf_shape(const Term* fact) const {
    if (fact == mgr_->make_true()) {
        return Shape::True;
    }
    if (fact == mgr_->make_false()) {
        return Shape::False;
    }
    return fact->get_symbol() == mgr_->get_and_symbol() ? Shape::Conjunction : Shape::Single;
}

// The node starts neither live nor listed; build, append or splice bring it into the formula.
ToplevelFacts::Id ToplevelFacts::make_node(const Term* t) {
    const Id n = static_cast<Id>(nodes_.size());
    nodes_.push_back(Node{t, none, none, none, leaf_shape(t), false, false, false, none, none, 0});
    return n;
}

// Parents form a chain through edges_, newest first. A child that occurs twice under one parent,
// as in x and x, gets two edges, and settle then combines that parent twice with the same outcome.
void ToplevelFacts::add_parent(Id child, Id parent) {
    edges_.push_back(Edge{parent, nodes_[child].parents});
    nodes_[child].parents = static_cast<Id>(edges_.size() - 1);
}

// Splits the conjunction at top into one node per distinct subterm and appends the leaves to out
// from left to right. Example: (a and b) and (b and c) yields a, b, c, where the node of b has two
// parents. Nodes of earlier calls are not looked up, so a fact equal to an older one gets its own
// node.
void ToplevelFacts::build(Id top, std::vector<Id>& out) {
    const Symbol* conj = mgr_->get_and_symbol();
    hsh::HashMap<const Term*, Id> made;
    made[nodes_[top].term] = top;
    auto node_for = [&](const Term* t) {
        auto found = made.find(t);
        if (found != made.end()) {
            return found->second;
        }
        const Id n = make_node(t);
        made[t] = n;
        return n;
    };
    // The walk of the candidate search: arguments pushed from the last to
    // the first, a term met again skipped.
    hsh::HashSet<const Term*> visited;
    std::vector<Id> stack{top};
    while (!stack.empty()) {
        const Id n = stack.back();
        stack.pop_back();
        const Term* t = nodes_[n].term;
        if (!visited.insert(t).second) {
            continue;
        }
        if (t->get_symbol() != conj) {
            out.push_back(n);
            continue;
        }
        // Both children are made before the reference to the parent is taken, since making a node
        // may move the array.
        const Id left = node_for(t->get_child(0));
        const Id right = node_for(t->get_child(1));
        Node& node = nodes_[n];
        node.left = left;
        node.right = right;
        node.live = true;
        add_parent(left, n);
        add_parent(right, n);
        stack.push_back(right);
        stack.push_back(left);
    }
}

// The first fact sits one gap above zero and each further one a gap above its predecessor, which
// leaves room for splice to insert between them.
void ToplevelFacts::append(Id leaf) {
    Node& n = nodes_[leaf];
    n.live = true;
    n.prev = last_;
    n.next = none;
    n.position = (last_ == none ? 0 : nodes_[last_].position) + position_gap;
    if (last_ == none) {
        first_ = leaf;
    } else {
        nodes_[last_].next = leaf;
    }
    last_ = leaf;
}

// A formula that is no conjunction becomes a single fact, even when it is true or false. false_
// reports only a formula that is literally false; facts that contradict each other are not
// compared here.
void ToplevelFacts::reset(const Term* formula) {
    clear();
    root_ = make_node(formula);
    std::vector<Id> leaves;
    if (nodes_[root_].shape == Shape::Conjunction) {
        build(root_, leaves);
    } else {
        leaves.push_back(root_);
    }
    for (Id leaf : leaves) {
        append(leaf);
    }
    false_ = nodes_[root_].shape == Shape::False;
}

void ToplevelFacts::facts(std::vector<Id>& out) const {
    for (Id n = first_; n != none; n = nodes_[n].next) {
        out.push_back(n);
    }
}

// A post-order walk with the right child on top of the stack, so facts come out from right to
// left: (a and b) and c gives c, b, a, where facts gives a, b, c. A shared fact is reported once,
// at its first turn.
void ToplevelFacts::facts_in_pass_order(std::vector<Id>& out) const {
    std::vector<char> done(nodes_.size(), 0);
    std::vector<Id> stack{root_};
    while (!stack.empty()) {
        const Id n = stack.back();
        if (done[n]) {
            stack.pop_back();
            continue;
        }
        if (is_leaf(n)) {
            done[n] = 1;
            stack.pop_back();
            out.push_back(n);
            continue;
        }
        bool pushed = false;
        for (Id child : {nodes_[n].left, nodes_[n].right}) {
            if (!done[child]) {
                stack.push_back(child);
                pushed = true;
            }
        }
        if (!pushed) {
            done[n] = 1;
            stack.pop_back();
        }
    }
}

// The order of the facts stays the same, but positions read before this call can no longer be
// compared with the new ones.
void ToplevelFacts::renumber() {
    std::uint64_t position = 0;
    for (Id n = first_; n != none; n = nodes_[n].next) {
        nodes_[n].position = position += position_gap;
    }
}

// Puts the leaves where the fact at stood by dividing the interval up to the next fact. With a gap
// of 2^32 and 4 leaves they lie 2^30 apart, the first at the old position, so the last still comes
// before the next fact. leaves must not be empty, as its size is the divisor.
void ToplevelFacts::splice(Id at, const std::vector<Id>& leaves) {
    auto room = [&] {
        const Id next = nodes_[at].next;
        const std::uint64_t end =
            next == none ? nodes_[at].position + position_gap : nodes_[next].position;
        return (end - nodes_[at].position) / leaves.size();
    };
    std::uint64_t step = room();
    // The interval holds fewer positions than there are leaves; renumbering widens it to a full
    // gap.
    if (step == 0) {
        renumber();
        step = room();
    }
    const Id next = nodes_[at].next;
    std::uint64_t position = nodes_[at].position;
    Id before = nodes_[at].prev;
    for (Id leaf : leaves) {
        Node& n = nodes_[leaf];
        n.live = true;
        n.position = position;
        position += step;
        n.prev = before;
        if (before == none) {
            first_ = leaf;
        } else {
            nodes_[before].next = leaf;
        }
        before = leaf;
    }
    nodes_[before].next = next;
    if (next == none) {
        last_ = before;
    } else {
        nodes_[next].prev = before;
    }
    // The node at holds the conjunction now: it stays live, out of the list.
    nodes_[at].prev = none;
    nodes_[at].next = none;
}

// Derives the list and the live flags anew from what the root still reaches, so nodes that settle
// has cut off drop out. The facts get fresh positions.
void ToplevelFacts::relist() {
    for (Node& n : nodes_) {
        n.live = false;
        n.watched = false;
    }
    watches_.clear();
    first_ = none;
    last_ = none;
    std::vector<Id> stack{root_};
    while (!stack.empty()) {
        const Id n = stack.back();
        stack.pop_back();
        Node& node = nodes_[n];
        if (node.live) {
            continue;
        }
        if (is_leaf(n)) {
            append(n);
            continue;
        }
        node.live = true;
        stack.push_back(node.right);
        stack.push_back(node.left);
    }
    // The watch list was emptied above, so conjunctions that settle has already worked on are
    // offered to it again.
    for (Id n = 0; n < nodes_.size(); ++n) {
        if (nodes_[n].live && !is_leaf(n) && nodes_[n].touched &&
            nodes_[n].shape == Shape::Conjunction) {
            watch(n);
        }
    }
}

// n must be a fact in the list. A single new fact stays in the same node and place, while the
// leaves of a conjunction take over its place. The change is merely queued: the nodes above do not
// reflect it until settle runs.
void ToplevelFacts::replace(Id n, const Term* fact, std::vector<Id>& changed) {
    nodes_[n].term = fact;
    nodes_[n].shape = leaf_shape(fact);
    pending_.push_back(n);
    std::vector<Id> leaves;
    if (nodes_[n].shape == Shape::Conjunction) {
        build(n, leaves);
        splice(n, leaves);
    } else {
        leaves.push_back(n);
    }
    for (Id leaf : leaves) {
        // The entry made under the old term remains in the index; facts_mentioning filters it out.
        if (index_) {
            index_fact(leaf);
        }
        changed.push_back(leaf);
    }
}

// Puts a new root above the old one and the added fact, so existing nodes keep their ids and the
// new facts come last in the list.
void ToplevelFacts::conjoin(const Term* fact, std::vector<Id>& changed) {
    const Id leaf = make_node(fact);
    std::vector<Id> leaves;
    if (nodes_[leaf].shape == Shape::Conjunction) {
        build(leaf, leaves);
    } else {
        leaves.push_back(leaf);
    }
    const Id top = static_cast<Id>(nodes_.size());
    nodes_.push_back(
        Node{nullptr, root_, leaf, none, Shape::Conjunction, true, false, true, none, none, 0});
    add_parent(root_, top);
    add_parent(leaf, top);
    root_ = top;
    for (Id l : leaves) {
        append(l);
        if (index_) {
            index_fact(l);
        }
        changed.push_back(l);
    }
    // Makes settle combine the new root, which is the parent of this node.
    pending_.push_back(leaf);
}

// Terms are compared by identity, so this sees x against not x, but not x < 3 against x >= 3.
bool ToplevelFacts::complementary(const Term* a, const Term* b) const {
    const Symbol* not_symbol = mgr_->get_not_symbol();
    if (a->get_symbol() == b->get_symbol()) {
        return false;
    }
    return (a->get_symbol() == not_symbol && a->get_child(0) == b) ||
           (b->get_symbol() == not_symbol && b->get_child(0) == a);
}

bool ToplevelFacts::negated_conjunction(const Term* t) const {
    return t->get_symbol() == mgr_->get_not_symbol() &&
           t->get_child(0)->get_symbol() == mgr_->get_and_symbol();
}

// Works out the node from its children: true drops out, equal facts merge into one, false wins,
// and a fact next to its negation gives false. Example: with true on the left and false on the
// right, the first case takes the right child and the node becomes False.
void ToplevelFacts::combine(Id n) {
    const Id left = nodes_[n].left;
    const Id right = nodes_[n].right;
    const Shape ls = nodes_[left].shape;
    const Shape rs = nodes_[right].shape;
    const Term* lt = nodes_[left].term;
    const Term* rt = nodes_[right].term;
    // The node simplifies to child c: a fact comes back through the
    // simplifier's normalisation, which may change one built without it.
    auto take = [&](Id c) {
        Node& node = nodes_[n];
        const Node& child = nodes_[c];
        // No fact to normalise, so the shape alone is passed on; the node's term is left as it was
        // and may no longer describe it.
        if (child.shape != Shape::Single) {
            node.shape = child.shape;
            return;
        }
        args_.assign({mgr_->make_true(), child.term});
        const Term* fact = mgr_->make_term(mgr_->get_and_symbol(), args_);
        // The node now stands for a fact that its child does not hold, so settle may have to make
        // it a fact of its own.
        if (fact != child.term) {
            renormalized_.push_back(n);
        }
        node.term = fact;
        node.shape = leaf_shape(fact);
    };
    if ((ls == Shape::Single && rs == Shape::Single && lt == rt) || ls == Shape::True) {
        take(right);
    } else if (rs == Shape::True || ls == Shape::False) {
        take(left);
    } else if (rs == Shape::False) {
        nodes_[n].shape = Shape::False;
    } else if (ls == Shape::Single && rs == Shape::Single) {
        nodes_[n].shape = complementary(lt, rt) ? Shape::False : Shape::Conjunction;
    } else {
        nodes_[n].shape = Shape::Conjunction;
        watch(n);
    }
}

void ToplevelFacts::watch(Id n) {
    // A conjunction term and a fact are complementary only when the fact is
    // the negation of exactly that term, which settle looks at.
    Node& node = nodes_[n];
    const Node& l = nodes_[node.left];
    const Node& r = nodes_[node.right];
    const bool watched = (l.shape == Shape::Single && negated_conjunction(l.term)) ||
                         (r.shape == Shape::Single && negated_conjunction(r.term));
    // The flag keeps a node from entering watches_ twice.
    if (watched && !node.watched) {
        node.watched = true;
        watches_.push_back(n);
    }
}

// Works in three steps: spread the queued changes upwards, turn renormalised nodes into facts,
// then test the watched conjunctions. The last step needs the final shapes and is skipped when the
// formula is already false. changed receives the facts that the second step creates.
void ToplevelFacts::settle(std::vector<Id>& changed) {
    renormalized_.clear();
    while (!pending_.empty()) {
        const Id child = pending_.back();
        pending_.pop_back();
        for (Id e = nodes_[child].parents; e != none; e = edges_[e].next) {
            const Id p = edges_[e].node;
            // Edges stay in place when a node is cut off or turned into a fact, so such parents
            // have to be passed over.
            if (is_leaf(p) || !nodes_[p].live) {
                continue;
            }
            const bool first = !nodes_[p].touched;
            const Shape shape = nodes_[p].shape;
            const Term* term = nodes_[p].term;
            nodes_[p].touched = true;
            combine(p);
            const Node& node = nodes_[p];
            // A parent is queued when the nodes above it could see a difference. A conjunction
            // that remains one stops the spread, because combine goes by its shape and not by its
            // contents. The first touch goes up regardless: formula uses the stored term of an
            // untouched node and would miss the change.
            if (first || node.shape != shape || (shape == Shape::Single && node.term != term)) {
                pending_.push_back(p);
            }
        }
    }
    // A conjunction that simplifies to a fact other than its child's stands
    // for that fact now; its children leave the formula.
    std::vector<Id> converted;
    // A node may have been recorded twice or combined again since, so its present children decide
    // whether it is still to be converted.
    for (Id n : renormalized_) {
        Node& node = nodes_[n];
        if (is_leaf(n) || !node.live) {
            continue;
        }
        const Node& l = nodes_[node.left];
        const Node& r = nodes_[node.right];
        const bool from_left = r.shape == Shape::True && l.shape == Shape::Single;
        const bool from_right =
            (l.shape == Shape::True || (l.shape == Shape::Single && l.term == r.term)) &&
            r.shape == Shape::Single;
        const Term* child = from_right ? r.term : from_left ? l.term : nullptr;
        if (!child || child == node.term) {
            continue;
        }
        node.left = none;
        node.right = none;
        node.watched = false;
        if (node.shape == Shape::Conjunction) {
            build(n, converted);
        } else {
            converted.push_back(n);
        }
    }
    // Cutting off children changes what the root reaches, so the list is rebuilt before asking
    // which of the new nodes are facts.
    if (!converted.empty()) {
        relist();
        for (Id n : converted) {
            if (is_fact(n)) {
                if (index_) {
                    index_fact(n);
                }
                changed.push_back(n);
            }
        }
    }
    if (nodes_[root_].shape == Shape::False) {
        false_ = true;
    }
    if (false_) {
        return;
    }
    // Compacts the list in place. An entry that no longer pairs a negated conjunction with a
    // conjunction is dropped with its flag cleared, so that it can be watched again later.
    std::size_t kept = 0;
    for (Id w : watches_) {
        Node& node = nodes_[w];
        if (is_leaf(w) || !node.live || node.shape != Shape::Conjunction) {
            node.watched = false;
            continue;
        }
        const Node& l = nodes_[node.left];
        const Node& r = nodes_[node.right];
        Id other = none;
        const Term* negated = nullptr;
        if (l.shape == Shape::Single && r.shape == Shape::Conjunction &&
            negated_conjunction(l.term)) {
            other = node.right;
            negated = l.term;
        } else if (r.shape == Shape::Single && l.shape == Shape::Conjunction &&
                   negated_conjunction(r.term)) {
            other = node.left;
            negated = r.term;
        }
        if (other == none) {
            node.watched = false;
            continue;
        }
        watches_[kept++] = w;
        matches_.clear();
        // If the subtree beside not (a and b) stands for a and b, the two contradict each other
        // and the whole formula is false.
        if (!false_ && stands_for(other, negated->get_child(0))) {
            false_ = true;
        }
    }
    watches_.resize(kept);
}

// Tells whether the subtree, once simplified, would be exactly the term t, without building it.
// Children that have become true are stepped over: for true and (a and b) the loop moves to the
// right child and compares that with t.
bool ToplevelFacts::stands_for(Id n, const Term* t) {
    for (;;) {
        const Node& node = nodes_[n];
        if (is_leaf(n) || !node.touched) {
            return node.term == t;
        }
        switch (node.shape) {
        case Shape::True:
            return t == mgr_->make_true();
        case Shape::False:
            return t == mgr_->make_false();
        case Shape::Single:
            return node.term == t;
        case Shape::Conjunction:
            break;
        }
        const Id left = node.left;
        const Id right = node.right;
        const Node& l = nodes_[left];
        const Node& r = nodes_[right];
        if (l.shape == Shape::True) {
            n = right;
            continue;
        }
        if (r.shape == Shape::True) {
            n = left;
            continue;
        }
        if (t->get_symbol() != mgr_->get_and_symbol()) {
            return false;
        }
        // Each pair of node and term is decided once; trying both argument orders at every level
        // could otherwise take exponential time.
        auto known = matches_.find({n, t});
        if (known != matches_.end()) {
            return known->second;
        }
        // A conjunction made by the simplifier has its arguments in id
        // order; one whose arguments are equal is that argument.
        const Term* t0 = t->get_child(0);
        const Term* t1 = t->get_child(1);
        const bool ordered = t0->get_id() < t1->get_id();
        bool result = false;
        if (l.shape == Shape::Single && r.shape == Shape::Single) {
            result = ordered && ((l.term == t0 && r.term == t1) || (l.term == t1 && r.term == t0));
        } else if (l.shape == Shape::Single || r.shape == Shape::Single) {
            // A fact is never a conjunction itself, so the two sides cannot both stand for t and
            // the case of equal arguments does not arise here.
            const Term* fact = l.shape == Shape::Single ? l.term : r.term;
            const Id rest = l.shape == Shape::Single ? right : left;
            result = ordered &&
                     ((fact == t0 && stands_for(rest, t1)) || (fact == t1 && stands_for(rest, t0)));
        } else {
            // Either side may supply either argument, since the ordering can swap them. The last
            // alternative covers two subtrees that both simplify to t, which together are just t.
            result = (ordered && ((stands_for(left, t0) && stands_for(right, t1)) ||
                                  (stands_for(left, t1) && stands_for(right, t0)))) ||
                     (stands_for(left, t) && stands_for(right, t));
        }
        matches_[{n, t}] = result;
        return result;
    }
}

// Rebuilds only the conjunctions that settle has touched and takes the stored term elsewhere. A
// node waits on the stack until both children have an image, and images_ keeps one result per
// node, so a shared conjunction is built once.
const Term* ToplevelFacts::formula() {
    images_.assign(nodes_.size(), nullptr);
    const Symbol* conj = mgr_->get_and_symbol();
    work_.clear();
    work_.push_back(root_);
    while (!work_.empty()) {
        const Id n = work_.back();
        const Node& node = nodes_[n];
        if (images_[n]) {
            work_.pop_back();
            continue;
        }
        if (is_leaf(n) || !node.touched) {
            images_[n] = node.term;
            work_.pop_back();
            continue;
        }
        const Term* left = images_[node.left];
        const Term* right = images_[node.right];
        if (!left || !right) {
            if (!left) {
                work_.push_back(node.left);
            }
            if (!right) {
                work_.push_back(node.right);
            }
            continue;
        }
        args_.assign({left, right});
        images_[n] = mgr_->make_term(conj, args_);
        work_.pop_back();
    }
    return images_[root_];
}

// Gives t and its subterms slots, with edges leading from a subterm up to the terms that contain
// it. A term that is already known returns at once, because its subterms were entered along with
// it.
ToplevelFacts::Id ToplevelFacts::index(const Term* t) {
    auto new_slot = [&](const Term* u) {
        const Id s = static_cast<Id>(index_->terms.size());
        index_->slots[u] = s;
        index_->terms.push_back(u);
        index_->parents.push_back(none);
        index_->facts.push_back(none);
        index_->marks.push_back(0);
        return s;
    };
    auto found = index_->slots.find(t);
    if (found != index_->slots.end()) {
        return found->second;
    }
    const Id top = new_slot(t);
    std::vector<Id>& work = index_->work;
    work.clear();
    work.push_back(top);
    while (!work.empty()) {
        const Id s = work.back();
        work.pop_back();
        const Term* u = index_->terms[s];
        for (std::uint64_t i = 0; i < u->get_arity(); ++i) {
            const Term* c = u->get_child(i);
            auto known = index_->slots.find(c);
            Id cs;
            if (known != index_->slots.end()) {
                cs = known->second;
            } else {
                cs = new_slot(c);
                // Only a new subterm is queued; a known one gains another parent edge but has been
                // expanded or is waiting already.
                work.push_back(cs);
            }
            index_->edges.push_back(Edge{s, index_->parents[cs]});
            index_->parents[cs] = static_cast<Id>(index_->edges.size() - 1);
        }
    }
    return top;
}

void ToplevelFacts::index_fact(Id n) {
    const Id s = index(nodes_[n].term);
    // Fact chains and parent chains share one edge array. In a fact chain the edge names a graph
    // node, in a parent chain a slot.
    index_->edges.push_back(Edge{n, index_->facts[s]});
    index_->facts[s] = static_cast<Id>(index_->edges.size() - 1);
}

// Climbs from the given terms to the terms containing them and appends the facts met on the way.
// With the facts x = y and f(x) < 3, the term x leads to both and y to the first. The order is
// that of the walk, not of the list.
void ToplevelFacts::facts_mentioning(const std::vector<const Term*>& terms, std::vector<Id>& out) {
    if (!index_) {
        index_ = std::make_unique<Index>();
        for (Id n = first_; n != none; n = nodes_[n].next) {
            index_fact(n);
        }
    }
    // Raising the epoch outdates the earlier marks at once, so the arrays need no clearing; the
    // resize below covers nodes made since the last query.
    ++index_->epoch;
    index_->fact_marks.resize(nodes_.size(), 0);
    std::vector<Id>& stack = index_->work;
    stack.clear();
    for (const Term* t : terms) {
        auto found = index_->slots.find(t);
        // A term without a slot occurs in no indexed fact and is skipped, and a term given twice
        // starts the climb once.
        if (found != index_->slots.end() && index_->marks[found->second] != index_->epoch) {
            index_->marks[found->second] = index_->epoch;
            stack.push_back(found->second);
        }
    }
    while (!stack.empty()) {
        const Id s = stack.back();
        stack.pop_back();
        for (Id e = index_->facts[s]; e != none; e = index_->edges[e].next) {
            const Id n = index_->edges[e].node;
            // Entries outlive the fact they were made for: the node may hold another term by now
            // or have stopped being a fact. The mark prevents a second report of a node indexed
            // twice under the same term.
            if (is_fact(n) && nodes_[n].term == index_->terms[s] &&
                index_->fact_marks[n] != index_->epoch) {
                index_->fact_marks[n] = index_->epoch;
                out.push_back(n);
            }
        }
        for (Id e = index_->parents[s]; e != none; e = index_->edges[e].next) {
            const Id p = index_->edges[e].node;
            // Marked when pushed, so a term reached along several paths is expanded once.
            if (index_->marks[p] != index_->epoch) {
                index_->marks[p] = index_->epoch;
                stack.push_back(p);
            }
        }
    }
}

} // namespace zent
