#ifndef TARNWICK_BIP_CONC_ANALYSIS_ART_H
#define TARNWICK_BIP_CONC_ANALYSIS_ART_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <list>
#include <vector>

#include "src/bip_conc_analysis/bucket_table.h"
#include "src/bip_conc_analysis/conc_abstract_state.h"
#include "src/bip_conc_analysis/interaction_set.h"
#include "src/cfa/interaction.h"

namespace tarnwick {

class CFAEdge;

// The abstract reachability tree of the interaction analysis: one step applies one whole
// interaction. Indexes: nodes by concurrent location (coverage candidates), leaves, and the
// work lists that must forget deleted nodes.
class ART {
public:
    class ARTNode;

    // The name of the interactions the engine makes for internal steps; the node under which
    // such an interaction labels a child owns it.
    static const char* const internal_interaction_name;

    // Which child of a node a step leads to: the interaction, and which choice of its edges
    // (0 when the interaction has one). Several children of one interaction coexist under
    // different choices.
    struct ChildKey {
        BIPInteraction* interaction = nullptr;
        std::uint64_t choice = 0;
    };

    // Hashed by the interaction's id, so the choices of one interaction share a bucket.
    struct HashChildKey {
        std::size_t operator()(const ChildKey& key) const {
            return key.interaction != nullptr ? static_cast<std::size_t>(key.interaction->id()) : 0;
        }
    };

    // Same interaction id and same choice; a null interaction equals nothing.
    struct EqChildKey {
        bool operator()(const ChildKey& a, const ChildKey& b) const {
            return a.interaction != nullptr && b.interaction != nullptr &&
                   a.interaction->id() == b.interaction->id() && a.choice == b.choice;
        }
    };

    // Nodes hash and compare by id.
    struct EqARTNode {
        std::size_t operator()(const ARTNode* node) const;
        bool operator()(const ARTNode* a, const ARTNode* b) const;
    };

    using edges_t = std::vector<const CFAEdge*>;
    using node_set_t = BucketSet<ARTNode*, EqARTNode, EqARTNode>;
    using children_t = BucketMap<ChildKey, ARTNode*, HashChildKey, EqChildKey>;
    using transitions_t = BucketMap<ChildKey, edges_t*, HashChildKey, EqChildKey>;
    using sleep_set_t = InteractionSet;
    using loc_nodes_t = BucketMap<const ConcLoc*, node_set_t*, HashConcLoc, EqConcLoc>;
    using work_list_t = std::list<ARTNode*>;

    class ARTNode {
    public:
        enum Mark : std::int32_t { UNMARKED = 0, COVERED = 1, EXPANDED = 2 };

        // Process-wide, never reset: node ids from 0, marking stamps from 1.
        static std::uint64_t fresh_id;
        static std::uint64_t time_stamp;

        ARTNode(const ARTNode&) = delete;
        ARTNode& operator=(const ARTNode&) = delete;
        // Deletes the subtree, leaves every index and work list of the tree, unlinks the node
        // from its parent and frees an internal interaction that labels no child any more.
        // Never called on the root of a live tree.
        ~ARTNode();

        // The child under the interaction (same id) with the lowest choice, or null.
        ARTNode* child(const BIPInteraction* interaction) const;
        // The child under exactly this key, or null.
        ARTNode* child(const ChildKey& key) const;
        // Every child under the interaction, in children-table order.
        std::vector<ARTNode*> children_of(const BIPInteraction* interaction) const;
        // A new child for the state (which the child owns) under the key, with no recorded
        // edges yet; an existing child under an equal key is replaced (and deleted). An interaction
        // named `internal_interaction_name` becomes this node's to free.
        ARTNode* add_child(const ChildKey& key, ConcAbstractState* state);
        ARTNode* add_child(BIPInteraction* interaction, ConcAbstractState* state) {
            return add_child(ChildKey{interaction, 0}, state);
        }
        // Appends the edge to the step's recorded edges, made on first use.
        void add_transition(const ChildKey& key, const CFAEdge* edge);
        void add_transition(BIPInteraction* interaction, const CFAEdge* edge) {
            add_transition(ChildKey{interaction, 0}, edge);
        }
        // The recorded edges of the step, or null.
        edges_t* transitions_of(const ChildKey& key) const;
        // The recorded edges of the step into this node from its parent, or null at the root.
        edges_t* incoming_transitions() const;
        // Deletes the old state and takes the new one (null allowed), keeping the location
        // index in step.
        void set_abstract_state(ConcAbstractState* state);

