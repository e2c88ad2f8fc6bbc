#include "src/bip_kernel_new/bip_kernel_state_new.h"

#include <cassert>
#include <ostream>
#include <vector>

namespace tarnwick {

std::ostream& operator<<(std::ostream& out, const BIPThreadState& state) {
    return out << "(status: " << (state.status != 0 ? "RUNNABLE" : "SLEEP") << ")";
}

BIPKernelStateNew::BIPKernelStateNew(const BIPKernelStateNew& other)
    : running_interaction_(other.running_interaction_),
      data_transfer_done_(other.data_transfer_done_) {
    for (const auto& entry : other.thread_states_) {
        assert(entry.second != nullptr && "(*tcit).second != 0");
        thread_states_.insert({entry.first, new BIPThreadState(entry.second->status)});
        threads_.insert(entry.first);
    }
    for (const BIPInteraction* interaction : other.sleep_set_) {
        sleep_set_.insert(interaction);
    }
    for (const auto& entry : other.chosen_edges_) {
        chosen_edges_.insert(entry);
    }
}

BIPKernelStateNew::~BIPKernelStateNew() {
    for (auto& entry : thread_states_) {
        assert(entry.second != nullptr && "(*it).second != 0");
        delete entry.second;
    }
}

const BIPThreadState* BIPKernelStateNew::get_thread_state(const Symbol& component) const {
    auto found = thread_states_.find(&component);
    return found != thread_states_.end() ? found->second : nullptr;
}

BIPThreadState* BIPKernelStateNew::get_thread_state(const Symbol& component) {
    auto found = thread_states_.find(&component);
    return found != thread_states_.end() ? found->second : nullptr;
}

void BIPKernelStateNew::update_thread_state(const Symbol& component, BIPThreadState* state) {
    assert(state != nullptr && "state != 0");
    auto found = thread_states_.find(&component);
    if (found != thread_states_.end()) {
        assert(found->second != nullptr && "(*it).second != 0");
        delete found->second;
        found->second = state;
        return;
    }
    threads_.insert(&component);
    thread_states_.insert({&component, state});
}

bool BIPKernelStateNew::exists_runnable_threads() const {
    for (const auto& entry : thread_states_) {
        assert(entry.second != nullptr && "thread_value != 0");
        if (entry.second->status == BIPThreadState::RUNNABLE) {
            return true;
        }
    }
    return false;
}

bool BIPKernelStateNew::equals(const BIPKernelStateNew& other) const {
    if (thread_states_.size() != other.thread_states_.size()) {
        return false;
    }
    for (const auto& entry : other.thread_states_) {
        assert(entry.second != nullptr && "(*sit).second != 0");
        const BIPThreadState* mine = get_thread_state(*entry.first);
        if (mine == nullptr || mine->status != entry.second->status) {
            return false;
        }
    }
    if (running_interaction_ != other.running_interaction_) {
        return false;
    }
    if (chosen_edges_.size() != other.chosen_edges_.size()) {
        return false;
    }
    for (const auto& entry : other.chosen_edges_) {
        if (chosen_edge(*entry.first) != entry.second) {
            return false;
        }
    }
    return data_transfer_done_ == other.data_transfer_done_;
}

void BIPKernelStateNew::print_state(std::ostream& out) const {
    out << "BEGIN STATE [";
    if (!thread_states_.empty()) {
        out << "<BIP THREADS>" << std::endl;
    }
    for (const auto& entry : thread_states_) {
        assert(entry.second != nullptr && "(*it).second != 0");
        out << *entry.first << " -> " << *entry.second << std::endl;
    }
    if (running_interaction_ != nullptr) {
        out << "Running interaction is " << running_interaction_->name() << std::endl;
    } else {
        out << "No running interaction." << std::endl;
    }
    out << "] END STATE" << std::endl;
}

void BIPKernelStateNew::clear_sleep_set() {
    sleep_set_.clear();
    expansion_sleep_set_.clear();
    expansion_sleep_set_saved_ = false;
}

const CFAEdge* BIPKernelStateNew::chosen_edge(const Symbol& component) const {
    auto found = chosen_edges_.find(&component);
    return found != chosen_edges_.end() ? found->second : nullptr;
}

void BIPKernelStateNew::set_chosen_edge(const Symbol& component, const CFAEdge* edge) {
    auto found = chosen_edges_.find(&component);
    if (found != chosen_edges_.end()) {
        found->second = edge;
    } else {
        chosen_edges_.insert({&component, edge});
    }
}

void BIPKernelStateNew::save_expansion_sleep_set() {
    expansion_sleep_set_.clear();
    for (const BIPInteraction* interaction : sleep_set_) {
        expansion_sleep_set_.insert(interaction);
    }
    expansion_sleep_set_saved_ = true;
}

namespace {

void intersect(BIPKernelStateNew::sleep_set_t& set, const BIPKernelStateNew::sleep_set_t& other) {
    std::vector<const BIPInteraction*> kept;
    for (const BIPInteraction* interaction : set) {
        if (other.contains(interaction)) {
            kept.push_back(interaction);
        }
    }
    set.clear();
    for (const BIPInteraction* interaction : kept) {
        set.insert(interaction);
    }
}

} // namespace

void BIPKernelStateNew::narrow_expansion_sleep_set(const sleep_set_t& other) {
    if (!expansion_sleep_set_saved_) {
        save_expansion_sleep_set();
    }
    intersect(expansion_sleep_set_, other);
}

void BIPKernelStateNew::narrow_sleep_set(const sleep_set_t& other) {
    intersect(sleep_set_, other);
    if (expansion_sleep_set_saved_) {
        intersect(expansion_sleep_set_, other);
    }
}

void BIPKernelStateNew::clear_expansion_steps() {
    expansion_steps_.clear();
    expansion_steps_saved_ = true;
}

void BIPKernelStateNew::add_expansion_step(const BIPInteraction* interaction) {
    expansion_steps_.insert(interaction);
    expansion_steps_saved_ = true;
}

const BIPKernelStateNew::sleep_set_t& BIPKernelStateNew::expansion_sleep_set() const {
    return expansion_sleep_set_saved_ ? expansion_sleep_set_ : sleep_set_;
}

} // namespace tarnwick
