#ifndef TARNWICK_BIP_CONC_ANALYSIS_ART_WITH_KERNEL_H
#define TARNWICK_BIP_CONC_ANALYSIS_ART_WITH_KERNEL_H

#include <cstdint>
#include <iosfwd>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "src/bip_conc_analysis/bucket_table.h"
#include "src/bip_conc_analysis/conc_abstract_state.h"

namespace tarnwick {

class BIPInteraction;
class CFAEdge;

// The step that leads from a tree node to a child: one CFA edge, several edges executed
// together, both (message passing), or an interaction started by the kernel. Owned by the child.
class Label {
public:
    // Process-wide, never reset; the first label gets 0.
    static std::uint64_t fresh_id;

    // A fresh id; every other field empty.
    Label();
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;
    // Deletes `edges` (not the edges themselves).
    ~Label();

    // The port of `edge`; else the interaction's name; else the ports of `edges` run together,
    // or "wait_primitive" alone when one of them is the wait port.
    std::string to_string() const;

    std::uint64_t id;
    const CFAEdge* edge = nullptr;
    const BIPInteraction* interaction = nullptr;
    // Owned; may be null.
    std::vector<const CFAEdge*>* edges = nullptr;
    // A counterexample takes `edge`'s update without its guard.
    bool ignore_guard = false;
};

struct HashLabel {
    std::size_t operator()(const Label* label) const {
        return label != nullptr ? static_cast<std::size_t>(label->id) : 0;
    }
};

// Equal ids; a null label equals nothing.
struct EqLabel {
    bool operator()(const Label* a, const Label* b) const {
        return a != nullptr && b != nullptr && a->id == b->id;
    }
};

// The abstract reachability tree of the kernel analysis, with its indexes: nodes by concurrent
// location (coverage candidates), leaves, and the work lists that must forget deleted nodes.
class ARTWithKernel {
public:
    class ARTNode;

    // Nodes hash and compare by id.
    struct EqARTNode {
        std::size_t operator()(const ARTNode* node) const {
            return static_cast<std::size_t>(node->id());
        }
        bool operator()(const ARTNode* a, const ARTNode* b) const { return a->id() == b->id(); }
    };

    using node_set_t = BucketSet<ARTNode*, EqARTNode, EqARTNode>;
    using children_t = BucketMap<const Label*, ARTNode*, HashLabel, EqLabel>;
    using loc_nodes_t = BucketMap<const ConcLoc*, node_set_t*, HashConcLoc, EqConcLoc>;
    using work_list_t = std::list<ARTNode*>;
    // Gives the key of a state for coverage lookups, false when the state has none: of two
    // states with keys, one covers the other only when the keys are equal.
    using coverage_key_t = bool (*)(const ConcAbstractState&, std::uint64_t&);

    class ARTNode {
    public:
        enum Mark : std::uint8_t { UNMARKED = 0, COVERED = 1, EXPANDED = 2 };

        // Process-wide, never reset: node ids from 0, marking stamps from 1.
        static std::uint64_t fresh_id;
        static std::uint64_t time_stamp;

        ARTNode(const ARTNode&) = delete;
        ARTNode& operator=(const ARTNode&) = delete;
        // Deletes the subtree, leaves every index and work list of the tree, and unlinks the
        // node from its parent. Never called on the root of a live tree.
        ~ARTNode();

        // The child under a label with the same id, or null.
        ARTNode* child(const Label& label) const;
        // A new child for the state under the label; the child owns both.
        ARTNode* add_child(Label* label, ConcAbstractState* state);
        // Deletes the old state and takes the new one (null allowed), keeping the location
        // index in step.
        void set_abstract_state(ConcAbstractState* state);

        // The node statement, then for each child its subtree and the edge statement.
        void build_dot_node(std::ostream& out) const;

