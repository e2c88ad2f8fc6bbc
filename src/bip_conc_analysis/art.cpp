/*
 * Builds and tears down a tree of abstract states in which each child hangs from its parent under
 * a key of interaction and choice. Nodes enter the tree through create_node, normally by way of
 * add_child, which also puts them in the leaf set and the location index. The node destructor
 * undoes this: it leaves the indexes and work lists, deletes the subtree, then unlinks from the
 * parent. Between creation and deletion, nodes carry marks, stamps and sleep sets, which the cover
 * checks read. Node and tree share the counters, so size_ equals created_ minus removed_ while the
 * tree lives.
 */
#include "src/bip_conc_analysis/art.h"

#include <algorithm>
#include <cassert>
#include <ostream>
#include <utility>

#include "src/analysis/abstract_state.h"
#include "src/bip_conc_analysis/sleep_deferral.h"
#include "src/bip_conc_analysis/tree_walk.h"
#include "src/cfa/cfa.h"

namespace tarnwick {

const char* const ART::internal_interaction_name = "BIP_Internal_Interaction";

std::uint64_t ART::ARTNode::fresh_id = 0;
std::uint64_t ART::ARTNode::time_stamp = 0;

// The id, not the address, picks the bucket, so the order of a node set does not depend on where
// nodes were allocated.
std::size_t ART::EqARTNode::operator()(const ARTNode* node) const {
    return static_cast<std::size_t>(node->id());
}

bool ART::EqARTNode::operator()(const ARTNode* a, const ARTNode* b) const {
    return a->id() == b->id();
}

ART::ARTNode::ARTNode(ART& art, ConcAbstractState* state)
    : id_(fresh_id++), art_(art), state_(state), deferred_to_(no_deferral) {}

ART::ARTNode::~ARTNode() {
    assert(this != art_.root_ && "this != art_.root_");
    // Must come before the state is deleted, because the location index is searched by the
    // location read from state_.
    art_.detach_node(*this);
    delete_nodes_below(*this);

    // A node that had children was no leaf when detached, but the deletion of its last child put
    // it back among the leaves, so it is erased here again.
    art_.leaves_.erase(this);
    for (const auto& entry : transitions_) {
        delete entry.second;
    }

    if (parent_ != nullptr) {
        // The key is hashed through its interaction's id, so both tables must let go of it before
        // release_internal_interaction may free that interaction. That call also looks for
        // remaining children, so this node must already be out of children_.
        parent_->children_.erase(key_);
        // The step's recorded edges go with the child: a child made again under the key
        // records them afresh.
        parent_->forget_transitions(key_);
        if (parent_->children_.empty()) {
            parent_->art_.leaves_.insert(parent_);
        }
        parent_->release_internal_interaction(key_.interaction);
    }

    delete state_;
    state_ = nullptr;
    children_.clear();
    parent_ = nullptr;
    --art_.size_;
    ++art_.removed_;
    // Children under them are gone; whatever is left labels nothing.
    for (BIPInteraction* interaction : internal_interactions_) {
        delete interaction;
    }
}

// Ownership is looked up by pointer, so an interaction this node does not own is left alone. If
// choices 0 and 1 of one internal interaction both label children, deleting the first child keeps
// the interaction and deleting the second frees it.
void ART::ARTNode::release_internal_interaction(BIPInteraction* interaction) {
    const auto owned =
        std::find(internal_interactions_.begin(), internal_interactions_.end(), interaction);
    if (owned == internal_interactions_.end()) {
        return;
    }
    for (const auto& entry : children_) {
        if (entry.first.interaction == interaction) {
            return;
        }
    }
    internal_interactions_.erase(owned);
    delete interaction;
}

// Scans all children, because the table is keyed by interaction and choice together. With choices
// 2 and 1 present, the child under 1 is returned whichever comes first in the table.
ART::ARTNode* ART::ARTNode::child(const BIPInteraction* interaction) const {
    ARTNode* found = nullptr;
    std::uint64_t lowest = 0;
    for (const auto& entry : children_) {
        if (entry.first.interaction != nullptr && interaction != nullptr &&
            entry.first.interaction->id() == interaction->id() &&
            (found == nullptr || entry.first.choice < lowest)) {
            found = entry.second;
            lowest = entry.first.choice;
        }
    }
    return found;
}

ART::ARTNode* ART::ARTNode::child(const ChildKey& key) const {
    const auto it = children_.find(key);
    return it != children_.end() ? it->second : nullptr;
}

std::vector<ART::ARTNode*> ART::ARTNode::children_of(const BIPInteraction* interaction) const {
    std::vector<ARTNode*> found;
    for (const auto& entry : children_) {
        if (entry.first.interaction != nullptr && interaction != nullptr &&
            entry.first.interaction->id() == interaction->id()) {
            found.push_back(entry.second);
        }
    }
    return found;
}

// Edges recorded earlier under the key are dropped here, so add_transition for the new child has
// to be called after this method.
ART::ARTNode* ART::ARTNode::add_child(const ChildKey& key, ConcAbstractState* state) {
    if (children_.empty()) {
        art_.leaves_.erase(this);
    }
    // Registered once per pointer, so several choices of the same internal interaction do not lead
    // to a double delete.
    if (key.interaction != nullptr && key.interaction->name() == internal_interaction_name &&
        std::find(internal_interactions_.begin(), internal_interactions_.end(), key.interaction) ==
            internal_interactions_.end()) {
        internal_interactions_.push_back(key.interaction);
    }
    forget_transitions(key);
    ARTNode* child = art_.create_node(state);
    child->parent_ = this;
    child->key_ = key;
    child->depth_ = depth_ + 1;
    child->jump_ = jump_of_child(*this);
    const auto it = children_.find(key);
    if (it != children_.end()) {
        // The replaced child must not take the new one's entry with it.
        ARTNode* replaced = it->second;
        it->second = child;
        // Without a parent link the destructor skips its unlinking part. Otherwise it would erase
        // the entry that now holds the new child and could free the interaction both share.
        replaced->parent_ = nullptr;
        delete replaced;
    } else {
        children_.insert({key, child});
    }
    return child;
}

void ART::ARTNode::forget_transitions(const ChildKey& key) {
    const auto it = transitions_.find(key);
    if (it != transitions_.end()) {
        delete it->second;
        transitions_.erase(key);
    }
}

void ART::ARTNode::add_transition(const ChildKey& key, const CFAEdge* edge) {
    const auto it = transitions_.find(key);
    if (it != transitions_.end()) {
        it->second->push_back(edge);
    } else {
        transitions_.insert({key, new edges_t{edge}});
    }
}

ART::edges_t* ART::ARTNode::transitions_of(const ChildKey& key) const {
    const auto it = transitions_.find(key);
    return it != transitions_.end() ? it->second : nullptr;
}

ART::edges_t* ART::ARTNode::incoming_transitions() const {
    return parent_ != nullptr ? parent_->transitions_of(key_) : nullptr;
}

// The old state is deleted before the new one is stored, so the argument must be a different
// object from the one held. A state without a location leaves the node in no location set.
void ART::ARTNode::set_abstract_state(ConcAbstractState* state) {
    if (state_ != nullptr) {
        if (const ConcLoc* old_loc = location_of(state_)) {
            const auto entry = art_.loc_nodes_.find(old_loc);
            assert(entry != art_.loc_nodes_.end() &&
                   "art_.loc_nodes_.find(old_loc) != art_.loc_nodes_.end()");
            node_set_t* nodes = entry->second;
            assert(nodes->contains(this) && "nodes->find(this) != nodes->end()");
            // The erase happens while the old state still exists, since old_loc was obtained from
            // it.
            nodes->erase(this);
        }
        delete state_;
    }
    if (state != nullptr) {
        if (const ConcLoc* location = location_of(state)) {
            art_.index_location(*this, *location);
        }
    }
    state_ = state;
}

// The counter is raised before use, so the first stamp is 1 and 0 stays free to mean unstamped. A
// larger stamp means a later marking.
void ART::ARTNode::mark_stamped(Mark mark) {
    mark_ = mark;
    stamp_ = ++time_stamp;
}

void ART::ARTNode::unmark() {
    mark_ = UNMARKED;
    stamp_ = 0;
}

void ART::ARTNode::record_expansion_sleep_set(sleep_set_t held) {
    expansion_sleep_set_ = std::move(held);
    has_expansion_sleep_set_ = true;
}

// Intersects in two passes, so the set is not changed while it is iterated. With {a, b, c} held
// and {b, d} given, a and c are collected as gone and {b} remains.
void ART::ARTNode::narrow_expansion_sleep_set(const sleep_set_t& other) {
    std::vector<const BIPInteraction*> gone;
    for (const BIPInteraction* interaction : expansion_sleep_set_) {
        if (!other.contains(interaction)) {
            gone.push_back(interaction);
        }
    }
    expansion_sleep_set_ = sleep_set_t::without(expansion_sleep_set_, gone);
}

// A recorded set {a} allows covering a node that sleeps on {a, b}, but {a, b} does not allow one
// that sleeps on {a}. A recorded empty set allows any node, while an unrecorded one allows none.
bool ART::ARTNode::sleep_set_allows_cover(const ARTNode& other) const {
    if (!has_expansion_sleep_set_) {
        return false;
    }
    for (const BIPInteraction* interaction : expansion_sleep_set_) {
        if (!other.sleep_set_.contains(interaction)) {
            return false;
        }
    }
    return true;
}

bool ART::ARTNode::sleep_settled(const BIPInteraction& interaction) const {
    return tarnwick::sleep_settled(
        *this, [&interaction](const ARTNode& ancestor, const ARTNode& on_path) -> const ARTNode* {
            // Ids grow with creation, so a smaller id than the path's own child means an earlier
            // branch under the same interaction. Null tells the shared walk that this ancestor has
            // none.
            for (const ARTNode* child : ancestor.children_of(&interaction)) {
                if (child != &on_path && child->id() < on_path.id()) {
                    return child;
                }
            }
            return nullptr;
        });
}

void ART::ARTNode::build_dot_node(std::ostream& out) const {
    walk_depth_first(
        *this,
        [&out](const ARTNode& node) {
            out << node.id_ << " [ shape="
                << "circle"
                << ", label=" << '"';
            if (const ConcLoc* location = location_of(node.state_)) {
                out << "<";
                bool first = true;
                for (const auto& entry : *location) {
                    if (!first) {
                        out << ", ";
                    }
                    first = false;
                    out << "[" << entry.first->name() << "; " << entry.second->name() << "]";
                }
                out << ">";
            }
            out << '"' << " ];";
        },
        [&out](const ARTNode& parent, const ARTNode& child) {
            out << parent.id_ << " -> " << child.id_ << " [ label=" << '"'
                << (child.key_.interaction != nullptr ? child.key_.interaction->name() : "") << '"'
                << " ];";
        });
}

ART::~ART() {
    // The order matters: with the index empty, detach_node does not look up locations, and with
    // the work lists gone it has none to search. The leaf set must stay usable until the nodes are
    // deleted, because their destructors still change it.
    for (auto& entry : loc_nodes_) {
        delete entry.second;
    }
    loc_nodes_.clear();
    for (work_list_t* list : work_lists_) {
        list->clear();
        delete list;
    }
    work_lists_.clear();
    ARTNode* root = root_;
    // Cleared before the delete because the node destructor asserts that it is not running on the
    // tree's root.
    root_ = nullptr;
    delete root;
    for (ConcLoc* location : locations_) {
        delete location;
    }
    locations_.clear();
    leaves_.clear();
    size_ = 0;
    created_ = 0;
    removed_ = 0;
}

const ConcLoc* ART::location_of(const ConcAbstractState* state) {
    if (state == nullptr || !state->located()) {
        return nullptr;
    }
    return &state->conc_location();
}

void ART::index_location(ARTNode& node, const ConcLoc& location) {
    nodes_at(location).insert(&node);
}

// The key is a copy owned by the tree, so an entry outlives the state whose location created it.
// Entries stay when their set becomes empty and are freed with the tree.
ART::node_set_t& ART::nodes_at(const ConcLoc& location) {
    const auto entry = loc_nodes_.find(&location);
    if (entry != loc_nodes_.end()) {
        return *entry->second;
    }
    ConcLoc* copy = new ConcLoc(location);
    locations_.push_back(copy);
    node_set_t* nodes = new node_set_t();
    loc_nodes_.insert({copy, nodes});
    return *nodes;
}

// The node starts without children and so counts as a leaf. It has no parent until add_child links
// it.
ART::ARTNode* ART::create_node(ConcAbstractState* state) {
    ARTNode* node = new ARTNode(*this, state);
    if (const ConcLoc* location = location_of(state)) {
        index_location(*node, *location);
    }
    leaves_.insert(node);
    ++size_;
    ++created_;
    return node;
}

// Parent, children and counters are untouched; the node destructor takes care of those.
void ART::detach_node(ARTNode& node) {
    if (&node.art_ != this) {
        return;
    }
    if (node.children_.empty()) {
        leaves_.erase(&node);
    }
    // The tree's destructor empties the index first: the automata may be gone by then, and a
    // location is hashed through its nodes.
    const ConcLoc* location = loc_nodes_.empty() ? nullptr : location_of(node.state_);
    if (location != nullptr) {
        const auto entry = loc_nodes_.find(location);
        if (entry != loc_nodes_.end() && entry->second != nullptr) {
            entry->second->erase(&node);
        }
    }
    remove_from_work_lists(node);
}

void ART::remove_from_work_lists(const ARTNode& node) {
    for (work_list_t* list : work_lists_) {
        // Removes every occurrence, at the cost of a full scan of each list. The cast serves only
        // to compare pointers.
        list->remove(const_cast<ARTNode*>(&node));
    }
}

std::ostream& ART::build_dot(std::ostream& out) const {
    out << "digraph "
        << "ART"
        << " { " << std::endl;
    if (root_ != nullptr) {
        root_->build_dot_node(out);
    }
    out << "}" << std::endl;
    return out;
}

} // namespace tarnwick