        // The node statement, then for each child its subtree and the edge statement.
        void build_dot_node(std::ostream& out) const;

        std::uint64_t id() const { return id_; }
        ART& art() const { return art_; }
        ConcAbstractState* state() const { return state_; }
        const children_t& children() const { return children_; }
        const transitions_t& transitions() const { return transitions_; }
        sleep_set_t& sleep_set() { return sleep_set_; }
        const sleep_set_t& sleep_set() const { return sleep_set_; }
        // Null at the root.
        ARTNode* parent() const { return parent_; }
        BIPInteraction* interaction() const { return key_.interaction; }
        // The key under which the node hangs from its parent.
        const ChildKey& key() const { return key_; }
        Mark mark() const { return mark_; }
        void set_mark(Mark mark) { mark_ = mark; }
        bool fully_expanded() const { return fully_expanded_; }
        void set_fully_expanded(bool fully_expanded) { fully_expanded_ = fully_expanded; }
        std::uint64_t stamp() const { return stamp_; }
        void set_stamp(std::uint64_t stamp) { stamp_ = stamp; }
        // The node's reduced set left out an enabled step that the target may depend on.
        bool ignores_relevant() const { return ignores_relevant_; }
        void set_ignores_relevant(bool ignores) { ignores_relevant_ = ignores; }

        // Marks the node and gives it the next stamp.
        void mark_stamped(Mark mark);
        // Back to UNMARKED with stamp 0.
        void unmark();

        // Keeps the sleep set the node's expansion leaves out, as it is when the expansion
        // starts (its own sleep set grows while its children are made).
        void record_expansion_sleep_set(sleep_set_t held);
        // The whole sleep set.
        void record_expansion_sleep_set() { record_expansion_sleep_set(sleep_set_); }
        bool has_expansion_sleep_set() const { return has_expansion_sleep_set_; }
        const sleep_set_t& expansion_sleep_set() const { return expansion_sleep_set_; }
        // Keeps of the expansion sleep set what `other` holds too.
        void narrow_expansion_sleep_set(const sleep_set_t& other);
        // While sleep sets filter, this node may cover `other` only when it was expanded and the
        // sleep set it was expanded with is a subset of `other`'s sleep set.
        bool sleep_set_allows_cover(const ARTNode& other) const;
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

    private:
        friend class ART;
        ARTNode(ART& art, ConcAbstractState* state);

        // Drops the recorded edges of the step under the key.
        void forget_transitions(const ChildKey& key);
        // Frees the internal interaction when no child of this node hangs under it any more.
        void release_internal_interaction(BIPInteraction* interaction);

        std::uint64_t id_;
        ART& art_;
        ConcAbstractState* state_;
        children_t children_;
        transitions_t transitions_;
        sleep_set_t sleep_set_;
        ARTNode* parent_ = nullptr;
        ChildKey key_;
        Mark mark_ = UNMARKED;
        bool fully_expanded_ = true;
        bool ignores_relevant_ = false;
        std::uint32_t depth_ = 0;
        std::uint32_t deferred_to_;
        const ARTNode* jump_ = nullptr;
        std::uint64_t stamp_ = 0;
        // Internal interactions labelling children of this node, freed with them.
        std::vector<BIPInteraction*> internal_interactions_;
        sleep_set_t expansion_sleep_set_;
        bool has_expansion_sleep_set_ = false;
    };

    ART() = default;
    ART(const ART&) = delete;
    ART& operator=(const ART&) = delete;
    // Frees the location sets and work lists, then the whole tree, then the location copies.
    ~ART();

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
    // The tree owns every registered list.
    void register_work_list(work_list_t* list) { work_lists_.push_back(list); }
    const std::vector<work_list_t*>& work_lists() const { return work_lists_; }

private:
    void index_location(ARTNode& node, const ConcLoc& location);

    ARTNode* root_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t created_ = 0;
    std::uint64_t removed_ = 0;
    loc_nodes_t loc_nodes_;
    node_set_t leaves_;
    std::vector<work_list_t*> work_lists_;
    std::vector<ConcLoc*> locations_;
};

} // namespace tarnwick

#endif
