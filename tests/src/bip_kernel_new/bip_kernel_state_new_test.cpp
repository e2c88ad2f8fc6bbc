/*
 * Exercises the kernel state's thread table, equality, hash, printed form and sleep sets, the
 * cloning of the state that holds it, and the order of interaction sets. Small tests build a state
 * by hand and pin one rule each. The randomised test drives families of copies in lockstep with a
 * slow list model, ReferenceThreads, and agrees() compares what the two show. Visiting order is
 * part of what is checked, so model and state must receive the same insertions in the same order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "src/analysis/pred_abs_state.h"
#include "src/bip_conc_analysis/conc_pred_abs_state_with_kernel.h"
#include "src/bip_kernel_new/bip_kernel_state_new.h"
#include "src/bip_type_system/name_table.h"
#include "src/cfa/cfa.h"

namespace tarnwick {
namespace kernel_state_test {
namespace {

// Asking twice for one name has to give the same object: the tests look threads up through a fresh
// call, and ReferenceThreads compares components by address.
const Symbol& sym(const std::string& name) {
    return *Symbol::symbol(name);
}

std::string printed(const BIPKernelStateNew& state) {
    std::ostringstream out;
    state.print_state(out);
    return out.str();
}

// Components A runnable and B asleep.
void fill(BIPKernelStateNew& state) {
    // Each call hands over a newly allocated thread state that the tests never delete or share
    // between two components.
    state.update_thread_state(sym("kernel_state_A"), new BIPThreadState(1));
    state.update_thread_state(sym("kernel_state_B"), new BIPThreadState(0));
}

TEST(BIPKernelStateNew, PrintsThreadsInMapOrderAndTheRunningInteraction) {
    BIPKernelStateNew empty;
    // Without threads the "<BIP THREADS>" heading disappears as well, not just the lines under it.
    EXPECT_EQ(printed(empty), "BEGIN STATE [No running interaction.\n] END STATE\n");

    BIPKernelStateNew state;
    fill(state);
    BIPInteraction ab("ab");
    state.set_running_interaction(&ab);
    std::string lines;
    // The expected lines come from the state's own iteration, because the table order depends on
    // symbols rather than on the order of insertion in fill(). The test therefore pins that
    // printing follows the map, not which thread comes first.
    for (const auto& entry : state.thread_states()) {
        std::ostringstream line;
        line << entry.first->name() << " -> " << *entry.second << "\n";
        lines += line.str();
    }
    EXPECT_EQ(printed(state),
              "BEGIN STATE [<BIP THREADS>\n" + lines + "Running interaction is ab\n] END STATE\n");
    // Searching instead of comparing whole text keeps these two checks valid whichever of A and B
    // is visited first.
    EXPECT_NE(lines.find("kernel_state_A -> (status: RUNNABLE)"), std::string::npos);
    EXPECT_NE(lines.find("kernel_state_B -> (status: SLEEP)"), std::string::npos);
}

TEST(BIPKernelStateNew, UpdateReplacesAndCopiesAreIndependent) {
    BIPKernelStateNew state;
    fill(state);
    // B is already present, so this must overwrite its status from 0 to 1 and leave both the map
    // and the thread list at two entries.
    state.update_thread_state(sym("kernel_state_B"), new BIPThreadState(1));
    EXPECT_EQ(state.thread_states().size(), 2u);
    EXPECT_EQ(state.threads().size(), 2u);
    EXPECT_EQ(state.get_thread_state(sym("kernel_state_B"))->status, 1);
    // A component that was never added gives null, which callers can use as a presence test.
    EXPECT_EQ(state.get_thread_state(sym("kernel_state_none")), nullptr);

    BIPKernelStateNew copy(state);
    copy.update_thread_state(sym("kernel_state_A"), new BIPThreadState(0));
    EXPECT_EQ(state.get_thread_state(sym("kernel_state_A"))->status, 1);
    EXPECT_EQ(copy.threads().size(), 2u);
    // The copy has A asleep but B runnable at this point; only after B sleeps too does the copy
    // report no runnable thread.
    EXPECT_TRUE(state.exists_runnable_threads());
    copy.update_thread_state(sym("kernel_state_B"), new BIPThreadState(0));
    EXPECT_FALSE(copy.exists_runnable_threads());
}

TEST(BIPKernelStateNew, EqualityIgnoresSleepSetsOnly) {
    BIPInteraction ab("ab");
    // A separate object that prints like ab, so the case using it shows that equality looks beyond
    // an interaction's name.
    BIPInteraction same_name("ab");
    CFA cfa("kernel_state_cfa");
    CFANode* from = cfa.create_node();
    CFANode* to = cfa.create_node();
    CFAEdge* edge = cfa.add_edge(from, nullptr, nullptr, nullptr, to, false, false);

    struct Case {
        const char* what;
        // The lambdas capture nothing, which lets them convert to plain function pointers;
        // whatever a change needs must come in through the parameters.
        void (*change)(BIPKernelStateNew&, const BIPInteraction&, const CFAEdge&);
        bool equal;
    };
    const Case cases[] = {
        {"sleep set",
         [](BIPKernelStateNew& s, const BIPInteraction& i, const CFAEdge&) {
             s.insert_sleep_set(&i);
         },
         true},
        {"status",
         [](BIPKernelStateNew& s, const BIPInteraction&, const CFAEdge&) {
             s.update_thread_state(sym("kernel_state_A"), new BIPThreadState(0));
         },
         false},
        {"another thread",
         [](BIPKernelStateNew& s, const BIPInteraction&, const CFAEdge&) {
             s.update_thread_state(sym("kernel_state_C"), new BIPThreadState(1));
         },
         false},
        {"data transfer",
         [](BIPKernelStateNew& s, const BIPInteraction&, const CFAEdge&) {
             s.set_data_transfer_done(true);
         },
         false},
        {"running interaction of the same name",
         [](BIPKernelStateNew& s, const BIPInteraction& i, const CFAEdge&) {
             s.set_running_interaction(&i);
         },
         false},
        {"chosen edge",
         [](BIPKernelStateNew& s, const BIPInteraction&, const CFAEdge& e) {
             s.set_chosen_edge(sym("kernel_state_A"), &e);
         },
         false},
    };
    for (const Case& c : cases) {
        BIPKernelStateNew a;
        fill(a);
        // The baseline already runs ab, so the same-name case swaps one interaction for another
        // instead of setting the first one.
        a.set_running_interaction(&ab);
        BIPKernelStateNew b(a);
        c.change(b, same_name, *edge);
        EXPECT_EQ(a.equals(b), c.equal) << c.what;
        // Both directions matter: in the "another thread" case a's two threads all occur in b, so
        // a comparison that walked only a's threads would wrongly succeed one way.
        EXPECT_EQ(b.equals(a), c.equal) << c.what;
    }
}

TEST(BIPKernelStateNew, ExpansionSleepSetIsTheSleepSetUntilSaved) {
    BIPInteraction first("first");
    BIPInteraction later("later");
    BIPKernelStateNew state;
    state.insert_sleep_set(&first);
    EXPECT_EQ(state.expansion_sleep_set().size(), 1u);
    state.save_expansion_sleep_set();
    // The saved set is a snapshot: the sleep set now holds first and later, while the expansion
    // set stays at first alone.
    state.insert_sleep_set(&later);
    EXPECT_EQ(state.expansion_sleep_set().size(), 1u);
    EXPECT_TRUE(state.expansion_sleep_set().contains(&first));
    // A copy has not been expanded.
    BIPKernelStateNew copy(state);
    // The copy takes over the sleep set with both members but not the snapshot, so its expansion
    // set falls back to the current two.
    EXPECT_EQ(copy.expansion_sleep_set().size(), 2u);
    state.clear_sleep_set();
    // Clearing has to drop the snapshot too, or first would still be found here.
    EXPECT_TRUE(state.expansion_sleep_set().empty());
}

TEST(ConcPredAbsStateWithKernel, CloneCopiesTheKernelStateWhenThereIsOne) {
    ConcPredAbsStateWithKernel bare;
    std::unique_ptr<ConcAbstractState> bare_clone(bare.clone());
    // Casting to a reference throws if clone() produced another type, so the cast itself checks
    // the clone's dynamic type.
    EXPECT_EQ(dynamic_cast<ConcPredAbsStateWithKernel&>(*bare_clone).kernel_state(), nullptr);

    ConcPredAbsStateWithKernel state;
    auto* kernel = new BIPKernelStateNew;
    fill(*kernel);
    state.set_kernel_state(kernel);
    std::unique_ptr<ConcAbstractState> clone(state.clone());
    BIPKernelStateNew* copied = dynamic_cast<ConcPredAbsStateWithKernel&>(*clone).kernel_state();
    ASSERT_NE(copied, nullptr);
    // A different address with equal contents shows a deep copy; sharing the pointer would let a
    // change in one state reach the other.
    EXPECT_NE(copied, kernel);
    EXPECT_TRUE(copied->equals(*kernel));
}

// The thread table as a plain list with the hash table's rules written out: 193 buckets, grown
// to the first prime not below the size before an insertion would overfill them; visited bucket
// by bucket, the latest insertion first; a copy inserts its source's entries in visiting order.
class ReferenceThreads {
public:
    // The sequence number records when a component was first inserted and breaks ties inside a
    // bucket.
    struct Entry {
        const Symbol* component;
        std::int32_t status;
        std::uint64_t sequence;
    };

    void update(const Symbol& component, std::int32_t status) {
        for (Entry& entry : entries_) {
            if (entry.component == &component) {
                // The sequence is left alone, so changing a status never moves a thread in the
                // visiting order.
                entry.status = status;
                return;
            }
        }
        // Growth is decided before the insertion: with 193 buckets the 193rd entry still fits, and
        // the 194th asks for a larger count first.
        if (entries_.size() + 1 > buckets_) {
            buckets_ = next_bucket_count(entries_.size() + 1);
        }
        entries_.push_back(Entry{&component, status, next_sequence_++});
    }
    std::vector<Entry> visiting_order() const {
        std::vector<Entry> order = entries_;
        // Sequences are distinct, so the order is total and the unstable sort gives one result.
        // With 193 buckets, ids 5 and 198 both land in bucket 5 and the later insertion comes
        // first; once the table has more than 198 buckets they separate.
        std::sort(order.begin(), order.end(), [this](const Entry& a, const Entry& b) {
            const std::uint64_t bucket_a = a.component->id() % buckets_;
            const std::uint64_t bucket_b = b.component->id() % buckets_;
            return bucket_a != bucket_b ? bucket_a < bucket_b : a.sequence > b.sequence;
        });
        return order;
    }
    // Copying the members would be wrong, since refilling reverses a shared bucket: if X is
    // visited before Y, X gets the lower sequence in the result and is visited after Y there. The
    // result also starts from the initial bucket count and grows by itself.
    ReferenceThreads copy() const {
        ReferenceThreads result;
        for (const Entry& entry : visiting_order()) {
            result.update(*entry.component, entry.status);
        }
        return result;
    }
    bool same_statuses(const ReferenceThreads& other) const {
        // Components are unique within a list, so with equal sizes a one-way search is enough.
        // Order is ignored on purpose.
        if (entries_.size() != other.entries_.size()) {
            return false;
        }
        for (const Entry& entry : entries_) {
            const auto found =
                std::find_if(other.entries_.begin(), other.entries_.end(),
                             [&entry](const Entry& e) { return e.component == entry.component; });
            if (found == other.entries_.end() || found->status != entry.status) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<Entry> entries_;
    std::size_t buckets_ = next_bucket_count(100);
    std::uint64_t next_sequence_ = 0;
};

// Whether the state shows the reference's threads, in its order, and finds the same runnable
// ones.
::testing::AssertionResult agrees(const BIPKernelStateNew& state,
                                  const ReferenceThreads& reference) {
    const std::vector<ReferenceThreads::Entry> order = reference.visiting_order();
    std::vector<const Symbol*> expected_threads;
    std::vector<const Symbol*> expected_runnable;
    for (const auto& entry : order) {
        expected_threads.push_back(entry.component);
        if (entry.status == BIPThreadState::RUNNABLE) {
            expected_runnable.push_back(entry.component);
        }
    }
    std::vector<const Symbol*> threads(state.threads().begin(), state.threads().end());
    if (threads != expected_threads) {
        return ::testing::AssertionFailure() << "thread order differs";
    }
    std::size_t i = 0;
    for (const auto& entry : state.thread_states()) {
        if (entry.first != order[i].component || entry.second->status != order[i].status ||
            state.get_thread_state(*entry.first)->status != order[i].status) {
            return ::testing::AssertionFailure() << "thread state " << i << " differs";
        }
        ++i;
    }
    // The loop alone would accept a table that stops early; this catches missing entries.
    if (i != order.size() || state.thread_states().size() != order.size()) {
        return ::testing::AssertionFailure() << "thread count differs";
    }
    // The list, the first thread and the yes-or-no answer must agree with one another and with the
    // table order; with nothing runnable the first thread is null.
    if (state.runnable_threads() != expected_runnable ||
        state.first_runnable_thread() !=
            (expected_runnable.empty() ? nullptr : expected_runnable.front()) ||
        state.exists_runnable_threads() != !expected_runnable.empty()) {
        return ::testing::AssertionFailure() << "runnable threads differ";
    }
    return ::testing::AssertionSuccess();
}

// Random families of copies, changed one status at a time, now and then by a thread that was
// not there or through a thread state handed out for writing, against the reference. Enough
// components that buckets hold several and the table grows past its first buckets, and sizes on
// both sides of one word of bits.
TEST(BIPKernelStateNew, CopiesKeepTheTableOrderOfRefilledCopies) {
    // Merely having the variable set, whatever its value, selects the long run. Six seeds still
    // cover each of the four sizes, since the size is chosen by seed modulo 4.
    const int seeds = std::getenv("TARNWICK_FULL_TESTS") != nullptr ? 40 : 6;
    std::vector<const Symbol*> components;
    // The largest initial size is 230, so at least 30 components start out absent and can be added
    // later.
    for (int c = 0; c < 260; ++c) {
        components.push_back(&sym("kernel_layout_" + std::to_string(c)));
    }
    for (int seed = 0; seed < seeds; ++seed) {
        std::mt19937 random(static_cast<unsigned>(seed));
        // One word of runnable bits in place up to 64 components, shared words beyond.
        const std::size_t sizes[] = {12, 230, 64, 65};
        const std::size_t size = sizes[seed % 4];
        std::vector<std::unique_ptr<BIPKernelStateNew>> states;
        std::vector<ReferenceThreads> references;
        states.push_back(std::make_unique<BIPKernelStateNew>());
        references.emplace_back();
        std::vector<std::size_t> order(size);
        for (std::size_t c = 0; c < size; ++c) {
            order[c] = c;
        }
        std::shuffle(order.begin(), order.end(), random);
        for (const std::size_t c : order) {
            const std::int32_t status = static_cast<std::int32_t>(random() % 2);
            states[0]->update_thread_state(*components[c], new BIPThreadState(status));
            // references[i] mirrors states[i] throughout, so each change to one side is repeated
            // on the other before the next step.
            references[0].update(*components[c], status);
        }
        for (int step = 0; step < 120; ++step) {
            const std::size_t from = random() % states.size();
            const unsigned what = random() % 10;
            // Once there are 40 states, draws below 4 no longer copy and fall through to a status
            // update.
            if (what < 4 && states.size() < 40) {
                states.push_back(std::make_unique<BIPKernelStateNew>(*states[from]));
                references.push_back(references[from].copy());
                continue;
            }
            BIPKernelStateNew& state = *states[from];
            const Symbol& component =
                *components[random() % (what == 9 ? components.size() : size)];
            const std::int32_t status = static_cast<std::int32_t>(random() % 2);
            if (what == 8 && state.get_thread_state(component) != nullptr) {
                // This write bypasses update_thread_state, yet the runnable queries, equality and
                // hash must reflect it, and related copies must not.
                state.get_thread_state(component)->status = status;
            } else {
                state.update_thread_state(component, new BIPThreadState(status));
            }
            references[from].update(component, status);
        }
        // Comparing after the last step, over the whole family, exposes a change that leaked from
        // one state into a copy it was not made on.
        for (std::size_t i = 0; i < states.size(); ++i) {
            ASSERT_TRUE(agrees(*states[i], references[i])) << "seed " << seed << " state " << i;
            for (std::size_t j = 0; j < states.size(); ++j) {
                const bool equal = references[i].same_statuses(references[j]);
                ASSERT_EQ(states[i]->equals(*states[j]), equal) << "seed " << seed;
                if (equal) {
                    // Equal states can hold their threads in different orders, as a copy may
                    // reverse a bucket, so the hash must not depend on order. Unequal states may
                    // collide and are not checked.
                    ASSERT_EQ(states[i]->hash_code(), states[j]->hash_code()) << "seed " << seed;
                }
            }
        }
    }
}

TEST(InteractionSet, KeepsIdOrderWhateverTheInsertionOrder) {
    std::vector<std::unique_ptr<BIPInteraction>> interactions;
    for (int i = 0; i < 6; ++i) {
        interactions.push_back(std::make_unique<BIPInteraction>("set_" + std::to_string(i)));
    }
    InteractionSet set;
    // Index 3 appears twice, so six insertions leave five members; index 2 is left out for the
    // failed erase below.
    for (const int i : {3, 5, 0, 3, 4, 1}) {
        set.insert(interactions[i].get());
    }
    EXPECT_EQ(set.size(), 5u);
    // The result counts removed members: 1 for a member, 0 for an interaction that was never
    // inserted.
    EXPECT_EQ(set.erase(interactions[4].get()), 1u);
    EXPECT_EQ(set.erase(interactions[2].get()), 0u);
    std::vector<const BIPInteraction*> members(set.begin(), set.end());
    // After 4 is erased the rest come out in the order the interactions were created, 0, 1, 3, 5,
    // not as inserted, 3, 5, 0, 1.
    EXPECT_EQ(members,
              (std::vector<const BIPInteraction*>{interactions[0].get(), interactions[1].get(),
                                                  interactions[3].get(), interactions[5].get()}));
    EXPECT_TRUE(set.contains(interactions[5].get()));
    EXPECT_FALSE(set.contains(interactions[4].get()));
    // Asking for null is an ordinary miss.
    EXPECT_FALSE(set.contains(nullptr));
}

} // namespace
} // namespace kernel_state_test
} // namespace tarnwick
