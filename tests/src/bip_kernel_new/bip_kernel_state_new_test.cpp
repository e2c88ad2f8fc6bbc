#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "src/analysis/pred_abs_state.h"
#include "src/bip_conc_analysis/conc_pred_abs_state_with_kernel.h"
#include "src/bip_kernel_new/bip_kernel_state_new.h"
#include "src/cfa/cfa.h"

namespace tarnwick {
namespace kernel_state_test {
namespace {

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
    state.update_thread_state(sym("kernel_state_A"), new BIPThreadState(1));
    state.update_thread_state(sym("kernel_state_B"), new BIPThreadState(0));
}

TEST(BIPKernelStateNew, PrintsThreadsInMapOrderAndTheRunningInteraction) {
    BIPKernelStateNew empty;
    EXPECT_EQ(printed(empty), "BEGIN STATE [No running interaction.\n] END STATE\n");

    BIPKernelStateNew state;
    fill(state);
    BIPInteraction ab("ab");
    state.set_running_interaction(&ab);
    std::string lines;
    for (const auto& entry : state.thread_states()) {
        std::ostringstream line;
        line << entry.first->name() << " -> " << *entry.second << "\n";
        lines += line.str();
    }
    EXPECT_EQ(printed(state),
              "BEGIN STATE [<BIP THREADS>\n" + lines + "Running interaction is ab\n] END STATE\n");
    EXPECT_NE(lines.find("kernel_state_A -> (status: RUNNABLE)"), std::string::npos);
    EXPECT_NE(lines.find("kernel_state_B -> (status: SLEEP)"), std::string::npos);
}

TEST(BIPKernelStateNew, UpdateReplacesAndCopiesAreIndependent) {
    BIPKernelStateNew state;
    fill(state);
    state.update_thread_state(sym("kernel_state_B"), new BIPThreadState(1));
    EXPECT_EQ(state.thread_states().size(), 2u);
    EXPECT_EQ(state.threads().size(), 2u);
    EXPECT_EQ(state.get_thread_state(sym("kernel_state_B"))->status, 1);
    EXPECT_EQ(state.get_thread_state(sym("kernel_state_none")), nullptr);

    BIPKernelStateNew copy(state);
    copy.update_thread_state(sym("kernel_state_A"), new BIPThreadState(0));
    EXPECT_EQ(state.get_thread_state(sym("kernel_state_A"))->status, 1);
    EXPECT_EQ(copy.threads().size(), 2u);
    EXPECT_TRUE(state.exists_runnable_threads());
    copy.update_thread_state(sym("kernel_state_B"), new BIPThreadState(0));
    EXPECT_FALSE(copy.exists_runnable_threads());
}

TEST(BIPKernelStateNew, EqualityIgnoresSleepSetsOnly) {
    BIPInteraction ab("ab");
    BIPInteraction same_name("ab");
    CFA cfa("kernel_state_cfa");
    CFANode* from = cfa.create_node();
    CFANode* to = cfa.create_node();
    CFAEdge* edge = cfa.add_edge(from, nullptr, nullptr, nullptr, to, false, false);

    struct Case {
        const char* what;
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
        a.set_running_interaction(&ab);
        BIPKernelStateNew b(a);
        c.change(b, same_name, *edge);
        EXPECT_EQ(a.equals(b), c.equal) << c.what;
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
    state.insert_sleep_set(&later);
    EXPECT_EQ(state.expansion_sleep_set().size(), 1u);
    EXPECT_TRUE(state.expansion_sleep_set().contains(&first));
    // A copy has not been expanded.
    BIPKernelStateNew copy(state);
    EXPECT_EQ(copy.expansion_sleep_set().size(), 2u);
    state.clear_sleep_set();
    EXPECT_TRUE(state.expansion_sleep_set().empty());
}

TEST(ConcPredAbsStateWithKernel, CloneCopiesTheKernelStateWhenThereIsOne) {
    ConcPredAbsStateWithKernel bare;
    std::unique_ptr<ConcAbstractState> bare_clone(bare.clone());
    EXPECT_EQ(dynamic_cast<ConcPredAbsStateWithKernel&>(*bare_clone).kernel_state(), nullptr);

    ConcPredAbsStateWithKernel state;
    auto* kernel = new BIPKernelStateNew;
    fill(*kernel);
    state.set_kernel_state(kernel);
    std::unique_ptr<ConcAbstractState> clone(state.clone());
    BIPKernelStateNew* copied = dynamic_cast<ConcPredAbsStateWithKernel&>(*clone).kernel_state();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, kernel);
    EXPECT_TRUE(copied->equals(*kernel));
}

} // namespace
} // namespace kernel_state_test
} // namespace tarnwick
