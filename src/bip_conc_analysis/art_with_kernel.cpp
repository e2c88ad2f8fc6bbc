/*
 * Keeps a tree of abstract states whose children hang under owned labels, and answers which
 * expanded nodes at a location could cover a given node. Each location has a node set with a side
 * record of its expanded nodes, sorted by coverage key where they have one, plus counts per bucket
 * that are built on demand. Marking a node, changing its state and detaching it all pass through
 * file_expanded and unfile_expanded, which keep that record in step with the marks. Cover links
 * are held at both ends and cut when either node goes away or the covered one gets another mark. A
 * filed node's location set and coverage key must stay unchanged until it is unfiled.
 */
#include "src/bip_conc_analysis/art_with_kernel.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <ostream>
#include <tuple>

#include "src/analysis/abstract_state.h"
#include "src/bip_conc_analysis/sleep_deferral.h"
#include "src/bip_conc_analysis/tree_walk.h"
#include "src/cfa/cfa.h"
#include "src/cfa/interaction.h"

namespace tarnwick {

// These counters belong to the process and not to one tree, so ids stay unique across trees. A
// lower node id means an earlier node, which sleep_settled relies on.
std::uint64_t Label::fresh_id = 0;
std::uint64_t ARTWithKernel::ARTNode::fresh_id = 0;
std::uint64_t ARTWithKernel::ARTNode::time_stamp = 0;

namespace {

const char* const wait_port = "wait_primitive";

std::string port_name(const CFAEdge& edge) {
    const ASTIdExpression* port = edge.port();
    return port != nullptr && port->name() != nullptr ? port->name()->name() : std::string();
}

} // namespace

Label::Label() : id(fresh_id++) {}

Label::~Label() {
    // Only the edge list is owned; the single edge and the interaction are left alone.
    delete edges;
}

// The first field set wins: edge, then interaction, then the edge list. An edge without a named
// port therefore gives empty text even if the other fields are set.
std::string Label::to_string() const {
    if (edge != nullptr) {
        return port_name(*edge);
    }
    if (interaction != nullptr) {
        return interaction->name();
    }
    std::string text;
    if (edges != nullptr) {
        for (const CFAEdge* e : *edges) {
            if (e == nullptr || e->port() == nullptr) {
                continue;
            }
            const std::string port = port_name(*e);
            if (port == wait_port) {
                // One wait port stands for the whole list and discards the text gathered so far:
                // ports a and b give "ab", but a followed by wait_primitive gives just
                // "wait_primitive".
                return wait_port;
            }
            text += port;
        }
    }
    return text;
}

ARTWithKernel::ARTNode::ARTNode(ARTWithKernel& art, ConcAbstractState* state)
    : id_(fresh_id++), art_(art), state_(state), deferred_to_(no_deferral) {}

ARTWithKernel::ARTNode::~ARTNode() {
    assert(this != art_.root_ && "this != art_.root_");
    // Both directions of the cover relation are cut first, so no surviving node points at this
    // one. Nodes it covered lose the link but keep their mark.
    release_cover();
    for (ARTNode* covered : covered_) {
        covered->covering_ = nullptr;
    }
    covered_.clear();
    art_.detach_node(*this);
    delete_nodes_below(*this);
    // Deleting the last child put this node back into the leaf set, so it has to be taken out once
    // more.
    art_.leaves_.erase(this);
    if (parent_ != nullptr) {
        // The children table is keyed by the label pointer, so the entry must go before the label
        // is deleted below.
        parent_->children_.erase(label_);
        if (parent_->children_.empty()) {
            art_.leaves_.insert(parent_);
        }
    }
    delete state_;
    delete label_;
    children_.clear();
    parent_ = nullptr;
    --art_.size_;
    ++art_.removed_;
}

ARTWithKernel::ARTNode* ARTWithKernel::ARTNode::child(const Label& label) const {
    const auto it = children_.find(&label);
    return it != children_.end() ? it->second : nullptr;
}

// The new node takes over the label as well as the state and deletes both in its destructor.
ARTWithKernel::ARTNode* ARTWithKernel::ARTNode::add_child(Label* label, ConcAbstractState* state) {
    if (children_.empty()) {
        art_.leaves_.erase(this);
    }
    ARTNode* node = art_.create_node(state);
    node->parent_ = this;
    node->label_ = label;
    node->depth_ = depth_ + 1;
    node->jump_ = jump_of_child(*this);
    children_.insert({label, node});
    return node;
}

bool ARTWithKernel::ARTNode::sleep_settled(const BIPInteraction& interaction) const {
    return tarnwick::sleep_settled(
        *this, [&interaction](const ARTNode& ancestor, const ARTNode& on_path) -> const ARTNode* {
            for (const auto& entry : ancestor.children_) {
                const ARTNode* child = entry.second;
                // Interactions are matched by address here, not by id. The smaller id picks out a
                // sibling branch made before the one on the path.
                if (entry.first->interaction == &interaction && child != &on_path &&
                    child->id() < on_path.id()) {
                    return child;
                }
            }
            return nullptr;
        });
}

void ARTWithKernel::ARTNode::set_abstract_state(ConcAbstractState* state) {
    if (state_ != nullptr) {
        if (const ConcLoc* old_loc = location_of(state_)) {
            const auto found = art_.loc_nodes_.find(old_loc);
            assert(found != art_.loc_nodes_.end() &&
                   "art_.loc_nodes_.find(old_loc) != art_.loc_nodes_.end()");
            node_set_t* nodes = found->second;
            assert(nodes->contains(this) && "nodes->find(this) != nodes->end()");
            // Has to run before the erase and before location_set_ is cleared, because unfiling
            // finds the side record and the bucket through that set.
            art_.unfile_expanded(*this);
            nodes->erase(this);
            location_set_ = nullptr;
        }
        delete state_;
    }
    state_ = state;
    // The coverage key belongs to the old state. It is dropped after unfiling, which still
    // searches by it, and before index_location, which may file an expanded node at once under its
    // new key.
    coverage_key_known_ = false;
    if (const ConcLoc* location = location_of(state_)) {
        art_.index_location(*this, *location);
    }
}

// Any mark but COVERED ends an existing cover. The side record changes only when the node enters
// or leaves EXPANDED: EXPANDED to COVERED unfiles it, while UNMARKED to COVERED leaves the record
// alone. A node without a location set is not filed.
void ARTWithKernel::ARTNode::set_mark(Mark mark) {
    if (mark != COVERED) {
        release_cover();
    }
    const bool was_expanded = mark_ == EXPANDED;
    mark_ = mark;
    if (was_expanded != (mark == EXPANDED) && location_set_ != nullptr) {
        if (mark == EXPANDED) {
            art_.file_expanded(*this);
        } else {
            art_.unfile_expanded(*this);
        }
    }
}

// False when the tree has no key function or the node yields no key; file_expanded then puts the
// node among the unkeyed ones.
bool ARTWithKernel::ARTNode::tree_key(std::uint64_t& key) const {
    return art_.coverage_key_ != nullptr && coverage_key(key, art_.coverage_key_);
}

void ARTWithKernel::ARTNode::mark_stamped(Mark mark) {
    set_mark(mark);
    stamp_ = ++time_stamp;
}

void ARTWithKernel::ARTNode::unmark() {
    set_mark(UNMARKED);
    stamp_ = 0;
}

void ARTWithKernel::ARTNode::cover_by(ARTNode& by) {
    // Releasing first keeps the node in a single covered_ list, and only once even when the same
    // node covers it again. The link is set before marking, which is fine because COVERED is the
    // one mark that does not release it.
    release_cover();
    covering_ = &by;
    by.covered_.push_back(this);
    mark_stamped(COVERED);
}

void ARTWithKernel::ARTNode::release_cover() {
    if (covering_ != nullptr) {
        auto& list = covering_->covered_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        covering_ = nullptr;
    }
}

namespace {

// [A; a0], [B; b0] between angle brackets; empty text without a location.
std::string location_text(const ConcAbstractState* state) {
    const ConcLoc* location = ARTWithKernel::location_of(state);
    return location != nullptr ? location->to_string() : std::string();
}

} // namespace

void ARTWithKernel::ARTNode::build_dot_node(std::ostream& out) const {
    walk_depth_first(
        *this,
        [&out](const ARTNode& node) {
            out << node.id_ << " [ shape="
                << "circle"
                << ", label=\"" << location_text(node.state_) << "\" ];";
        },
        [&out](const ARTNode& parent, const ARTNode& child) {
            out << parent.id_ << " -> " << child.id_ << " [ label=\""
                << (child.label_ != nullptr ? child.label_->to_string() : std::string()) << "\" ];";
        });
}

ARTWithKernel::~ARTWithKernel() {
    // From here on unfile_expanded only clears the node's flag and returns, so it does not follow
    // location_set_ into the sets freed just below.
    going_ = true;
    for (auto& entry : loc_nodes_) {
        // nodes_at allocates these as LocationNodes, so they are deleted as that type to destroy
        // the side record along with the set.
        delete static_cast<LocationNodes*>(entry.second);
    }
    loc_nodes_.clear();
    for (work_list_t* list : work_lists_) {
        delete list;
    }
    work_lists_.clear();
    ARTNode* root = root_;
    // The node destructor asserts that it is not deleting the tree's root, so the pointer is
    // cleared first.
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

const ConcLoc* ARTWithKernel::location_of(const ConcAbstractState* state) {
    if (state == nullptr || !state->located()) {
        return nullptr;
    }
    return &state->conc_location();
}

ARTWithKernel::node_set_t& ARTWithKernel::nodes_at(const ConcLoc& location) {
    const auto found = loc_nodes_.find(&location);
    if (found != loc_nodes_.end()) {
        return *found->second;
    }
    auto* copy = new ConcLoc(location);
    locations_.push_back(copy);
    node_set_t* nodes = new LocationNodes();
    loc_nodes_.insert({copy, nodes});
    return *nodes;
}

void ARTWithKernel::index_location(ARTNode& node, const ConcLoc& location) {
    node_set_t& nodes = nodes_at(location);
    nodes.insert(&node);
    // Must be set before filing, since file_expanded does nothing for a node without a location
    // set.
    node.location_set_ = &nodes;
    if (node.mark_ == ARTNode::EXPANDED) {
        file_expanded(node);
    }
}

namespace {

// A Fenwick tree over the buckets: add one to a bucket, count the buckets before one.
void fenwick_add(std::vector<std::size_t>& tree, std::size_t bucket, bool add) {
    for (std::size_t i = bucket + 1; i < tree.size(); i += i & (~i + 1)) {
        tree[i] = add ? tree[i] + 1 : tree[i] - 1;
    }
}

// The bucket itself is not counted. For bucket 5 it adds entries 5 and 4, which together cover
// buckets 0 to 4; for bucket 0 the result is 0.
std::size_t fenwick_before(const std::vector<std::size_t>& tree, std::size_t bucket) {
    std::size_t sum = 0;
    for (std::size_t i = bucket; i > 0; i -= i & (~i + 1)) {
        sum += tree[i];
    }
    return sum;
}

} // namespace

// Safe to repeat, as a node already filed is skipped. Whether a key was found is remembered in
// filed_keyed_, so that unfiling searches the same list.
void ARTWithKernel::file_expanded(ARTNode& node) {
    if (node.filed_ || node.location_set_ == nullptr) {
        return;
    }
    const node_set_t& set = *node.location_set_;
    ExpandedNodes& expanded = expanded_of(set);
    node.filed_ = true;
    std::uint64_t key = 0;
    node.filed_keyed_ = node.tree_key(key);
    if (node.filed_keyed_) {
        // Inserting after equal keys keeps the vector sorted for the binary search in
        // coverage_candidates. With keys 3, 7, 7, another 7 goes to the end.
        const auto after = std::upper_bound(
            expanded.by_key.begin(), expanded.by_key.end(), key,
            [](std::uint64_t key, const std::pair<std::uint64_t, ARTNode*>& entry) {
                return key < entry.first;
            });
        expanded.by_key.insert(after, {key, &node});
    } else {
        expanded.made_extras().unkeyed.push_back(&node);
    }
    // Counts made for a different number of buckets are stale and are left as they are; counted()
    // rebuilds them on the next request.
    if (expanded.extras != nullptr && expanded.extras->buckets == set.bucket_count()) {
        fenwick_add(expanded.extras->per_bucket, set.bucket_index(&node), true);
    }
}

void ARTWithKernel::unfile_expanded(ARTNode& node) {
    if (!node.filed_) {
        return;
    }
    node.filed_ = false;
    if (going_) {
        return;
    }
    const node_set_t& set = *node.location_set_;
    ExpandedNodes& expanded = expanded_of(set);
    if (node.filed_keyed_) {
        // The result of the search is erased unchecked: filed_ guarantees that the entry exists,
        // provided the node's key is still the one it was filed under.
        expanded.by_key.erase(std::find(expanded.by_key.begin(), expanded.by_key.end(),
                                        std::make_pair(node.coverage_key_, &node)));
    } else {
        std::vector<ARTNode*>& unkeyed = expanded.extras->unkeyed;
        unkeyed.erase(std::find(unkeyed.begin(), unkeyed.end(), &node));
    }
    if (expanded.extras != nullptr && expanded.extras->buckets == set.bucket_count()) {
        fenwick_add(expanded.extras->per_bucket, set.bucket_index(&node), false);
    }
}

// Rebuilds the counts from the whole set only when the number of buckets has changed since they
// were made. Otherwise filing and unfiling have kept them current.
const ARTWithKernel::ExpandedExtras& ARTWithKernel::counted(const node_set_t& set) const {
    ExpandedExtras& counts = expanded_of(set).made_extras();
    if (counts.buckets != set.bucket_count()) {
        counts.buckets = set.bucket_count();
        // One entry more than there are buckets, because index 0 of the Fenwick tree is not used.
        counts.per_bucket.assign(counts.buckets + 1, 0);
        for (ARTNode* node : set) {
            if (node->filed_) {
                fenwick_add(counts.per_bucket, set.bucket_index(node), true);
            }
        }
    }
    return counts;
}

// Orders by bucket and then by place in the chain, so (3, 1), (0, 2), (3, 0) become (0, 2), (3,
// 0), (3, 1). Each node must be in the set, or its place would be merely the chain's length.
// Places are unique, so the pointer in the tuple never decides the order.
void ARTWithKernel::sort_in_set_order(const node_set_t& set, std::vector<ARTNode*>& nodes) {
    // (bucket, place in the bucket's chain, node)
    std::vector<std::tuple<std::size_t, std::size_t, ARTNode*>> places;
    places.reserve(nodes.size());
    for (ARTNode* node : nodes) {
        const std::size_t bucket = set.bucket_index(node);
        std::size_t place = 0;
        set.visit_bucket(bucket, [&place, node](ARTNode* other) {
            if (other == node) {
                return false;
            }
            ++place;
            return true;
        });
        places.emplace_back(bucket, place, node);
    }
    std::sort(places.begin(), places.end());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        nodes[i] = std::get<2>(places[i]);
    }
}

// False means that the keys cannot answer and out is untouched, which differs from true with
// nothing appended. Otherwise expanded nodes with an equal key are appended, along with the
// unkeyed ones, which no key can rule out. With b and c filed under 7, a under 3 and d unkeyed,
// asking for b gives c and d in set order.
bool ARTWithKernel::coverage_candidates(const ARTNode& node, std::vector<ARTNode*>& out) const {
    std::uint64_t key = 0;
    if (coverage_key_ == nullptr || node.location_set_ == nullptr || !node.tree_key(key)) {
        return false;
    }
    const ExpandedNodes& expanded = expanded_of(*node.location_set_);
    const std::size_t first = out.size();
    using filed_t = std::pair<std::uint64_t, ARTNode*>;
    const auto keyed =
        std::equal_range(expanded.by_key.begin(), expanded.by_key.end(), filed_t(key, nullptr),
                         [](const filed_t& a, const filed_t& b) { return a.first < b.first; });
    for (auto it = keyed.first; it != keyed.second; ++it) {
        out.push_back(it->second);
    }
    if (expanded.extras != nullptr) {
        out.insert(out.end(), expanded.extras->unkeyed.begin(), expanded.extras->unkeyed.end());
    }
    // The search starts at first, so entries the caller already had in out are neither removed nor
    // reordered.
    out.erase(std::remove(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), &node),
              out.end());
    std::vector<ARTNode*> mine(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    sort_in_set_order(*node.location_set_, mine);
    std::copy(mine.begin(), mine.end(), out.begin() + static_cast<std::ptrdiff_t>(first));
    return true;
}

std::size_t ARTWithKernel::expanded_others(const ARTNode& node) const {
    if (node.location_set_ == nullptr) {
        return 0;
    }
    const std::size_t count = expanded_of(*node.location_set_).count();
    // A filed node is part of the count itself, so it is taken off.
    return node.filed_ ? count - 1 : count;
}

// Counts the expanded nodes that precede the candidate in its set, leaving out node itself. The
// candidate must be in a location set.
std::size_t ARTWithKernel::expanded_before(const ARTNode& node, const ARTNode& candidate) const {
    const node_set_t& set = *candidate.location_set_;
    if (set.size() <= node_set_t::small_limit) {
        // A short walk: no counts per bucket are kept for a small set.
        std::size_t count = 0;
        for (const ARTNode* other : set) {
            if (other == &candidate) {
                break;
            }
            count += other->filed_ && other != &node ? 1 : 0;
        }
        return count;
    }
    const ExpandedExtras& counts = counted(set);
    const std::size_t bucket = set.bucket_index(const_cast<ARTNode*>(&candidate));
    std::size_t count = fenwick_before(counts.per_bucket, bucket);
    // Notes whether the prefix sum already includes node, which is so when it is filed in this
    // same set in an earlier bucket. The chain walk below covers the case of a shared bucket.
    bool node_before = node.filed_ && node.location_set_ == &set &&
                       set.bucket_index(const_cast<ARTNode*>(&node)) < bucket;
    set.visit_bucket(bucket, [&](ARTNode* other) {
        if (other == &candidate) {
            return false;
        }
        if (other->filed_) {
            ++count;
            node_before = node_before || other == &node;
        }
        return true;
    });
    // With 4 filed nodes in earlier buckets and 2 ahead in the chain, the result is 6, or 5 if
    // node is among them.
    return node_before ? count - 1 : count;
}

ARTWithKernel::ARTNode* ARTWithKernel::create_node(ConcAbstractState* state) {
    assert(state != nullptr && "state != 0");
    auto* node = new ARTNode(*this, state);
    if (const ConcLoc* location = location_of(state)) {
        index_location(*node, *location);
    }
    leaves_.insert(node);
    ++size_;
    ++created_;
    return node;
}

void ARTWithKernel::detach_node(ARTNode& node) {
    if (&node.art_ != this) {
        return;
    }
    if (node.children_.empty()) {
        leaves_.erase(&node);
    }
    // The tree's destructor empties the index first: its locations may be gone by then.
    const ConcLoc* location = loc_nodes_.empty() ? nullptr : location_of(node.state_);
    if (location != nullptr) {
        const auto found = loc_nodes_.find(location);
        if (found != loc_nodes_.end() && found->second != nullptr) {
            // Unfiling needs both the set pointer and the node's bucket, so it comes before the
            // erase and the reset.
            unfile_expanded(node);
            found->second->erase(&node);
            node.location_set_ = nullptr;
        }
    }
    // Runs for nodes without a location too, since a work list may hold them all the same.
    remove_from_work_lists(node);
}

void ARTWithKernel::remove_from_work_lists(const ARTNode& node) {
    for (work_list_t* list : work_lists_) {
        list->remove(const_cast<ARTNode*>(&node));
    }
}

std::ostream& ARTWithKernel::build_dot(std::ostream& out) const {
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
