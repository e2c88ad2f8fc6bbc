// Properties of copies, concatenations, positions and equality, checked on random traces over
// the fixture model against a plain record of what was stored.

#include "tests/core/trace/trace_env.h"

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds random traces with fixed seeds, notes each stored value in plain maps, and checks trace
// operations against those maps. random_trace fills a trace and its Record together. contents
// reads a trace back into one map per step, and expected spreads the frozen values of a record
// over its steps, so both sides compare with plain equality. The tests then copy, split, join,
// walk or alter such a trace and compare again. Values are compared as node pointers, so the same
// value has to be the same node on both sides.
typedef std::map<node_ptr, node_ptr> StepValues; // symbol -> value, assigned ones only

class TraceProperties : public TraceEnv {
protected:
    // The base set-up comes first, since the model is loaded into what it prepares. A fatal
    // failure inside a helper ends only that helper, so the macro is needed to stop here before
    // the pools are built.
    void SetUp() override {
        TraceEnv::SetUp();
        ASSERT_NO_FATAL_FAILURE(load_model(trace_test::fixture_model()));
        for (int v = 0; v < 4; ++v) {
            numbers.push_back(num(v));
        }
        for (int v = 0; v < 8; ++v) {
            words.push_back(uword((uint64_t)v, 3));
        }
        for (const char* name : {"red", "green", "blue"}) {
            colours.push_back(atom(name));
        }
        booleans = {yes(), no()};
    }

public:
    // Candidate values of a symbol, by its name.
    const std::vector<node_ptr>& candidates(const std::string& name) {
        // Returns a reference to a pool of the fixture, so no vector is copied per draw; the pools
        // must not change while the reference is in use.
        if (name == "x" || name == "f" || name == "sd") {
            return numbers;
        }
        if (name == "w") {
            return words;
        }
        if (name == "e") {
            return colours;
        }
        // Any name not listed above gets a boolean. A model symbol of another type needs its own
        // branch here, or random_trace would store ill-typed values for it.
        return booleans;
    }

    // Every value stored at each step, as the trace should read it.
    struct Record {
        // Index 0 is the first step. A frozen variable appears only in the map at index 0, because
        // random_trace assigns it once; expected copies it to the later steps.
        std::vector<StepValues> steps;
        // True where random_trace forced a loopback. The last entry stays false, and so does every
        // entry of a thawed trace.
        std::vector<bool> marks;
    };