        std::uint64_t id() const { return id_; }
        ARTWithKernel& art() const { return art_; }
        ConcAbstractState* state() const { return state_; }
        const children_t& children() const { return children_; }
        // Null at the root.
        const Label* label() const { return label_; }
        ARTNode* parent() const { return parent_; }
        Mark mark() const { return mark_; }
        void set_mark(Mark mark);
        bool fully_expanded() const { return fully_expanded_; }
        void set_fully_expanded(bool fully_expanded) { fully_expanded_ = fully_expanded; }
        std::uint64_t stamp() const { return stamp_; }
        void set_stamp(std::uint64_t stamp) { stamp_ = stamp; }

        // Marks the node and gives it the next stamp.
        void mark_stamped(Mark mark);
        // Back to UNMARKED with stamp 0.
        void unmark();
        // Marks the node COVERED (stamped) by `by`, which it keeps as its covering node.
        void cover_by(ARTNode& by);
        // The node that covers this one while it is COVERED; null otherwise, also once the
        // covering node has left the tree.
        ARTNode* covering() const { return covering_; }

        // Whether the sleeping interaction may be left out at the node (`sleep_settled` of
        // sleep_deferral.h): the earlier branch under it explores what it defers to no open
        // ancestor.
        bool sleep_settled(const BIPInteraction& interaction) const;
        // The number of steps from the root, and the smallest depth of an ancestor to which a
        // cover in the subtree defers (`no_deferral` when none does).
        std::uint32_t depth() const { return depth_; }
        std::uint32_t deferred_to() const { return deferred_to_; }
        void set_deferred_to(std::uint32_t depth) { deferred_to_ = depth; }
        // The ancestor that depth-bounded walks up the tree jump to (`jump_of_child`).
        const ARTNode* jump() const { return jump_ != nullptr ? jump_ : this; }

        // A key of the state that coverage lookups keep with the node until the state is
        // replaced; `compute(state, key)` makes it, false when the state has none.
        template <class Compute> bool coverage_key(std::uint64_t& key, Compute compute) const {
            if (!coverage_key_known_) {
                has_coverage_key_ = state_ != nullptr && compute(*state_, coverage_key_);
                coverage_key_known_ = true;
            }
            key = coverage_key_;
            return has_coverage_key_;
        }

    private:
        friend class ARTWithKernel;
        ARTNode(ARTWithKernel& art, ConcAbstractState* state);
        bool tree_key(std::uint64_t& key) const;
        // Forgets the covering node, on both sides.
        void release_cover();

        std::uint64_t id_;
        ARTWithKernel& art_;
        ConcAbstractState* state_;
        children_t children_;
        Label* label_ = nullptr;
        ARTNode* parent_ = nullptr;
        Mark mark_ = UNMARKED;
        bool fully_expanded_ = true;
        mutable bool coverage_key_known_ = false;
        mutable bool has_coverage_key_ = false;
        // While the node is EXPANDED: filed among its location's EXPANDED nodes, under a key or
        // not.
        bool filed_ = false;
        bool filed_keyed_ = false;
        std::uint32_t depth_ = 0;
        std::uint32_t deferred_to_;
        const ARTNode* jump_ = nullptr;
        std::uint64_t stamp_ = 0;
        ARTNode* covering_ = nullptr;
        // The nodes this one covers.
        std::vector<ARTNode*> covered_;
        mutable std::uint64_t coverage_key_ = 0;
        // The location set the node is in; a node filed under a key is filed under its
        // coverage key.
        node_set_t* location_set_ = nullptr;
    };

    ARTWithKernel() = default;
    ARTWithKernel(const ARTWithKernel&) = delete;
    ARTWithKernel& operator=(const ARTWithKernel&) = delete;
    // Frees the location sets and work lists, then the whole tree, then the location copies.
    ~ARTWithKernel();

    // A detached node for the state (not null), entered in the indexes; the node owns the state.
    ARTNode* create_node(ConcAbstractState* state);
    // Takes the node out of the indexes and work lists without deleting it; nodes of another
    // tree are left alone.
    void detach_node(ARTNode& node);
    void remove_from_work_lists(const ARTNode& node);

