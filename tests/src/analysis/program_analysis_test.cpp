/*
 * Checks how a program analysis, sequential or concurrent, takes ownership of the parts passed to
 * its constructor, links them back to itself and deletes them in a fixed order. Stub parts derive
 * from the real interfaces and from a logging base, so destroying an analysis leaves a list of
 * names that the tests compare with the expected sequence. The parts hold a reference to that
 * list, which is why a test declares its log before anything that writes to it. Two further tests
 * cover the numbering and deep copying of abstract states and the ordering of the state set used
 * by stop operators.
 */
#include "src/analysis/conc_program_analysis.h"
#include "src/analysis/program_analysis.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "expression_api/expression.h"
#include "src/bip_conc_analysis/conc_abstract_state.h"
#include "src/cfa/cfa.h"
#include "tests/src/analysis/counted_expression.h"

namespace tarnwick {
namespace {

using Log = std::vector<std::string>;
using testing::CountedExpression;

// Each part writes its name to the log when it is deleted.
struct Logged {
    // The parameter hides the member in the initialiser, so the reference binds to the caller's
    // log. That log must outlive the object, because the destructor still appends to it.
    Logged(Log& log, std::string name) : log(log), name(std::move(name)) {}
    ~Logged() { log.push_back(name); }
    Log& log;
    std::string name;
};

// The inherited constructor takes the log and the name, while the interface base is default
// constructed. The same pattern serves the other stubs that need no further arguments.
struct Order : AbstractDomain::AbstractStateOrder, Logged {
    using Logged::Logged;
    bool subseteq(const AbstractState&, const AbstractState&) const override { return false; }
};
struct Join : AbstractDomain::JoinOperator, Logged {
    using Logged::Logged;
    AbstractState* join(const AbstractState&, const AbstractState&) const override {
        return nullptr;
    }
};
struct Meet : AbstractDomain::MeetOperator, Logged {
    using Logged::Logged;
    AbstractState* meet(const AbstractState&, const AbstractState&) const override {
        return nullptr;
    }
};
// The base order matters: bases are destroyed in reverse, so Logged writes "domain" before the
// AbstractDomain destructor deletes the order, join and meet. With the bases swapped, "domain"
// would come after those three names.
struct Domain : AbstractDomain, Logged {
    Domain(Log& log, AbstractStateOrder* order, JoinOperator* join, MeetOperator* meet)
        : AbstractDomain(order, join, meet), Logged(log, "domain") {}
    // The state has neither node nor data, but creating it still uses up an id. The caller owns
    // it.
    AbstractState* top() const override { return new AbstractState(nullptr, nullptr); }
    AbstractState* bottom() const override { return new AbstractState(nullptr, nullptr); }
};
struct Prec : Precision, Logged {
    using Logged::Logged;
};
struct Transfer : TransferRelation, Logged {
    using Logged::Logged;
    // Builds a new state instead of cloning the old one, because a clone would keep the old id.
    // The data state is cloned since each state deletes its own; sharing the pointer would delete
    // it twice. A state without data gives a successor without data.
    AbstractState* transfer(const AbstractState& state, const CFAEdge& edge) const override {
        return new AbstractState(
            &edge.to(), state.data_state() != nullptr ? state.data_state()->clone() : nullptr);
    }
};
struct Stop : StopOperator, Logged {
    using Logged::Logged;
    bool should_stop(const AbstractState&, const abstract_states_t&) const override {
        return false;
    }
};
struct Error : ErrorCondition, Logged {
    using Logged::Logged;
    // The null check is needed for states such as those from top() and bottom(), which have no
    // node.
    bool is_error(const AbstractState& state) const override {
        return state.node() != nullptr && state.node()->target();
    }
};
struct Analysis : ProgramAnalysis {
    using ProgramAnalysis::ProgramAnalysis;
    const ProgramAnalysisStat* stat() const override { return nullptr; }
};

TEST(ProgramAnalysis, OwnsItsPartsAndDeletesThemInOrder) {
    Log log;
    auto* domain =
        new Domain(log, new Order(log, "order"), new Join(log, "join"), new Meet(log, "meet"));
    auto* precision = new Prec(log, "precision");
    auto* transfer = new Transfer(log, "transfer");
    auto* stop = new Stop(log, "stop");
    auto* error = new Error(log, "error");
    // From here the analysis owns the five parts, and deleting them through the raw pointers as
    // well would be a double delete.
    auto analysis = std::make_unique<Analysis>(domain, precision, transfer, stop, error);
    EXPECT_EQ(domain->analysis(), analysis.get());
    EXPECT_EQ(precision->analysis(), analysis.get());
    EXPECT_EQ(transfer->analysis(), analysis.get());
    EXPECT_EQ(stop->analysis(), analysis.get());
    EXPECT_EQ(error->analysis(), analysis.get());
    // Deletes the parts in the order of the constructor arguments, so the raw pointers above
    // dangle afterwards and only the log may be inspected.
    analysis.reset();
    // The domain's own parts go inside its base destructor, after its subclass.
    EXPECT_EQ(log,
              (Log{"domain", "order", "join", "meet", "precision", "transfer", "stop", "error"}));
}

TEST(ProgramAnalysis, PartServingAnotherAnalysisKeepsItsLink) {
    Log log;
    auto* shared = new Transfer(log, "transfer");
    Analysis first(nullptr, nullptr, nullptr, nullptr, nullptr);
    // Only sets the back link and passes no ownership: first was built without parts, so second
    // alone deletes the transfer and the domain.
    shared->set_analysis(&first);
    auto* domain = new Domain(log, nullptr, nullptr, nullptr);
    domain->set_analysis(&first);
    // Both parts arrive already linked to first. The transfer keeps that link, while the domain is
    // relinked to second.
    Analysis second(domain, nullptr, shared, nullptr, nullptr);
    EXPECT_EQ(shared->analysis(), &first);
    // The domain always follows the analysis that takes it.
    EXPECT_EQ(domain->analysis(), &second);
}

TEST(AbstractState, IdsCloneAndDataState) {
    CFA cfa("c");
    CFANode* node = cfa.create_node();
    int live = 0;
    // The counter is static and shared with other tests, so ids are checked relative to its
    // current value. It holds the last id given out: the next state gets before + 1.
    const std::int64_t before = AbstractState::fresh_id;
    AbstractState state(node, new AbstractDataState(new CountedExpression(live)));
    EXPECT_EQ(state.id(), before + 1);
    EXPECT_EQ(AbstractState::fresh_id, before + 1);
    {
        // The clone keeps the id and node but gets its own data state and expression, so two
        // counted expressions are live until this scope ends and one remains.
        std::unique_ptr<AbstractState> copy(state.clone());
        EXPECT_EQ(copy->id(), state.id());
        EXPECT_EQ(copy->node(), node);
        ASSERT_NE(copy->data_state(), nullptr);
        EXPECT_NE(copy->data_state(), state.data_state());
        EXPECT_NE(copy->data_state()->expression(), state.data_state()->expression());
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 1);

    AbstractState bare(node, nullptr);
    // The id is before + 2, not before + 3, which shows that the clone above did not advance the
    // counter.
    EXPECT_EQ(bare.id(), before + 2);
    std::unique_ptr<AbstractState> bare_copy(bare.clone());
    EXPECT_EQ(bare_copy->data_state(), nullptr);
    EXPECT_EQ(AbstractState::fresh_id, before + 2);

    // States made by a domain or a transfer take the next ids.
    Log log;
    Domain domain(log, nullptr, nullptr, nullptr);
    std::unique_ptr<AbstractState> top(domain.top());
    EXPECT_EQ(top->id(), before + 3);
    Transfer transfer(log, "transfer");
    CFANode* next = cfa.create_node();
    CFAEdge* edge =
        cfa.add_edge(node, std::unique_ptr<ASTIdExpression>(), {}, {}, next, true, false);
    std::unique_ptr<AbstractState> successor(transfer.transfer(state, *edge));
    EXPECT_EQ(successor->id(), before + 4);
    EXPECT_EQ(successor->node(), next);
}

TEST(StopOperator, SetOrderIsStrict) {
    CFA cfa("c");
    CFANode* node = cfa.create_node();
    AbstractState a(node, nullptr);
    AbstractState b(node, nullptr);
    std::unique_ptr<AbstractState> a_copy(a.clone());
    // Four pointers go in and three stay: the second &a is a duplicate, but a_copy stays although
    // it has the same id as a. An order that compared ids alone would merge them and leave two.
    // The set does not own the states, which are locals here.
    StopOperator::abstract_states_t states{&a, &b, a_copy.get(), &a};
    EXPECT_EQ(states.size(), 3u);
    EXPECT_EQ(states.count(&b), 1u);
}

struct ConcOrder : ConcAbstractDomain::AbstractStateOrder, Logged {
    using Logged::Logged;
    bool subseteq(const ConcAbstractState&, const ConcAbstractState&) const override {
        return false;
    }
};
struct ConcJoin : ConcAbstractDomain::JoinOperator, Logged {
    using Logged::Logged;
    ConcAbstractState* join(const ConcAbstractState&, const ConcAbstractState&) const override {
        return nullptr;
    }
};
// As in the sequential domain, Logged comes second so that "domain" is logged before the base
// destructor deletes the parts. There is no meet operator here.
struct ConcDomain : ConcAbstractDomain, Logged {
    ConcDomain(Log& log, AbstractStateOrder* order, JoinOperator* join)
        : ConcAbstractDomain(order, join), Logged(log, "domain") {}
    ConcAbstractState* top() const override { return new ConcAbstractState(); }
    ConcAbstractState* bottom() const override { return new ConcAbstractState(); }
};
struct ConcPrec : ConcPrecision, Logged {
    using Logged::Logged;
};
// All three overloads return a clone owned by the caller and leave the edge list untouched.
struct ConcTransfer : ConcTransferRelation, Logged {
    using Logged::Logged;
    ConcAbstractState* transfer(const ConcAbstractState& state, const CFAEdge&,
                                bool) const override {
        return state.clone();
    }
    ConcAbstractState* transfer(const ConcAbstractState& state, edge_list_t&) const override {
        return state.clone();
    }
    ConcAbstractState* transfer(const ConcAbstractState& state, const CFAEdge&,
                                edge_list_t&) const override {
        return state.clone();
    }
};
struct ConcStop : ConcStopOperator, Logged {
    using Logged::Logged;
    bool should_stop(const ConcAbstractState&, const abstract_states_t&) const override {
        return false;
    }
    bool should_stop(const ConcAbstractState&, const ConcAbstractState&) const override {
        return false;
    }
};
struct ConcError : ConcErrorCondition, Logged {
    using Logged::Logged;
    bool is_error(const ConcAbstractState&) const override { return false; }
};
struct ConcAnalysis : ConcProgramAnalysis {
    using ConcProgramAnalysis::ConcProgramAnalysis;
    const ConcProgramAnalysisStat* stat() const override { return nullptr; }
};

TEST(ConcProgramAnalysis, OwnsLinksAndDeletesItsPartsInOrder) {
    Log log;
    auto* domain = new ConcDomain(log, new ConcOrder(log, "order"), new ConcJoin(log, "join"));
    auto* precision = new ConcPrec(log, "precision");
    auto* transfer = new ConcTransfer(log, "transfer");
    auto* stop = new ConcStop(log, "stop");
    auto* error = new ConcError(log, "error");
    ConcAnalysis other(nullptr, nullptr, nullptr, nullptr, nullptr);
    // Linking stop to another analysis beforehand makes it the one part whose link must survive
    // the constructor below.
    stop->set_analysis(&other);
    auto analysis = std::make_unique<ConcAnalysis>(domain, precision, transfer, stop, error);
    EXPECT_EQ(domain->analysis(), analysis.get());
    EXPECT_EQ(precision->analysis(), analysis.get());
    EXPECT_EQ(transfer->analysis(), analysis.get());
    EXPECT_EQ(stop->analysis(), &other);
    EXPECT_EQ(error->analysis(), analysis.get());
    // Stop is deleted here too, although its link points to other: ownership follows the
    // constructor argument, not the link. Without a meet the log has seven names instead of eight.
    analysis.reset();
    EXPECT_EQ(log, (Log{"domain", "order", "join", "precision", "transfer", "stop", "error"}));
}

} // namespace
} // namespace tarnwick
