#ifndef TARNWICK_BIP_KERNEL_NEW_BIP_KERNEL_STATE_NEW_H
#define TARNWICK_BIP_KERNEL_NEW_BIP_KERNEL_STATE_NEW_H

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "src/bip_conc_analysis/bucket_table.h"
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
class BIPKernelStateNew {
public:
    using thread_states_t = BucketMap<const Symbol*, BIPThreadState*, HashSymbol, EqSymbol>;
    using threads_t = BucketSet<const Symbol*, HashSymbol, EqSymbol>;
    using sleep_set_t = BucketSet<const BIPInteraction*, HashBIPInteraction, EqBIPInteraction>;
    using chosen_edges_t = BucketMap<const Symbol*, const CFAEdge*, HashSymbol, EqSymbol>;

    BIPKernelStateNew() = default;
    // Deep copy of the statuses; the same interactions, sleep set, flag and chosen edges. The
    // sleep set saved at expansion is not copied.
    BIPKernelStateNew(const BIPKernelStateNew& other);
    BIPKernelStateNew& operator=(const BIPKernelStateNew&) = delete;
    ~BIPKernelStateNew();

    // Null when the component has no thread state.
    const BIPThreadState* get_thread_state(const Symbol& component) const;
    BIPThreadState* get_thread_state(const Symbol& component);
    // Takes the state over (not null), replacing and deleting the component's former one.
    void update_thread_state(const Symbol& component, BIPThreadState* state);
    bool exists_runnable_threads() const;
    // Statuses, running interaction (by identity), data-transfer flag and chosen edges; sleep
    // sets take no part.
    bool equals(const BIPKernelStateNew& other) const;
    void print_state(std::ostream& out) const;

    const BIPInteraction* running_interaction() const { return running_interaction_; }
    void set_running_interaction(const BIPInteraction* interaction) {
        running_interaction_ = interaction;
    }
    const sleep_set_t& sleep_set() const { return sleep_set_; }
    void insert_sleep_set(const BIPInteraction* interaction) { sleep_set_.insert(interaction); }
    bool in_sleep_set(const BIPInteraction* interaction) const {
        return sleep_set_.contains(interaction);
    }
    // Also forgets the sleep set saved at expansion.
    void clear_sleep_set();
    bool data_transfer_done() const { return data_transfer_done_; }
    void set_data_transfer_done(bool done) { data_transfer_done_ = done; }
    const threads_t& threads() const { return threads_; }
    const thread_states_t& thread_states() const { return thread_states_; }

    // The edge a component committed to when the running interaction's data transfer checked
    // its guard; the component then takes this edge and no other. Null when none.
    const CFAEdge* chosen_edge(const Symbol& component) const;
    void set_chosen_edge(const Symbol& component, const CFAEdge* edge);
    void clear_chosen_edge(const Symbol& component) { chosen_edges_.erase(&component); }
    void clear_chosen_edges() { chosen_edges_.clear(); }
    const chosen_edges_t& chosen_edges() const { return chosen_edges_; }

    // The sleep set with which the kernel expanded the state (before it added the interactions
    // it started), kept for coverage; until the kernel expands the state, the sleep set itself.
    void save_expansion_sleep_set();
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
        return expansion_steps_.contains(interaction);
    }

private:
    thread_states_t thread_states_;
    threads_t threads_;
    const BIPInteraction* running_interaction_ = nullptr;
    sleep_set_t sleep_set_;
    bool data_transfer_done_ = false;
    chosen_edges_t chosen_edges_;
    sleep_set_t expansion_sleep_set_;
    bool expansion_sleep_set_saved_ = false;
    sleep_set_t expansion_steps_;
    bool expansion_steps_saved_ = false;
};

} // namespace tarnwick

#endif
