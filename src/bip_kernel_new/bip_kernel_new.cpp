#include "src/bip_kernel_new/bip_kernel_new.h"

#include <algorithm>
#include <cassert>
#include <ostream>

#include "src/analysis/conc_program_analysis.h"
#include "src/bip_conc_analysis/conc_pred_abs_state_with_kernel.h"
#include "src/cfa/cfa.h"
#include "src/cfa/interference.h"
#include "src/utils/logger.h"

namespace tarnwick {

namespace {

using vostrel::Logger;

// The port of the kernel's internal steps: a keyword of the language, so no port has its name.
const char* const internal_port = "internal";

const std::string& port_name(const CFAEdge& edge) {
    static const std::string none;
    return edge.port() != nullptr && edge.port()->name() != nullptr ? edge.port()->name()->name()
                                                                    : none;
}

// An internal transition that the kernel schedules: not an initialisation.
bool is_internal_step(const CFAEdge& edge) {
    return edge.internal() && !edge.wait() && &edge.from() != edge.from().cfa().entry();
}

bool contains(const std::vector<const BIPInteraction*>& list, const BIPInteraction* interaction) {
    return std::find(list.begin(), list.end(), interaction) != list.end();
}

const ConcPredAbsStateWithKernel& kernel_state_of(const ARTWithKernel::ARTNode& node) {
    const auto* abs_state = dynamic_cast<const ConcPredAbsStateWithKernel*>(node.state());
    assert(abs_state != nullptr && "abs_state != 0");
    return *abs_state;
}

} // namespace

void BIPKernelStat::reset() {
    attempts = 0;
    reductions = 0;
}

void BIPKernelStat::print(std::ostream& out) const {
    const double average =
        attempts == 0 ? 0.0 : static_cast<double>(reductions) / static_cast<double>(attempts) * 100;
    out << "  PO-reduction : " << std::endl;
    out << "    Number of reduction attempts : " << attempts << std::endl;
    out << "    Number of successful reductions : " << reductions << std::endl;
    out << "    Average percentage of reductions : " << average << "%" << std::endl;
}

BIPKernelNew::BIPKernelNew(const InteractionModel* model,
                           const BIPInterferenceRelation* interference,
                           bool persistent_sets_enabled, bool sleep_sets_enabled)
    : model_(model), interference_(interference), persistent_sets_enabled_(persistent_sets_enabled),
      sleep_sets_enabled_(sleep_sets_enabled) {}

BIPKernelNew::~BIPKernelNew() {
    for (auto& entry : reduced_set_cache_) {
        delete entry.second;
    }
    for (auto& entry : enabling_set_cache_) {
        delete entry.second;
    }
    reduced_set_cache_.clear();
    enabling_set_cache_.clear();
}

bool BIPKernelNew::exists_runnable_thread(const ConcPredAbsStateWithKernel& state) const {
    const BIPKernelStateNew* kernel_state = state.kernel_state();
    assert(kernel_state != nullptr && "kernel_state != 0");
    for (const auto& entry : kernel_state->thread_states()) {
        assert(entry.second != nullptr && "thread_value != 0");
        if (entry.second->status == BIPThreadState::RUNNABLE) {
            return true;
        }
    }
    return false;
}

bool BIPKernelNew::interferes(const BIPInteraction& a, const BIPInteraction& b) const {
    if (&a == &b) {
        return !a.ports().empty();
    }
    if (interference_ != nullptr && internal_edge(a) == nullptr && internal_edge(b) == nullptr) {
        return interference_->has_interference(a, b);
    }
    return BIPInterferenceBuilder::has_same_thread(a, b);
}

void BIPKernelNew::interact_with_interaction(const BIPInteraction& interaction,
                                             std::vector<const BIPInteraction*>& out) const {
    if (model_ == nullptr) {
        return;
    }
    for (const auto& other : model_->interactions()) {
        if (other != nullptr && interferes(interaction, *other)) {
            out.push_back(other.get());
        }
    }
}

const CFAEdge* BIPKernelNew::internal_edge(const BIPInteraction& interaction) const {
    auto found = internal_edges_.find(interaction.id());
    return found != internal_edges_.end() ? found->second : nullptr;
}

const BIPInteraction* BIPKernelNew::internal_interaction(const CFAEdge& edge) {
    auto found = internal_interactions_.find(edge.id());
    if (found != internal_interactions_.end()) {
        return found->second.get();
    }
    const CFANode& from = edge.from();
    const CFA& cfa = from.cfa();
    // A wait location is named after the location in front of it.
    std::string place = from.name();
    if (from.wait_location() && !from.in_edges().empty()) {
        place = (*from.in_edges().begin())->from().name();
    }
    auto interaction = std::make_unique<BIPInteraction>(cfa.name() + ".internal(" + place + " -> " +
                                                        edge.to().name() + ")");
    interaction->add_port(internal_port, cfa.name());
    interaction->set_target_port_count(cfa.has_target() ? 1 : 0);
    const BIPInteraction* made = interaction.get();
    internal_edges_.insert({made->id(), &edge});
    internal_interactions_.insert({edge.id(), std::move(interaction)});
    return made;
}

void BIPKernelNew::enabled_interactions(const ConcLoc& location, offered_ports_t& offered,
                                        interactions_t& out) {
    for (const auto& entry : location) {
        std::vector<std::string> ports;
        for (const CFAEdge* edge : entry.second->out_edges()) {
            if (edge->internal()) {
                continue;
            }
            assert(edge->port() != nullptr && "temp_edge->label() != 0");
            ports.push_back(port_name(*edge));
        }
        offered.insert({entry.first, std::move(ports)});
    }
    if (model_ != nullptr) {
        for (const auto& interaction : model_->interactions()) {
            if (interaction == nullptr) {
                continue;
            }
            bool enabled = true;
            for (const auto& port : interaction->ports()) {
                auto found = offered.find(Symbol::symbol(port->component_name()));
                if (found == offered.end() || std::find(found->second.begin(), found->second.end(),
                                                        port->port_name()) == found->second.end()) {
                    enabled = false;
                    break;
                }
            }
            if (enabled) {
                out.push_back(interaction.get());
            }
        }
    }
    // Internal transitions: a step of their component alone.
    for (const auto& entry : location) {
        for (const CFAEdge* edge : entry.second->out_edges()) {
            if (is_internal_step(*edge)) {
                out.push_back(internal_interaction(*edge));
            }
        }
    }
}

bool BIPKernelNew::visible(const BIPInteraction& interaction) const {
    return interaction.target_port_count() > 0;
}

void BIPKernelNew::push_enablers(const std::string& component, const CFANode& wait_location,
                                 const interaction_set_t& visited,
                                 std::vector<const BIPInteraction*>& work) {
    if (wait_location.in_edges().empty()) {
        return;
    }
    const CFANode& front = (*wait_location.in_edges().begin())->from();
    auto push = [&](const BIPInteraction* interaction) {
        if (!visited.contains(interaction) && !contains(work, interaction)) {
            work.push_back(interaction);
        }
    };
    for (const CFAEdge* edge : front.in_edges()) {
        if (edge->internal()) {
            if (is_internal_step(*edge)) {
                push(internal_interaction(*edge));
            }
            continue;
        }
        const std::string& label = port_name(*edge);
        if (model_ == nullptr) {
            continue;
        }
        for (const auto& interaction : model_->interactions()) {
            if (interaction != nullptr && interaction->involved_port(component, label)) {
                push(interaction.get());
            }
        }
    }
}

bool BIPKernelNew::reduce(const ConcLoc& location, const offered_ports_t& offered,
                          interactions_t& list) {
    interaction_set_t enabled;
    for (const BIPInteraction* interaction : list) {
        enabled.insert(interaction);
    }
    interaction_set_t visited;
    std::vector<const BIPInteraction*> work{list.front()};
    while (!work.empty()) {
        const BIPInteraction* interaction = work.back();
        work.pop_back();
        visited.insert(interaction);
        auto push = [&](const BIPInteraction* other) {
            if (!visited.contains(other) && !contains(work, other)) {
                work.push_back(other);
            }
        };
        if (enabled.contains(interaction)) {
            std::vector<const BIPInteraction*> dependent;
            interact_with_interaction(*interaction, dependent);
            for (const BIPInteraction* other : dependent) {
                push(other);
            }
            // The internal transitions of its components interfere with it too.
            for (const auto& port : interaction->ports()) {
                const CFANode* node = location.location(*Symbol::symbol(port->component_name()));
                assert(node != nullptr && "lit != location->end()");
                for (const CFAEdge* edge : node->out_edges()) {
                    if (is_internal_step(*edge)) {
                        push(internal_interaction(*edge));
                    }
                }
            }
            continue;
        }
        if (const CFAEdge* edge = internal_edge(*interaction)) {
            if (edge->from().wait_location()) {
                push_enablers(edge->from().cfa().name(), edge->from(), visited, work);
            }
            continue;
        }
        for (const auto& port : interaction->ports()) {
            const Symbol* component = Symbol::symbol(port->component_name());
            auto ports = offered.find(component);
            assert(ports != offered.end() && "temp_it != enabled_ports.end()");
            if (std::find(ports->second.begin(), ports->second.end(), port->port_name()) !=
                ports->second.end()) {
                continue;
            }
            const CFANode* node = location.location(*component);
            assert(node != nullptr && "lit != location->end()");
            for (const CFANode* candidate : node->cfa().nodes()) {
                if (!candidate->wait_location()) {
                    continue;
                }
                for (const CFAEdge* edge : candidate->out_edges()) {
                    if (!edge->internal() && port_name(*edge) == port->port_name()) {
                        push_enablers(port->component_name(), *candidate, visited, work);
                        break;
                    }
                }
            }
        }
    }
    interactions_t reduced;
    bool has_visible = false;
    for (const BIPInteraction* interaction : list) {
        if (visited.contains(interaction)) {
            reduced.push_back(interaction);
            has_visible = has_visible || visible(*interaction);
        }
    }
    Logger::log << Logger::level(2) << "LazyAbs: Partial order reduction is enabled."
                << Logger::end;
    Logger::log << Logger::level(2) << "LazyAbs: Number of interactions before reduction "
                << list.size() << Logger::end;
    // A reduced set that moves a component of the target could hide the target: keep all.
    if (has_visible) {
        reduced = list;
    }
    Logger::log << Logger::level(2) << "LazyAbs: Number of interactions after reduction "
                << reduced.size() << Logger::end;
    const bool removed = reduced.size() < list.size();
    list.swap(reduced);
    return removed;
}

void BIPKernelNew::interaction_edge_lists(const ConcPredAbsStateWithKernel& state,
                                          const BIPInteraction& interaction,
                                          std::vector<edge_list_t>& out) const {
    if (const CFAEdge* edge = internal_edge(interaction)) {
        out.push_back(edge_list_t{edge});
        return;
    }
    const ConcLoc& location = state.conc_location();
    edge_list_t prefix;
    if (interaction.cfa() != nullptr && interaction.cfa()->entry() != nullptr &&
        interaction.cfa()->entry()->out_degree() > 0) {
        prefix.push_back(*interaction.cfa()->entry()->out_edges().begin());
    }
    std::vector<edge_list_t> lists{prefix};
    for (const auto& port : interaction.ports()) {
        const CFANode* node = location.location(*Symbol::symbol(port->component_name()));
        std::vector<edge_list_t> longer;
        if (node != nullptr) {
            for (const CFAEdge* edge : node->out_edges()) {
                if (edge->internal() || port_name(*edge) != port->port_name()) {
                    continue;
                }
                for (const edge_list_t& list : lists) {
                    longer.push_back(list);
                    longer.back().push_back(edge);
                }
            }
        }
        lists.swap(longer);
    }
    out.insert(out.end(), lists.begin(), lists.end());
}

bool BIPKernelNew::can_complete(const ConcPredAbsStateWithKernel& state,
                                const BIPInteraction& interaction) const {
    std::vector<edge_list_t> lists;
    interaction_edge_lists(state, interaction, lists);
    for (edge_list_t& list : lists) {
        if (analysis_ == nullptr) {
            bool guarded = false;
            for (const CFAEdge* edge : list) {
                guarded = guarded || edge->guard() != nullptr;
            }
            if (!guarded) {
                return true;
            }
            continue;
        }
        std::unique_ptr<ConcAbstractState> successor(
            analysis_->transfer_relation()->transfer(state, list));
        std::unique_ptr<ConcAbstractState> bottom(analysis_->domain()->bottom());
        if (!analysis_->domain()->state_order()->subseteq(*successor, *bottom)) {
            return true;
        }
    }
    return false;
}

void BIPKernelNew::compute_interactions(ARTWithKernel::ARTNode& node, interactions_t& out) {
    const ConcPredAbsStateWithKernel& state = kernel_state_of(node);
    const ConcLoc& location = state.conc_location();
    const interactions_t* reduced = nullptr;
    const interactions_t* enabled = nullptr;
    auto cached = reduced_set_cache_.find(&location);
    if (cached != reduced_set_cache_.end()) {
        auto cached_enabled = enabling_set_cache_.find(&location);
        assert(cached_enabled != enabling_set_cache_.end() && "eiit != enabling_set_cache_.end()");
        reduced = cached->second;
        enabled = cached_enabled->second;
        ++stat_.attempts;
    } else {
        offered_ports_t offered;
        auto* all = new interactions_t;
        enabled_interactions(location, offered, *all);
        auto* kept = new interactions_t(*all);
        if (persistent_sets_enabled_ && all->size() >= 2) {
            ++stat_.attempts;
            reduce(location, offered, *kept);
        }
        cached_locations_.push_back(std::make_unique<ConcLoc>(location));
        const ConcLoc* key = cached_locations_.back().get();
        reduced_set_cache_.insert({key, kept});
        enabling_set_cache_.insert({key, all});
        reduced = kept;
        enabled = all;
    }
    // Guards were not read: a reduced set none of whose interactions can complete from this
    // state would lose the others.
    const interactions_t* chosen = reduced;
    if (reduced->size() < enabled->size()) {
        bool completes = false;
        for (const BIPInteraction* interaction : *reduced) {
            if (can_complete(state, *interaction)) {
                completes = true;
                break;
            }
        }
        if (!completes) {
            chosen = enabled;
        }
    }
    if (chosen->size() < enabled->size()) {
        ++stat_.reductions;
        node.set_fully_expanded(false);
    }
    out.insert(out.end(), chosen->begin(), chosen->end());
}

void BIPKernelNew::compute_interactions(const ConcPredAbsStateWithKernel& state,
                                        interactions_t& out) {
    const ConcLoc& location = state.conc_location();
    offered_ports_t offered;
    interactions_t all;
    enabled_interactions(location, offered, all);
    interactions_t kept(all);
    if (persistent_sets_enabled_ && all.size() >= 2) {
        ++stat_.attempts;
        reduce(location, offered, kept);
        if (kept.size() < all.size()) {
            bool completes = false;
            for (const BIPInteraction* interaction : kept) {
                if (can_complete(state, *interaction)) {
                    completes = true;
                    break;
                }
            }
            if (!completes) {
                kept = all;
            }
        }
        if (kept.size() < all.size()) {
            ++stat_.reductions;
        }
    }
    out.insert(out.end(), kept.begin(), kept.end());
}

ConcPredAbsStateWithKernel* BIPKernelNew::successor(const ConcPredAbsStateWithKernel& state,
                                                    BIPKernelStateNew* kernel,
                                                    const BIPInteraction& interaction) const {
    const BIPKernelStateNew* source = state.kernel_state();
    kernel->set_data_transfer_done(false);
    kernel->set_running_interaction(&interaction);
    kernel->clear_chosen_edges();
    kernel->set_sleep_sets_filter(sleep_sets_enabled_);
    for (const auto& port : interaction.ports()) {
        const Symbol* component = Symbol::symbol(port->component_name());
        const BIPThreadState* thread_val = source->get_thread_state(*component);
        assert(thread_val != nullptr && "thread_val != 0");
        (void)thread_val;
        kernel->update_thread_state(*component, new BIPThreadState(BIPThreadState::RUNNABLE));
    }
    auto* result = new ConcPredAbsStateWithKernel(state);
    result->set_kernel_state(kernel);
    return result;
}

BIPKernelNew::states_t* BIPKernelNew::run(ARTWithKernel::ARTNode& node) {
    auto* abs_state = dynamic_cast<ConcPredAbsStateWithKernel*>(node.state());
    assert(abs_state != nullptr && "abs_state != 0");
    BIPKernelStateNew* kernel_state = abs_state->kernel_state();
    assert(kernel_state != nullptr && "kernel_state != 0");
    interactions_t list;
    compute_interactions(node, list);
    if (sleep_sets_enabled_) {
        const std::size_t before = list.size();
        list.remove_if([&](const BIPInteraction* interaction) {
            return kernel_state->in_sleep_set(interaction);
        });
        ++stat_.attempts;
        if (list.size() < before) {
            ++stat_.reductions;
            node.set_fully_expanded(false);
        }
    }
    // Coverage compares the sleep set the node is expanded with, not the one it ends with.
    kernel_state->save_expansion_sleep_set();
    auto* result = new states_t;
    if (list.empty()) {
        Logger::log << Logger::level(2) << "BIPKernel: There are no new interactions."
                    << Logger::end;
        return result;
    }
    Logger::log << Logger::level(2) << "BIPKernel: There are new interactions." << Logger::end;
    for (const BIPInteraction* interaction : list) {
        auto* kernel = new BIPKernelStateNew(*kernel_state);
        kernel->clear_sleep_set();
        for (const BIPInteraction* sleeping : kernel_state->sleep_set()) {
            if (!interferes(*sleeping, *interaction)) {
                kernel->insert_sleep_set(sleeping);
            }
        }
        kernel_state->insert_sleep_set(interaction);
        result->push_back(successor(*abs_state, kernel, *interaction));
    }
    return result;
}

BIPKernelNew::states_t* BIPKernelNew::run(const ConcPredAbsStateWithKernel& state) {
    const BIPKernelStateNew* kernel_state = state.kernel_state();
    assert(kernel_state != nullptr && "kernel_state != 0");
    if (exists_runnable_thread(state)) {
        assert(false && "false");
    }
    interactions_t list;
    compute_interactions(state, list);
    auto* result = new states_t;
    if (list.empty()) {
        Logger::log << Logger::level(2) << "BIPKernel: There are no new interactions."
                    << Logger::end;
        return result;
    }
    Logger::log << Logger::level(2) << "BIPKernel: There are new interactions." << Logger::end;
    for (const BIPInteraction* interaction : list) {
        result->push_back(successor(state, new BIPKernelStateNew(*kernel_state), *interaction));
    }
    return result;
}

BIPKernelNew::states_t* BIPKernelNew::run_fully(ARTWithKernel::ARTNode& node) {
    const ConcPredAbsStateWithKernel& state = kernel_state_of(node);
    const BIPKernelStateNew* kernel_state = state.kernel_state();
    assert(kernel_state != nullptr && "kernel_state != 0");
    offered_ports_t offered;
    interactions_t list;
    enabled_interactions(state.conc_location(), offered, list);
    auto* result = new states_t;
    if (list.empty()) {
        Logger::log << Logger::level(2) << "BIPKernel: There are no new interactions."
                    << Logger::end;
    }
    for (const BIPInteraction* interaction : list) {
        bool labelled = false;
        for (const auto& child : node.children()) {
            if (child.first->interaction == interaction) {
                labelled = true;
                break;
            }
        }
        if (labelled) {
            continue;
        }
        auto* kernel = new BIPKernelStateNew(*kernel_state);
        kernel->clear_sleep_set();
        result->push_back(successor(state, kernel, *interaction));
    }
    if (stat_.reductions > 0) {
        --stat_.reductions;
    }
    node.set_fully_expanded(true);
    return result;
}

void BIPKernelNew::make_one_thread_running(const ConcPredAbsStateWithKernel& state,
                                           states_t& out) const {
    const BIPKernelStateNew* kernel_state = state.kernel_state();
    assert(kernel_state != nullptr && "kernel_state != 0");
    for (const auto& entry : kernel_state->thread_states()) {
        assert(entry.second != nullptr && "thread_value != 0");
        if (entry.second->status != BIPThreadState::RUNNABLE) {
            continue;
        }
        auto* kernel = new BIPKernelStateNew(*kernel_state);
        kernel->update_thread_state(*entry.first, new BIPThreadState(entry.second->status));
        auto* copy = new ConcPredAbsStateWithKernel(state);
        copy->set_kernel_state(kernel);
        out.push_back(copy);
        Logger::log << Logger::level(3) << "BIPKernel: Thread " << entry.first->name()
                    << " is set to run." << Logger::end;
        return;
    }
}

void BIPKernelNew::thread_step_edges(const ConcPredAbsStateWithKernel& state, const Symbol& thread,
                                     edge_list_t& out) const {
    const BIPKernelStateNew* kernel_state = state.kernel_state();
    assert(kernel_state != nullptr && "kernel_state != 0");
    const CFANode* location = state.conc_location().location(thread);
    assert(location != nullptr && "location != 0");
    for (const CFAEdge* edge : location->out_edges()) {
        if (edge->wait()) {
            assert(location->out_degree() == 1 && "location->out_degree() == 1");
            out.push_back(edge);
            return;
        }
    }
    if (location == location->cfa().entry()) {
        for (const CFAEdge* edge : location->out_edges()) {
            if (edge->internal()) {
                out.push_back(edge);
            }
        }
        return;
    }
    const BIPInteraction* running = kernel_state->running_interaction();
    if (running == nullptr) {
        return;
    }
    if (const CFAEdge* edge = internal_edge(*running)) {
        if (&edge->from() == location) {
            out.push_back(edge);
        }
        return;
    }
    if (const CFAEdge* edge = kernel_state->chosen_edge(thread)) {
        if (&edge->from() == location) {
            out.push_back(edge);
        }
        return;
    }
    const std::string* port = nullptr;
    for (const auto& pair : running->ports()) {
        if (pair->component_name() == thread.name()) {
            port = &pair->port_name();
            break;
        }
    }
    if (port == nullptr) {
        return;
    }
    for (const CFAEdge* edge : location->out_edges()) {
        if (!edge->internal() && port_name(*edge) == *port) {
            out.push_back(edge);
        }
    }
}

} // namespace tarnwick
