#ifndef TARNWICK_BIP_KERNEL_NEW_BIP_KERNEL_STATE_NEW_H
#define TARNWICK_BIP_KERNEL_NEW_BIP_KERNEL_STATE_NEW_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "src/bip_conc_analysis/bucket_table.h"
#include "src/bip_conc_analysis/interaction_set.h"
#include "src/bip_type_system/symbol.h"
#include "src/cfa/interaction.h"

namespace tarnwick {

class CFAEdge;

// Interactions hash to their id.
struct HashBIPInteraction {
    std::size_t operator()(const BIPInteraction* interaction) const {
        return static_cast<std::size_t>(interaction->id());
    }
};

// The status of one component thread.
class BIPThreadState {
public:
    static const std::int32_t SLEEP = 0;
    static const std::int32_t RUNNABLE = 1;

    explicit BIPThreadState(std::int32_t status) : status(status) {}

    bool runnable() const { return status == RUNNABLE; }

    std::int32_t status;
};

// (status: RUNNABLE) or (status: SLEEP)
std::ostream& operator<<(std::ostream& out, const BIPThreadState& state);

// The execution kernel's part of an abstract state: a thread status per component, the running
// interaction, the sleep set and whether the running interaction's data transfer is done.
//
// The thread table is visited in the order of a hash table of 193 buckets and more (bucket by
// bucket, the latest insertion first), the order in which a copy refills it from its source.
// Copies share that layout and the statuses, kept as a bit set, until they change a status, so
// a copy costs the size of the bit set, not a table; a state built by insertions keeps its own
// tables until it is first copied.
class BIPKernelStateNew {
public:
    using thread_states_t = BucketMap<const Symbol*, BIPThreadState*, HashSymbol, EqSymbol>;
    using threads_t = BucketSet<const Symbol*, HashSymbol, EqSymbol>;
    using sleep_set_t = InteractionSet;
    using chosen_edges_t = BucketMap<const Symbol*, const CFAEdge*, HashSymbol, EqSymbol>;

    // The (component, thread state) pairs in thread order; see threads().
    class ThreadStates {
    public:
        using value_type = std::pair<const Symbol*, const BIPThreadState*>;

        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = ThreadStates::value_type;
            using difference_type = std::ptrdiff_t;
            using pointer = const value_type*;
            using reference = value_type;

            const_iterator() = default;
            value_type operator*() const;
            const_iterator& operator++();
            bool operator==(const const_iterator& other) const {
                return loose_ == other.loose_ && index_ == other.index_;
            }
            bool operator!=(const const_iterator& other) const { return !(*this == other); }

        private:
            friend class ThreadStates;
            const_iterator(const BIPKernelStateNew* state, thread_states_t::const_iterator loose,
                           std::size_t index)
                : state_(state), loose_(loose), index_(index) {}

            const BIPKernelStateNew* state_ = nullptr;
            thread_states_t::const_iterator loose_;
            std::size_t index_ = 0;
        };
        using iterator = const_iterator;

        std::size_t size() const { return state_.thread_count(); }
        bool empty() const { return size() == 0; }
        const_iterator begin() const;
        const_iterator end() const;

    private:
        friend class BIPKernelStateNew;
        explicit ThreadStates(const BIPKernelStateNew& state) : state_(state) {}
        const BIPKernelStateNew& state_;
    };

    // The components in thread order: the order in which the runnable thread is looked for.
    class Threads {
    public:
        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = const Symbol*;
            using difference_type = std::ptrdiff_t;
            using pointer = const value_type*;
            using reference = value_type;

            const_iterator() = default;
            value_type operator*() const { return (*it_).first; }
            const_iterator& operator++() {
                ++it_;
                return *this;
            }
            bool operator==(const const_iterator& other) const { return it_ == other.it_; }
            bool operator!=(const const_iterator& other) const { return it_ != other.it_; }

        private:
            friend class Threads;
            explicit const_iterator(ThreadStates::const_iterator it) : it_(it) {}
            ThreadStates::const_iterator it_;
        };
        using iterator = const_iterator;

        std::size_t size() const { return states_.size(); }
        bool empty() const { return states_.empty(); }
        const_iterator begin() const { return const_iterator(states_.begin()); }
        const_iterator end() const { return const_iterator(states_.end()); }