    // A random trace of 1 to 6 steps: variables and defines assigned with probability 3/4,
    // frozen with marked loopbacks half of the time.
    Trace_ptr random_trace(std::mt19937& rng, Record* record) {
        Trace_ptr trace =
            keep_trace(Trace_create(st, "random", TRACE_TYPE_CNTEXAMPLE, model_symbols(), false));
        int steps = std::uniform_int_distribution<int>(1, 6)(rng);
        std::bernoulli_distribution assigned(0.75);
        bool frozen = std::bernoulli_distribution(0.5)(rng);
        if (frozen) {
            // Freezing has to come before the marking below, because a freeze drops the marks made
            // while the trace was thawed.
            Trace_freeze(trace);
        }
        // Assigning, rather than resizing, also clears what a reused record still holds.
        record->steps.assign((size_t)steps, StepValues());
        record->marks.assign((size_t)steps, false);
        NodeList_ptr symbols = Trace_get_symbols(trace);
        TraceIter step = Trace_first_iter(trace);
        for (int k = 0; k < steps; ++k) {
            // A created trace already has its first step, so a step is appended only from the
            // second round on: steps = 3 means two appends.
            if (k > 0) {
                step = Trace_append_step(trace);
            }
            for (ListIter_ptr it = NodeList_get_first_iter(symbols); !ListIter_is_end(it);
                 it = ListIter_get_next(it)) {
                node_ptr symbol = NodeList_get_elem_at(symbols, it);
                bool frozen_var = SymbTable_is_symbol_frozen_var(st, symbol);
                bool over_transition = is_transition_symbol(symbol);
                // A frozen variable has one value for the whole trace, so a later put would
                // replace it and the record would no longer match. A transition symbol has no
                // place at the first step, where no transition arrives. The random draw stands
                // last, so excluded symbols use up no random number.
                if ((frozen_var && k > 0) || (over_transition && k == 0) || !assigned(rng)) {
                    continue;
                }
                const std::vector<node_ptr>& values = candidates(text(symbol));
                // The distribution includes both ends, hence size minus one. An empty pool would
                // make that subtraction wrap around, so each pool needs at least one value.
                node_ptr value =
                    values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(rng)];
                Trace_step_put_value(trace, step, symbol, value);
                record->steps[(size_t)k][symbol] = value;
            }
            // The last step is left out because it never reads as a loopback. A trace of one step
            // therefore gets no mark even when it is frozen.
            if (frozen && k + 1 < steps && std::bernoulli_distribution(0.3)(rng)) {
                Trace_step_force_loopback(trace, step);
                record->marks[(size_t)k] = true;
            }
        }
        // Forcing a loopback on a step whose state differs from the last one prints a warning.
        // Emptying the collected errors here keeps such text out of later checks.
        take_errors();
        return trace;
    }

    // Inputs and the defines over a transition belong to the step the transition leads to.
    bool is_transition_symbol(node_ptr symbol) {
        // A define counts unless its category is the plain state one, so those over next values
        // count too: sd gives false, while sid and nd give true.
        return SymbTable_is_symbol_input_var(st, symbol) ||
               (SymbTable_is_symbol_define(st, symbol) &&
                SymbTable_get_symbol_category(st, symbol) != SYMBOL_STATE_DEFINE);
    }

    // What the trace holds at each step, frozen values at every step.
    std::vector<StepValues> contents(Trace_ptr trace) {
        std::vector<StepValues> result;
        for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
             step = TraceIter_get_next(step)) {
            StepValues values;
            // With all bits set the filter selects every section, so variables and defines of each
            // kind are fetched. Unassigned symbols are not fetched and stay out of the map.
            TraceStepIter iter = Trace_step_iter(trace, step, ~0u);
            node_ptr symbol;
            node_ptr value;
            while (Trace_step_iter_fetch(&iter, &symbol, &value)) {
                values[symbol] = value;
            }
            result.push_back(values);
        }
        return result;
    }

    // The record as the trace reads it: the frozen values at every step.
    std::vector<StepValues> expected(const Record& record) {
        std::vector<StepValues> result = record.steps;
        // The loop walks the record and writes to the copy, so the map being iterated never
        // changes. With f = 2 at index 0 of a three-step record, f = 2 appears in all three result
        // maps. The record must have at least one step.
        for (const auto& entry : record.steps[0]) {
            if (SymbTable_is_symbol_frozen_var(st, entry.first)) {
                for (StepValues& step : result) {
                    step[entry.first] = entry.second;
                }
            }
        }
        return result;
    }

    std::vector<node_ptr> numbers, words, colours, booleans;
};

TEST_F(TraceProperties, CopiesKeepTheStepsUpToTheStop) {
    std::mt19937 rng(11);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        Record record;
        Trace_ptr source = random_trace(rng, &record);
        // Checks the source itself first; otherwise a fault in storing or reading would show up as
        // a fault of the copy.
        ASSERT_EQ(expected(record), contents(source));
        // The length counts transitions, so the number of steps is one more.
        int steps = Trace_get_length(source) + 1;

        // A null stop copies the whole trace. The copy of a frozen trace must stay frozen.
        Trace_ptr whole = keep_trace(Trace_copy(source, nullptr, false));
        EXPECT_TRUE(Trace_equals(source, whole));
        EXPECT_EQ(contents(source), contents(whole));
        EXPECT_EQ(Trace_is_frozen(source), Trace_is_frozen(whole));
        EXPECT_FALSE(Trace_is_registered(whole));

        // The stop is counted from 1 and belongs to the copy: k = 3 gives three steps and a length
        // of 2.
        int k = std::uniform_int_distribution<int>(1, steps)(rng);
        Trace_ptr prefix =
            keep_trace(Trace_copy(source, Trace_ith_iter(source, (unsigned)k), true));
        EXPECT_EQ(k - 1, Trace_get_length(prefix));
        std::vector<StepValues> head = contents(source);
        head.resize((size_t)k);
        EXPECT_EQ(head, contents(prefix));
        TraceIter mine = Trace_first_iter(prefix);
        TraceIter theirs = Trace_first_iter(source);
        for (int i = 0; i < k; ++i) {
            // Only frozen traces are compared. A thawed one derives its loopbacks from its last
            // state, and the prefix may end in a different state than the source.
            if (Trace_is_frozen(source)) {
                // A mark on the step that becomes the last of the prefix no longer reads as a
                // loopback. With k = 2 and marks on the first two steps of the source, the prefix
                // shows only the first.
                EXPECT_EQ(Trace_step_is_loopback(source, theirs) && i + 1 < k,
                          Trace_step_is_loopback(prefix, mine))
                    << i;
            }
            mine = TraceIter_get_next(mine);
            theirs = TraceIter_get_next(theirs);
        }
    }
}

