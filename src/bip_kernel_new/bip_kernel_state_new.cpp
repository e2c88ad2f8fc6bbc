/*
 * Holds the kernel's part of an abstract state: a status per thread, the running interaction, the
 * chosen edges and the sleep sets. Thread statuses live either in a table of the state's own or in
 * a shared form, where copies share a family that numbers the components as slots and each state
 * keeps one bit per slot. Copying a state moves it to the shared form when it can; handing out a
 * mutable thread state moves it back. While a state has its own table, that table decides and a
 * shared form beside it is only derived from it. Both forms must visit threads in the same order,
 * because the first runnable thread depends on it. Sleep sets and chosen edges are shared between
 * copies until one of them writes.
 */
#include "src/bip_kernel_new/bip_kernel_state_new.h"

#include <algorithm>
#include <cassert>
#include <ostream>
#include <vector>

namespace tarnwick {

namespace {

// The thread states handed out by a state whose statuses are shared.
const BIPThreadState sleeping(BIPThreadState::SLEEP);
const BIPThreadState runnable(BIPThreadState::RUNNABLE);

// Every step can be undone (an addition, right shifts folded in by xor, odd multipliers modulo
// 2^64), so two different inputs never give the same result. The hashes below xor these values
// together, which makes them independent of visiting order.
std::uint64_t mix(std::uint64_t value) {
    std::uint64_t x = value + 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Stands in for a null table pointer, so that getters can return a reference without allocating.
// There is one instance per table type and it is never written.
template <class Table> const Table& empty_table() {
    static const Table empty;
    return empty;
}

// A table of one's own: a copy filled in the shared one's order when another state holds it.
template <class Table> Table& own(std::shared_ptr<Table>& table) {
    // Every write to a shared table has to go through here first. A sole holder is edited in
    // place; otherwise the pointer is swapped for a copy and the other holders keep the old
    // contents.
    if (table == nullptr) {
        table = std::make_shared<Table>();
    } else if (table.use_count() > 1) {
        auto copy = std::make_shared<Table>();
        for (const auto& entry : *table) {
            copy->insert(entry);
        }
        table = std::move(copy);
    }
    return *table;
}

// Sleep sets share their members: a copy costs what it leaves out.
InteractionSet& own(std::shared_ptr<InteractionSet>& set) {
    // Being no template, this overload is preferred for interaction sets, which are copied by
    // their own copy constructor instead of entry by entry.
    if (set == nullptr) {
        set = std::make_shared<InteractionSet>();
    } else if (set.use_count() > 1) {
        set = std::make_shared<InteractionSet>(*set);
    }
    return *set;
}

} // namespace

// Zero prints as SLEEP and any other status as RUNNABLE, including a value that the shared form
// could not hold.
std::ostream& operator<<(std::ostream& out, const BIPThreadState& state) {
    return out << "(status: " << (state.status != 0 ? "RUNNABLE" : "SLEEP") << ")";
}

// Looks at the state's form on each call, as the increment does. A loop over the threads must
// therefore not call anything that gives the state its own table midway, such as the mutable
// get_thread_state: the iterator would switch to a table position it never had. In the shared form
// the status pointer refers to one of the two constants above, so its address says nothing about
// the thread.
BIPKernelStateNew::ThreadStates::value_type
BIPKernelStateNew::ThreadStates::const_iterator::operator*() const {
    if (state_->own_states_ != nullptr) {
        return value_type(loose_->first, loose_->second);
    }
    const std::uint32_t slot = state_->layout_->order[index_];
    return value_type(state_->family_->symbols[slot],
                      state_->runnable_slot(slot) ? &runnable : &sleeping);
}

BIPKernelStateNew::ThreadStates::const_iterator&
BIPKernelStateNew::ThreadStates::const_iterator::operator++() {
    if (state_->own_states_ != nullptr) {
        ++loose_;
    } else {
        ++index_;
    }
    return *this;
}

BIPKernelStateNew::ThreadStates::const_iterator BIPKernelStateNew::ThreadStates::begin() const {
    if (state_.own_states_ != nullptr) {
        const thread_states_t& table = *state_.own_states_;
        return const_iterator(&state_, table.begin(), 0);
    }
    return const_iterator(&state_, thread_states_t::const_iterator(), 0);
}

BIPKernelStateNew::ThreadStates::const_iterator BIPKernelStateNew::ThreadStates::end() const {
    if (state_.own_states_ != nullptr) {
        const thread_states_t& table = *state_.own_states_;
        return const_iterator(&state_, table.end(), 0);
    }
    return const_iterator(&state_, thread_states_t::const_iterator(), state_.thread_count());
}

// A state with neither a table nor a layout has no threads, and family_ must not be read then.
std::size_t BIPKernelStateNew::thread_count() const {
    if (own_states_ != nullptr) {
        return own_states_->size();
    }
    return layout_ != nullptr ? family_->symbols.size() : 0;
}

// Needs the shared form, since family_ is read unchecked. Components are found by id, and null
// means that the family does not include the component.
const std::uint32_t* BIPKernelStateNew::slot_of(const Symbol& component) const {
    const auto found = family_->slots.find(component.id());
    return found != family_->slots.end() ? &found->second : nullptr;
}

bool BIPKernelStateNew::runnable_slot(std::uint32_t slot) const {
    // Slot 70, for example, is bit 6 of word 1.
    return (runnable_words()[slot / 64] >> (slot % 64) & 1u) != 0;
}

void BIPKernelStateNew::set_runnable_slot(std::uint32_t slot, bool runnable) {
    // The updates below toggle, so setting a value that is already there would flip the bit and
    // make the count and the hash wrong.
    if (runnable_slot(slot) == runnable) {
        return;
    }
    if (runnable_ == nullptr) {
        // The inline word is used only for families of at most 64 threads, so the shift stays in
        // range.
        runnable_word_ ^= std::uint64_t(1) << slot;
    } else {
        // Copies of a state share the word vector; it is duplicated before the first write so that
        // their statuses stay as they are.
        if (runnable_.use_count() > 1) {
            runnable_ = std::make_shared<bits_t>(*runnable_);
        }
        (*runnable_)[slot / 64] ^= std::uint64_t(1) << (slot % 64);
    }
    // Xor undoes itself: the same term adds a thread that becomes runnable and removes one that
    // goes to sleep. The hash thus stays equal to what share_tables would compute afresh.
    runnable_hash_ ^= mix(family_->symbols[slot]->id());
    if (runnable) {
        ++runnable_count_;
    } else {
        --runnable_count_;
    }
}

// Finds the visiting order a copied table would have, without building one table per copy.
// Inserting threads in the order the source visits them may give yet another order, so a copy can
// need a layout different from its source's. The answer is remembered in the source layout, and a
// layout with the same insertion order is reused. The returned reference lives as long as the
// family, which owns its layouts through pointers that do not move them.
const BIPKernelStateNew::Layout& BIPKernelStateNew::copy_layout(Family& family,
                                                                const Layout& layout) {
    if (layout.copy != nullptr) {
        return *layout.copy;
    }
    // A copy fills its table in its source's visiting order.
    std::vector<const Symbol*> insertion;
    insertion.reserve(layout.order.size());
    for (const std::uint32_t slot : layout.order) {
        insertion.push_back(family.symbols[slot]);
    }
    const Layout* result = nullptr;
    for (const auto& known : family.layouts) {
        if (known->insertion == insertion) {
            result = known.get();
            break;
        }
    }
    if (result == nullptr) {
        // A real table is filled once to learn the order it visits its entries in, rather than
        // predicting that order.
        threads_t table;
        for (const Symbol* component : insertion) {
            table.insert(component);
        }
        auto made = std::make_unique<Layout>();
        made->insertion = std::move(insertion);
        made->position.resize(made->insertion.size());
        for (const Symbol* component : table) {
            const std::uint32_t slot = family.slots.at(component->id());
            // position is the inverse of order: an order of 2, 0, 1 gives slot 2 position 0, slot
            // 0 position 1 and slot 1 position 2.
            made->position[slot] = static_cast<std::uint32_t>(made->order.size());
            made->order.push_back(slot);
        }
        result = made.get();
        family.layouts.push_back(std::move(made));
    }
    // The family holds its layouts as non-const objects, so writing the remembered answer through
    // the cast is allowed.
    const_cast<Layout&>(layout).copy = result;
    return *result;
}

// Derives the shared form from the state's own table, which stays in place and keeps deciding.
// Const, because the statuses seen from outside do not change. The result is false, with nothing
// altered, when some status is neither SLEEP nor RUNNABLE; a state without its own table has
// nothing to convert and gives true.
bool BIPKernelStateNew::share_tables() const {
    if (shared_form_of_own_ || own_states_ == nullptr) {
        return true;
    }
    for (const auto& entry : *own_states_) {
        assert(entry.second != nullptr && "(*tcit).second != 0");
        if (entry.second->status != BIPThreadState::SLEEP &&
            entry.second->status != BIPThreadState::RUNNABLE) {
            // A bit per thread cannot hold it.
            return false;
        }
    }
    auto family = std::make_shared<Family>();
    // first_runnable_thread needs the bucket count to tell which slots fall into the same bucket.
    family->buckets = own_states_->bucket_count();
    auto first = std::make_unique<Layout>();
    if (insertion_ != nullptr) {
        first->insertion = *insertion_;
    }
    // Rounds up to whole words: 64 threads take one word, 65 take two, none take none.
    auto bits = std::make_shared<bits_t>((own_states_->size() + 63) / 64, 0);
    std::size_t count = 0;
    std::uint64_t hash = 0;
    for (const auto& entry : *own_states_) {
        assert(entry.second != nullptr && "(*tcit).second != 0");
        // Slots are numbered in the table's visiting order, so the first layout maps each slot to
        // itself and the threads of one bucket get neighbouring slots. first_runnable_thread
        // relies on that.
        const auto slot = static_cast<std::uint32_t>(family->symbols.size());
        family->symbols.push_back(entry.first);
        family->slots.emplace(entry.first->id(), slot);
        first->order.push_back(slot);
        first->position.push_back(slot);
        if (entry.second->status == BIPThreadState::RUNNABLE) {
            (*bits)[slot / 64] |= std::uint64_t(1) << (slot % 64);
            ++count;
            hash ^= mix(entry.first->id());
        }
    }
    // The raw pointer is taken before the move and stays valid, since the family takes over the
    // layout object itself.
    layout_ = first.get();
    family->layouts.push_back(std::move(first));
    family_ = std::move(family);
    // Up to 64 threads fit the inline word and runnable_ stays null. The size of the family alone
    // decides this, so two states of one family always use the same representation, as equals
    // expects.
    if (bits->size() <= 1) {
        runnable_word_ = bits->empty() ? 0 : bits->front();
        runnable_.reset();
    } else {
        runnable_ = std::move(bits);
    }
    runnable_count_ = count;
    runnable_hash_ = hash;
    shared_form_of_own_ = true;
    return true;
}

// Has to run before the state's own table changes; otherwise the next copy would take over
// outdated bits. It does nothing when the shared form is the only one the state has, so no status
// is lost.
void BIPKernelStateNew::forget_shared_form() const {
    if (shared_form_of_own_) {
        family_.reset();
        layout_ = nullptr;
        runnable_.reset();
        runnable_word_ = 0;
        runnable_count_ = 0;
        runnable_hash_ = 0;
        shared_form_of_own_ = false;
    }
}

// Turns a purely shared state into one with its own table. Does nothing when the state already has
// a table or has no threads at all.
void BIPKernelStateNew::own_tables() {
    if (own_states_ != nullptr || layout_ == nullptr) {
        return;
    }
    own_states_ = std::make_unique<thread_states_t>();
    own_threads_ = std::make_unique<threads_t>();
    // Replaying the layout's insertion order makes the new table visit its threads as the layout
    // did.
    insertion_ = std::make_unique<std::vector<const Symbol*>>(layout_->insertion);
    // This loop reads the family and the bits, so they can be released only after it.
    for (const Symbol* component : *insertion_) {
        const bool is_runnable = runnable_slot(*slot_of(*component));
        own_threads_->insert(component);
        own_states_->insert({component, new BIPThreadState(is_runnable ? BIPThreadState::RUNNABLE
                                                                       : BIPThreadState::SLEEP)});
    }
    family_.reset();
    layout_ = nullptr;
    runnable_.reset();
    runnable_word_ = 0;
    runnable_count_ = 0;
    runnable_hash_ = 0;
    shared_form_of_own_ = false;
}

// The copy shares the sleep set and the chosen edges until either side writes. The saved expansion
// sleep set and the expansion steps are not taken over: they belong to the expansion of the
// source.
BIPKernelStateNew::BIPKernelStateNew(const BIPKernelStateNew& other)
    : running_interaction_(other.running_interaction_), sleep_set_(other.sleep_set_),
      chosen_edges_(other.chosen_edges_), data_transfer_done_(other.data_transfer_done_) {
    // Once a mutable thread state has been handed out, a status can change through that pointer
    // unnoticed, so derived bits cannot be relied on and the table is copied entry by entry. The
    // same happens when a status does not fit into a bit.
    if (other.own_states_ != nullptr && (other.written_ || !other.share_tables())) {
        own_states_ = std::make_unique<thread_states_t>();
        own_threads_ = std::make_unique<threads_t>();
        insertion_ = std::make_unique<std::vector<const Symbol*>>();
        for (const auto& entry : *other.own_states_) {
            assert(entry.second != nullptr && "(*tcit).second != 0");
            own_states_->insert({entry.first, new BIPThreadState(entry.second->status)});
            own_threads_->insert(entry.first);
            // Records the source's visiting order as the copy's insertion order, just as
            // copy_layout does for the shared form.
            insertion_->push_back(entry.first);
        }
        return;
    }
    if (other.layout_ == nullptr) {
        return;
    }
    family_ = other.family_;
    layout_ = &copy_layout(*family_, *other.layout_);
    runnable_ = other.runnable_;
    runnable_word_ = other.runnable_word_;
    runnable_count_ = other.runnable_count_;
    runnable_hash_ = other.runnable_hash_;
}

// The table owns its thread states as raw pointers. The shared form has nothing to delete, since
// its statuses are constants.
BIPKernelStateNew::~BIPKernelStateNew() {
    if (own_states_ != nullptr) {
        for (auto& entry : *own_states_) {
            assert(entry.second != nullptr && "(*it).second != 0");
            delete entry.second;
        }
    }
}

// Leaves the form of the state alone, unlike the mutable overload. Null means that the component
// is unknown.
const BIPThreadState* BIPKernelStateNew::get_thread_state(const Symbol& component) const {
    if (own_states_ == nullptr) {
        if (layout_ == nullptr) {
            return nullptr;
        }
        const std::uint32_t* slot = slot_of(component);
        if (slot == nullptr) {
            return nullptr;
        }
        return runnable_slot(*slot) ? &runnable : &sleeping;
    }
    auto found = own_states_->find(&component);
    return found != own_states_->end() ? found->second : nullptr;
}

// The caller may write through the result, so the state first gets its own table, drops the
// derived bits and is marked as written, which makes later copies deep. The pointer is valid until
// update_thread_state replaces that entry or the state is destroyed. For reading, the const
// overload avoids this cost.
BIPThreadState* BIPKernelStateNew::get_thread_state(const Symbol& component) {
    own_tables();
    forget_shared_form();
    written_ = true;
    if (own_states_ == nullptr) {
        return nullptr;
    }
    auto found = own_states_->find(&component);
    return found != own_states_->end() ? found->second : nullptr;
}

// Takes ownership of state, which must come from new. Callers must not use the pointer afterwards:
// in the shared form only its status is recorded and the object is deleted at once.
void BIPKernelStateNew::update_thread_state(const Symbol& component, BIPThreadState* state) {
    assert(state != nullptr && "state != 0");
    if (own_states_ == nullptr && layout_ != nullptr) {
        const std::uint32_t* slot = slot_of(component);
        if (slot != nullptr &&
            (state->status == BIPThreadState::SLEEP || state->status == BIPThreadState::RUNNABLE)) {
            set_runnable_slot(*slot, state->status == BIPThreadState::RUNNABLE);
            delete state;
            return;
        }
        // The family's set of components is fixed and holds one bit for each, so a new component
        // or another status needs a table of the state's own.
        own_tables();
    }
    forget_shared_form();
    if (own_states_ == nullptr) {
        own_states_ = std::make_unique<thread_states_t>();
        own_threads_ = std::make_unique<threads_t>();
        insertion_ = std::make_unique<std::vector<const Symbol*>>();
    }
    auto found = own_states_->find(&component);
    if (found != own_states_->end()) {
        assert(found->second != nullptr && "(*it).second != 0");
        delete found->second;
        found->second = state;
        return;
    }
    // The three containers must list the same components; insertion_ also keeps the order, from
    // which share_tables builds the first layout.
    own_threads_->insert(&component);
    own_states_->insert({&component, state});
    insertion_->push_back(&component);
}

// The count serves only a state without its own table. With one, the statuses are read directly,
// because they may have changed through a handed-out pointer.
bool BIPKernelStateNew::exists_runnable_threads() const {
    if (own_states_ == nullptr) {
        return runnable_count_ > 0;
    }
    for (const auto& entry : *own_states_) {
        assert(entry.second != nullptr && "thread_value != 0");
        if (entry.second->status == BIPThreadState::RUNNABLE) {
            return true;
        }
    }
    return false;
}

// Gives the thread that a walk over thread_states() would meet first as runnable, but finds it
// from the bits in the shared form. Null when no thread is runnable.
const Symbol* BIPKernelStateNew::first_runnable_thread() const {
    if (own_states_ != nullptr || layout_ == nullptr) {
        for (const auto& entry : thread_states()) {
            assert(entry.second != nullptr && "thread_val != 0");
            if (entry.second->status == BIPThreadState::RUNNABLE) {
                return entry.first;
            }
        }
        return nullptr;
    }
    if (runnable_count_ == 0) {
        return nullptr;
    }
    const std::uint64_t* bits = runnable_words();
    std::size_t word = 0;
    // Ends within the words because the count above is not zero.
    while (bits[word] == 0) {
        ++word;
    }
    // The lowest runnable slot is in the first bucket that holds a runnable thread; the layout
    // decides which of that bucket's runnable threads comes first.
    std::uint32_t slot = static_cast<std::uint32_t>(word * 64 + __builtin_ctzll(bits[word]));
    const std::size_t bucket = HashSymbol()(family_->symbols[slot]) % family_->buckets;
    std::uint32_t best = slot;
    for (std::uint32_t next = slot + 1;
         next < family_->symbols.size() &&
         HashSymbol()(family_->symbols[next]) % family_->buckets == bucket;
         ++next) {
        // If slots 4 and 5 share a bucket, both are runnable and the layout puts 5 at position 4
        // and 4 at position 5, the scan starts with slot 4 and settles on slot 5.
        if (runnable_slot(next) && layout_->position[next] < layout_->position[best]) {
            best = next;
        }
    }
    return family_->symbols[best];
}

// Returns the runnable threads in visiting order in both forms, so its first element is what
// first_runnable_thread returns.
std::vector<const Symbol*> BIPKernelStateNew::runnable_threads() const {
    std::vector<const Symbol*> result;
    if (own_states_ != nullptr || layout_ == nullptr) {
        for (const auto& entry : thread_states()) {
            assert(entry.second != nullptr && "thread_val != 0");
            if (entry.second->status == BIPThreadState::RUNNABLE) {
                result.push_back(entry.first);
            }
        }
        return result;
    }
    std::vector<std::uint32_t> positions;
    const std::uint64_t* bits = runnable_words();
    for (std::size_t word = 0; word < runnable_word_count(); ++word) {
        // Clearing the lowest set bit each round visits only runnable slots: a word of binary
        // 10100 yields slots 2 and 4.
        for (std::uint64_t rest = bits[word]; rest != 0; rest &= rest - 1) {
            const auto slot = static_cast<std::uint32_t>(word * 64 + __builtin_ctzll(rest));
            positions.push_back(layout_->position[slot]);
        }
    }
    // Bits come in slot order, which a copied layout may not follow; sorting the positions
    // restores the layout's visiting order.
    std::sort(positions.begin(), positions.end());
    for (const std::uint32_t position : positions) {
        result.push_back(family_->symbols[layout_->order[position]]);
    }
    return result;
}

// Compares statuses, running interaction, transfer flag and chosen edges. Sleep sets and expansion
// records are left out, so states that differ only in those are equal.
bool BIPKernelStateNew::equals(const BIPKernelStateNew& other) const {
    if (thread_count() != other.thread_count() ||
        running_interaction_ != other.running_interaction_ ||
        data_transfer_done_ != other.data_transfer_done_) {
        return false;
    }
    const chosen_edges_t& mine = chosen_edges();
    const chosen_edges_t& theirs = other.chosen_edges();
    if (mine.size() != theirs.size()) {
        return false;
    }
    // With equal sizes, finding each of their entries here is enough; there is no need to look the
    // other way round.
    for (const auto& entry : theirs) {
        if (chosen_edge(*entry.first) != entry.second) {
            return false;
        }
    }
    // Within one family a slot means the same component whatever the layout, so the bits can be
    // compared directly. Count and hash come first as a cheap way to tell states apart; the words
    // still decide.
    if (own_states_ == nullptr && other.own_states_ == nullptr && layout_ != nullptr &&
        family_ == other.family_) {
        return runnable_count_ == other.runnable_count_ && runnable_hash_ == other.runnable_hash_ &&
               (runnable_ == nullptr ? runnable_word_ == other.runnable_word_
                                     : runnable_ == other.runnable_ || *runnable_ == *other.runnable_);
    }
    // States of different forms or families are compared by component. The thread counts are equal
    // already, so a one-way lookup suffices.
    for (const auto& entry : other.thread_states()) {
        assert(entry.second != nullptr && "(*sit).second != 0");
        const BIPThreadState* state = get_thread_state(*entry.first);
        if (state == nullptr || state->status != entry.second->status) {
            return false;
        }
    }
    return true;
}

// Must agree with equals: both forms xor the same term for each runnable thread, so the form of a
// state does not affect its hash. Sleeping threads count only through the number of threads.
// Pointer values enter the hash, so it can differ from run to run and should not determine any
// order.
std::uint64_t BIPKernelStateNew::hash_code() const {
    std::uint64_t runnable_part = 0;
    if (own_states_ != nullptr || layout_ == nullptr) {
        for (const auto& entry : thread_states()) {
            if (entry.second->status == BIPThreadState::RUNNABLE) {
                runnable_part ^= mix(entry.first->id());
            }
        }
    } else {
        runnable_part = runnable_hash_;
    }
    std::uint64_t edges_part = 0;
    for (const auto& entry : chosen_edges()) {
        // The edge is mixed together with its component before the xor, so two components that
        // swap their edges give a different value.
        edges_part ^= mix(entry.first->id() ^ mix(reinterpret_cast<std::uintptr_t>(entry.second)));
    }
    std::uint64_t hash = mix(thread_count()) ^ runnable_part;
    hash = mix(hash ^ reinterpret_cast<std::uintptr_t>(running_interaction_));
    hash = mix(hash ^ edges_part) ^ (data_transfer_done_ ? 1 : 0);
    return hash;
}

// Leaves out the chosen edges, the transfer flag and the sleep sets, so two states that print
// alike need not be equal.
void BIPKernelStateNew::print_state(std::ostream& out) const {
    out << "BEGIN STATE [";
    if (thread_count() != 0) {
        out << "<BIP THREADS>" << std::endl;
    }
    for (const auto& entry : thread_states()) {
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

const BIPKernelStateNew::sleep_set_t& BIPKernelStateNew::sleep_set() const {
    return sleep_set_ != nullptr ? *sleep_set_ : empty_table<sleep_set_t>();
}

// When the saved expansion sleep set still shares this set, own makes a copy first, so the saved
// one does not gain the new interaction.
void BIPKernelStateNew::insert_sleep_set(const BIPInteraction* interaction) {
    own(sleep_set_).insert(interaction);
}

void BIPKernelStateNew::set_sleep_set(sleep_set_t sleep_set) {
    // An empty set is kept as null, which sleep_set() reads as empty.
    if (sleep_set.empty()) {
        sleep_set_.reset();
    } else {
        sleep_set_ = std::make_shared<sleep_set_t>(std::move(sleep_set));
    }
}

// Drops the saved expansion sleep set as well, so expansion_sleep_set() falls back to the sleep
// set, which is now empty. The expansion steps remain.
void BIPKernelStateNew::clear_sleep_set() {
    sleep_set_.reset();
    expansion_sleep_set_.reset();
    expansion_sleep_set_saved_ = false;
}

const CFAEdge* BIPKernelStateNew::chosen_edge(const Symbol& component) const {
    const chosen_edges_t& edges = chosen_edges();
    auto found = edges.find(&component);
    return found != edges.end() ? found->second : nullptr;
}

void BIPKernelStateNew::set_chosen_edge(const Symbol& component, const CFAEdge* edge) {
    chosen_edges_t& edges = own(chosen_edges_);
    auto found = edges.find(&component);
    if (found != edges.end()) {
        found->second = edge;
    } else {
        edges.insert({&component, edge});
    }
}

void BIPKernelStateNew::clear_chosen_edge(const Symbol& component) {
    // Checking first avoids copying a shared table, or creating one, when there is nothing to
    // erase.
    if (chosen_edges().contains(&component)) {
        own(chosen_edges_).erase(&component);
    }
}

const BIPKernelStateNew::chosen_edges_t& BIPKernelStateNew::chosen_edges() const {
    return chosen_edges_ != nullptr ? *chosen_edges_ : empty_table<chosen_edges_t>();
}

void BIPKernelStateNew::save_expansion_sleep_set() {
    // Shared with the sleep set until one of them changes.
    expansion_sleep_set_ = sleep_set_;
    expansion_sleep_set_saved_ = true;
}

// Saves a set other than the current sleep set, which stays as it is. An empty set still counts as
// saved.
void BIPKernelStateNew::save_expansion_sleep_set(sleep_set_t held) {
    expansion_sleep_set_ = std::make_shared<sleep_set_t>(std::move(held));
    expansion_sleep_set_saved_ = true;
}

namespace {

// Keeps the members that other holds too: a, b, c met with b, c, d leaves b, c. A smaller result
// goes into a new set and the pointer is replaced, so other holders of the old set see no change;
// if nothing drops out, the sharing is kept. Null already means empty.
void intersect(std::shared_ptr<BIPKernelStateNew::sleep_set_t>& set,
               const BIPKernelStateNew::sleep_set_t& other) {
    if (set == nullptr) {
        return;
    }
    std::vector<const BIPInteraction*> kept;
    for (const BIPInteraction* interaction : *set) {
        if (other.contains(interaction)) {
            kept.push_back(interaction);
        }
    }
    if (kept.size() == set->size()) {
        return;
    }
    auto narrowed = std::make_shared<BIPKernelStateNew::sleep_set_t>();
    for (const BIPInteraction* interaction : kept) {
        narrowed->insert(interaction);
    }
    set = std::move(narrowed);
}

} // namespace

void BIPKernelStateNew::narrow_expansion_sleep_set(const sleep_set_t& other) {
    // Without a saved set, the sleep set stands for the expansion sleep set. Saving it first lets
    // the expansion's set shrink while the sleep set keeps its members.
    if (!expansion_sleep_set_saved_) {
        save_expansion_sleep_set();
    }
    intersect(expansion_sleep_set_, other);
}

void BIPKernelStateNew::narrow_sleep_set(const sleep_set_t& other) {
    intersect(sleep_set_, other);
    // When nothing has been saved, expansion_sleep_set() reads the sleep set narrowed just above,
    // so there is no second set to narrow.
    if (expansion_sleep_set_saved_) {
        intersect(expansion_sleep_set_, other);
    }
}

void BIPKernelStateNew::clear_expansion_steps() {
    expansion_steps_.reset();
    // The flag is set although no set exists: the steps are then recorded as none, as opposed to
    // not recorded.
    expansion_steps_saved_ = true;
}

void BIPKernelStateNew::add_expansion_step(const BIPInteraction* interaction) {
    if (expansion_steps_ == nullptr) {
        expansion_steps_ = std::make_unique<sleep_set_t>();
    }
    expansion_steps_->insert(interaction);
    expansion_steps_saved_ = true;
}

// Until a set is saved, this follows every change of the sleep set; afterwards only the narrowing,
// saving and clearing methods alter it.
const BIPKernelStateNew::sleep_set_t& BIPKernelStateNew::expansion_sleep_set() const {
    if (!expansion_sleep_set_saved_) {
        return sleep_set();
    }
    return expansion_sleep_set_ != nullptr ? *expansion_sleep_set_ : empty_table<sleep_set_t>();
}

} // namespace tarnwick