    private:
        friend class BIPKernelStateNew;
        explicit Threads(const BIPKernelStateNew& state) : states_(state) {}
        ThreadStates states_;
    };

    BIPKernelStateNew() = default;
    // Deep copy of the statuses; the same interactions, sleep set, flag and chosen edges. The
    // sleep set saved at expansion is not copied.
    BIPKernelStateNew(const BIPKernelStateNew& other);
    BIPKernelStateNew& operator=(const BIPKernelStateNew&) = delete;
    ~BIPKernelStateNew();

    // Null when the component has no thread state. The const pointer stays valid as long as
    // the state.
    const BIPThreadState* get_thread_state(const Symbol& component) const;
    BIPThreadState* get_thread_state(const Symbol& component);
    // Takes the state over (not null), replacing and deleting the component's former one.
    void update_thread_state(const Symbol& component, BIPThreadState* state);
    bool exists_runnable_threads() const;
    // The first component of status 1 in thread order, or null.
    const Symbol* first_runnable_thread() const;
    // The components of status 1 in thread order.
    std::vector<const Symbol*> runnable_threads() const;
    // Statuses, running interaction (by identity), data-transfer flag and chosen edges; sleep
    // sets take no part.
    bool equals(const BIPKernelStateNew& other) const;
    // Equal states (as equals tells) hash alike.
    std::uint64_t hash_code() const;
    void print_state(std::ostream& out) const;

    const BIPInteraction* running_interaction() const { return running_interaction_; }
    void set_running_interaction(const BIPInteraction* interaction) {
        running_interaction_ = interaction;
    }
    const sleep_set_t& sleep_set() const;
    void insert_sleep_set(const BIPInteraction* interaction);
    // Replaces the sleep set (the one saved at expansion stays).
    void set_sleep_set(sleep_set_t sleep_set);
    bool in_sleep_set(const BIPInteraction* interaction) const {
        return sleep_set().contains(interaction);
    }
    // Also forgets the sleep set saved at expansion.
    void clear_sleep_set();
    bool data_transfer_done() const { return data_transfer_done_; }
    void set_data_transfer_done(bool done) { data_transfer_done_ = done; }
    Threads threads() const { return Threads(*this); }
    ThreadStates thread_states() const { return ThreadStates(*this); }

    // The edge a component committed to when the running interaction's data transfer checked
    // its guard; the component then takes this edge and no other. Null when none.
    const CFAEdge* chosen_edge(const Symbol& component) const;
    void set_chosen_edge(const Symbol& component, const CFAEdge* edge);
    void clear_chosen_edge(const Symbol& component);
    void clear_chosen_edges() { chosen_edges_.reset(); }
    const chosen_edges_t& chosen_edges() const;

    // The sleep set with which the kernel expanded the state (before it added the interactions
    // it started), kept for coverage; until the kernel expands the state, the sleep set itself.
    void save_expansion_sleep_set();
    // Saves the given part of the sleep set instead: what the expansion leaves out.
    void save_expansion_sleep_set(sleep_set_t held);
    const sleep_set_t& expansion_sleep_set() const;
    // Keeps of the expansion sleep set what `other` holds too (saving it first when it was not).
    void narrow_expansion_sleep_set(const sleep_set_t& other);
    // Keeps of the sleep set (and of the expansion sleep set, once saved) what `other` holds.
    void narrow_sleep_set(const sleep_set_t& other);
    // The interactions the kernel's expansions of the state chose to start, before the sleep set
    // filtered them (the reduced set, then what completions added); not copied either.
    void clear_expansion_steps();
    void add_expansion_step(const BIPInteraction* interaction);
    // Whether an expansion recorded its steps, and whether it chose the interaction.
    bool expansion_steps_saved() const { return expansion_steps_saved_; }
    bool in_expansion_steps(const BIPInteraction* interaction) const {
        return expansion_steps_ != nullptr && expansion_steps_->contains(interaction);
    }

private:
    // A thread order: how a table filled in `insertion` order is visited.
    struct Layout {
        std::vector<const Symbol*> insertion;
        // Slots in visiting order, and the visiting position of each slot.
        std::vector<std::uint32_t> order;
        std::vector<std::uint32_t> position;
        // The layout of a copy, once asked for.
        const Layout* copy = nullptr;
    };
    // The components of shared tables, numbered by slot in the visiting order of the first
    // layout, so a bucket's components have consecutive slots in every layout.
    struct Family {
        std::size_t buckets = 0;
        std::vector<const Symbol*> symbols;
        std::unordered_map<std::uint64_t, std::uint32_t> slots;
        std::vector<std::unique_ptr<Layout>> layouts;
    };
    using bits_t = std::vector<std::uint64_t>;

    std::size_t thread_count() const;
    // Null when the component has no slot.
    const std::uint32_t* slot_of(const Symbol& component) const;
    bool runnable_slot(std::uint32_t slot) const;
    const std::uint64_t* runnable_words() const {
        return runnable_ != nullptr ? runnable_->data() : &runnable_word_;
    }
    std::size_t runnable_word_count() const { return runnable_ != nullptr ? runnable_->size() : 1; }
    void set_runnable_slot(std::uint32_t slot, bool runnable);
    static const Layout& copy_layout(Family& family, const Layout& layout);
    // The shared form of a state with tables of its own, made once until the tables change;
    // false when a status is neither 0 nor 1.
    bool share_tables() const;
    // Back to tables of its own, filled as the shared layout says.
    void own_tables();
    void forget_shared_form() const;

    // Own tables (null until the first insertion) or, with a layout, the shared form.
    std::unique_ptr<thread_states_t> own_states_;
    std::unique_ptr<threads_t> own_threads_;
    // With the own tables.
    std::unique_ptr<std::vector<const Symbol*>> insertion_;
    mutable std::shared_ptr<Family> family_;
    mutable const Layout* layout_ = nullptr;
    // The runnable bits: one word in place for families of at most 64 components, shared words
    // for larger ones.
    mutable std::uint64_t runnable_word_ = 0;
    mutable std::shared_ptr<bits_t> runnable_;
    mutable std::size_t runnable_count_ = 0;
    // Over the runnable components' ids, whatever the layout.
    mutable std::uint64_t runnable_hash_ = 0;

    const BIPInteraction* running_interaction_ = nullptr;
    std::shared_ptr<sleep_set_t> sleep_set_;
    std::shared_ptr<chosen_edges_t> chosen_edges_;
    std::shared_ptr<sleep_set_t> expansion_sleep_set_;
    // Made by the first expansion: most states are never expanded by the kernel.
    std::unique_ptr<sleep_set_t> expansion_steps_;
    // A thread state was handed out for writing: the tables are never shared again.
    bool written_ = false;
    // True while the shared form above mirrors the own tables.
    mutable bool shared_form_of_own_ = false;
    bool data_transfer_done_ = false;
    bool expansion_sleep_set_saved_ = false;
    bool expansion_steps_saved_ = false;
};

} // namespace tarnwick

#endif