TEST_F(TraceProperties, ConcatenatingTheHalvesOfASplitGivesTheTraceBack) {
    std::mt19937 rng(23);
    NodeList_ptr reversed = NodeList_copy(model_symbols());
    NodeList_reverse(reversed);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        Record record;
        Trace_ptr source = random_trace(rng, &record);
        // Equality counts loopbacks, and the tail built below carries no marks, so the source is
        // thawed before it is split.
        Trace_thaw(source);
        int steps = Trace_get_length(source) + 1;
        int k = std::uniform_int_distribution<int>(1, steps)(rng);
        Trace_ptr head = Trace_copy(source, Trace_ith_iter(source, (unsigned)k), false);
        // The tail starts with the step it shares with the head, over the language in either
        // order.
        Trace_ptr tail = Trace_create(st, "tail", TRACE_TYPE_CNTEXAMPLE,
                                      round % 2 == 0 ? model_symbols() : reversed, false);
        std::vector<StepValues> values = contents(source);
        // Step k goes into both halves. With four steps and k = 2 the head holds steps 1 and 2,
        // the tail steps 2 to 4, and the join has four steps again. With k equal to the number of
        // steps the tail is just the shared step.
        for (int i = k; i <= steps; ++i) {
            TraceIter step = i == k ? Trace_first_iter(tail) : Trace_append_step(tail);
            for (const auto& entry : values[(size_t)i - 1]) {
                // At the first step of the tail, values of transition symbols are not stored, as
                // no transition leads there. The head supplies them for the shared step.
                Trace_step_put_value(tail, step, entry.first, entry.second);
            }
        }
        // The concatenation takes the tail over and sets the pointer to null, so the tail must not
        // be used afterwards.
        Trace_ptr joined = keep_trace(Trace_concat(head, &tail));
        EXPECT_EQ(nullptr, tail);
        EXPECT_TRUE(Trace_equals(source, joined));
        // The defines of the transition that enters the tail's second step are dropped.
        if (k < steps) {
            // Index k is step k + 1, the second step of the tail. Its inputs survive and its
            // transition defines are removed from the expected values. The equality check above
            // holds all the same, because it ignores defines.
            for (auto it = values[(size_t)k].begin(); it != values[(size_t)k].end();) {
                it =
                    is_transition_symbol(it->first) && !SymbTable_is_symbol_input_var(st, it->first)
                        ? values[(size_t)k].erase(it)
                        : std::next(it);
            }
        }
        EXPECT_EQ(values, contents(joined));
    }
    NodeList_destroy(reversed);
}

TEST_F(TraceProperties, FrozenValuesMissingInTheFirstTraceComeFromTheSecond) {
    Trace_ptr head = new_trace();
    Trace_ptr tail = Trace_create(st, "tail", TRACE_TYPE_CNTEXAMPLE, model_symbols(), false);
    put(tail, Trace_first_iter(tail), {{"f", num(3)}, {"x", num(1)}});
    // Both traces assign x at the shared step, and only the second one assigns f. The join must
    // keep x = 2 from the first and take f = 3 from the second.
    put(head, Trace_first_iter(head), {{"x", num(2)}});
    Trace_freeze(head);
    Trace_ptr joined = Trace_concat(head, &tail);
    EXPECT_TRUE(Trace_is_thawed(joined));
    // Two traces of one step each share that step, so the join still has a single step and length
    // 0.
    EXPECT_EQ(0, Trace_get_length(joined));
    EXPECT_EQ(num(3), Trace_step_get_value(joined, Trace_first_iter(joined), qname("f")));
    EXPECT_EQ(num(2), Trace_step_get_value(joined, Trace_first_iter(joined), qname("x")));
    // A null second trace leaves nothing to join, and the first one comes back.
    EXPECT_EQ(joined, Trace_concat(joined, nullptr));

    Trace_ptr registered = Trace_create(st, "r", TRACE_TYPE_CNTEXAMPLE, model_symbols(), false);
    register_trace(registered);
    std::string error = error_of([&] { Trace_concat(joined, &registered); });
    EXPECT_NE(std::string::npos, error.find("Cannot concatenate a registered trace")) << error;
    NodeList_ptr fewer = NodeList_create_from_element(qname("x"));
    Trace_ptr other = keep_trace(Trace_create(st, "o", TRACE_TYPE_CNTEXAMPLE, fewer, false));
    NodeList_destroy(fewer);
    error = error_of([&] { Trace_concat(joined, &other); });
    EXPECT_NE(std::string::npos, error.find("Trace languages mismatch detected. [L(t1) != L(t2)]"))
        << error;
}