    // "digraph ART { ", the tree's statements on one line, then "}".
    std::ostream& build_dot(std::ostream& out) const;

    // The location of a state as the indexes see it: null when the state has no thread state
    // or a thread without control location.
    static const ConcLoc* location_of(const ConcAbstractState* state);

    ARTNode* root() const { return root_; }
    void set_root(ARTNode* root) { root_ = root; }
    std::uint64_t size() const { return size_; }
    std::uint64_t created() const { return created_; }
    std::uint64_t removed() const { return removed_; }
    const loc_nodes_t& loc_nodes() const { return loc_nodes_; }
    // The node set of the location, made (empty) and registered when there is none.
    node_set_t& nodes_at(const ConcLoc& location);
    const node_set_t& leaves() const { return leaves_; }
    // The key function of coverage lookups; set before any node is marked.
    void set_coverage_key(coverage_key_t key) { coverage_key_ = key; }
    // The EXPANDED nodes at the node's location, other than the node, that may cover it: those
    // with its key and those without a key, in the order of the location's node set. False,
    // with nothing added, when the tree cannot tell them apart (no key function, or the node
    // has no key or no location).
    bool coverage_candidates(const ARTNode& node, std::vector<ARTNode*>& out) const;
    // The EXPANDED nodes at the node's location other than the node itself.
    std::size_t expanded_others(const ARTNode& node) const;
    // The EXPANDED nodes at the node's location other than the node that come before
    // `candidate` (a node of the same location) in the order of the location's node set.
    std::size_t expanded_before(const ARTNode& node, const ARTNode& candidate) const;

    // The tree owns every registered list.
    void register_work_list(work_list_t* list) { work_lists_.push_back(list); }
    const std::vector<work_list_t*>& work_lists() const { return work_lists_; }

private:
    // The EXPANDED nodes of one location: filed by key (sorted by key, in filing order within
    // one), and counted per bucket of the location's node set (a Fenwick tree, rebuilt when the
    // set has grown its buckets).
    // What few locations need: nodes without a key, counts per bucket once the set has buckets.
    struct ExpandedExtras {
        std::vector<ARTNode*> unkeyed;
        std::size_t buckets = 0;
        std::vector<std::size_t> per_bucket;
    };
    struct ExpandedNodes {
        std::size_t count() const {
            return by_key.size() + (extras != nullptr ? extras->unkeyed.size() : 0);
        }
        ExpandedExtras& made_extras() {
            if (extras == nullptr) {
                extras = std::make_unique<ExpandedExtras>();
            }
            return *extras;
        }
        std::vector<std::pair<std::uint64_t, ARTNode*>> by_key;
        std::unique_ptr<ExpandedExtras> extras;
    };
    // The node set of a location, as `loc_nodes_` holds it, with its EXPANDED nodes.
    struct LocationNodes : node_set_t {
        ExpandedNodes expanded;
    };
    static ExpandedNodes& expanded_of(const node_set_t& set) {
        return static_cast<LocationNodes&>(const_cast<node_set_t&>(set)).expanded;
    }

    void index_location(ARTNode& node, const ConcLoc& location);
    // Files or unfiles the node among its location's EXPANDED nodes.
    void file_expanded(ARTNode& node);
    void unfile_expanded(ARTNode& node);
    // The counts per bucket, up to date with the set's buckets.
    const ExpandedExtras& counted(const node_set_t& set) const;
    // Sorts nodes of the set into the set's order.
    static void sort_in_set_order(const node_set_t& set, std::vector<ARTNode*>& nodes);

    ARTNode* root_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t created_ = 0;
    std::uint64_t removed_ = 0;
    loc_nodes_t loc_nodes_;
    node_set_t leaves_;
    std::vector<work_list_t*> work_lists_;
    std::vector<ConcLoc*> locations_;
    coverage_key_t coverage_key_ = nullptr;
    // Set while the tree is deleted: nodes leave no index.
    bool going_ = false;
};

} // namespace tarnwick

#endif