TEST_F(TraceProperties, TheIthStepIsTheSameFromBothEnds) {
    std::mt19937 rng(5);
    for (int round = 0; round < 20; ++round) {
        Record record;
        Trace_ptr trace = random_trace(rng, &record);
        unsigned int steps = (unsigned int)Trace_get_length(trace) + 1;
        std::vector<TraceIter> forward;
        for (TraceIter step = Trace_first_iter(trace); !TraceIter_is_end(step);
             step = TraceIter_get_next(step)) {
            forward.push_back(step);
        }
        std::vector<TraceIter> backward;
        for (TraceIter step = Trace_last_iter(trace); !TraceIter_is_end(step);
             step = TraceIter_get_prev(step)) {
            // Inserting at the front turns the backward walk into forward order, so the two
            // vectors can be compared directly.
            backward.insert(backward.begin(), step);
        }
        EXPECT_EQ(forward, backward);
        // The range runs past both ends: with three steps, positions 0, 4 and 5 must give null.
        for (unsigned int i = 0; i <= steps + 2; ++i) {
            TraceIter expected = i >= 1 && i <= steps ? forward[i - 1] : nullptr;
            EXPECT_EQ(expected, Trace_ith_iter(trace, i)) << i << " of " << steps;
        }
    }
}

TEST_F(TraceProperties, EqualityIgnoresDefinesOnly) {
    std::mt19937 rng(17);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        Record record;
        Trace_ptr source = random_trace(rng, &record);
        Trace_ptr copy = keep_trace(Trace_copy(source, nullptr, true));
        TraceIter last = Trace_last_iter(copy);
        Trace_step_put_value(copy, last, qname("sd"), num(3));
        // sid is a define over a transition, so it can be stored only when a transition leads to
        // the last step.
        if (Trace_get_length(copy) > 0) {
            Trace_step_put_value(copy, last, qname("sid"), yes());
        }
        EXPECT_TRUE(Trace_equals(source, copy));
        EXPECT_TRUE(Trace_equals(copy, copy));
        EXPECT_FALSE(Trace_equals(copy, nullptr));

        // One variable to alter, and whether to do so at the last step or at the first.
        struct Change {
            const char* symbol;
            bool at_last;
        };
        for (const Change& change : {Change{"x", true}, Change{"f", false}, Change{"i", true}}) {
            Trace_ptr changed = keep_trace(Trace_copy(source, nullptr, true));
            TraceIter step = change.at_last ? Trace_last_iter(changed) : Trace_first_iter(changed);
            // With a single step the last step is also the first, where an input has no place. The
            // put would leave the copy equal to the source.
            if (std::string(change.symbol) == "i" && Trace_get_length(changed) == 0) {
                continue;
            }
            // This is null when the variable was left unassigned. The replacement below differs
            // from the old value in that case too: x goes from 1 to 2, and from 3 or null to 1.
            node_ptr now = Trace_step_get_value(changed, step, qname(change.symbol));
            Trace_step_put_value(changed, step, qname(change.symbol),
                                 std::string(change.symbol) == "i"
                                     ? (now == yes() ? no() : yes())
                                     : (now == num(1) ? num(2) : num(1)));
            EXPECT_FALSE(Trace_equals(source, changed)) << change.symbol;
        }
        // The appended step gets no values, so the extra length alone has to break equality.
        Trace_ptr longer = keep_trace(Trace_copy(source, nullptr, true));
        Trace_append_step(longer);
        EXPECT_FALSE(Trace_equals(source, longer));
        // Loopbacks count.
        if (Trace_is_frozen(source) && Trace_get_length(source) > 0) {
            Trace_ptr marked = keep_trace(Trace_copy(source, nullptr, true));
            TraceIter first = Trace_first_iter(marked);
            bool was = Trace_step_is_loopback(marked, first);
            // If the first step is already marked, forcing it again changes nothing and the traces
            // would stay equal.
            if (!was) {
                Trace_step_force_loopback(marked, first);
                take_errors();
                EXPECT_FALSE(Trace_equals(source, marked));
            }
        }
    }
}

} // namespace
