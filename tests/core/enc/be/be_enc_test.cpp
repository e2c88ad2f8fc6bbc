// The BE encoding against a model of its layout kept here: positions, names, kinds, times, mask
// iteration and physical indices (freed ones reused oldest first) after random commits, removals
// and time extensions; shifted expressions evaluated against the untimed ones; the memo.

#include "tests/core/enc/enc_env.h"

#include "core/be/be.h"
#include "core/enc/be/BeEnc.h"
#include "core/enc/be/BeEnc_private.h"
#include "core/rbc/rbc.h"
#include "tests/core/rbc/circuit_eval.h"

#include <deque>
#include <map>
#include <random>
#include <vector>

namespace {

// Checks a BE encoding by applying the same operations to it and to LayoutModel, a plain
// reimplementation of its numbering, and comparing the two. Positions are logical: an untimed
// block, then one block per time; each maps to a physical index, which is the number of the
// variable in the circuits. A layer is committed to the encodings first and to the model
// afterwards, because the model reads the layer of bits from the symbol table. Further tests
// evaluate shifted expressions under random assignments and compare them with the untimed
// expression under the matching assignment. The rest cover the memo of shifts and the arguments
// the encoding refuses.
enum Kind { STATE, FROZEN, INPUT };

// The physical indices of one variable: untimed, next state, and one per time (frozen: none).
struct VarPhys {
    Kind kind;
    // -1 means that no index was allotted. Real indices start at 1, because take() increments
    // before it returns.
    int untimed = -1;
    int next = -1;
    // Entry t is the index at time t. The vector stays empty for frozen variables, and for the
    // others as long as no time exists.
    std::vector<int> timed;
};

// What the layout must be: the variables of each segment in position order, the maximum time and
// the physical indices with the free list.
struct LayoutModel {
    // The place in a vector is the offset of the variable within its segment, so the order of
    // insertion is part of the layout.
    std::vector<node_ptr> curr, frozen, input;
    std::map<node_ptr, VarPhys> phys;
    // -1 means that there is no timed block yet; total() then equals U().
    int max_time = -1;
    // The highest index ever handed out. Releasing an index does not lower it.
    int highest = 0;
    std::deque<int> free;

    // With 3 and then 5 released and a highest index of 7, successive calls return 3, 5 and 8.
    int take() {
        if (!free.empty()) {
            int phy = free.front();
            free.pop_front();
            return phy;
        }
        return ++highest;
    }
    void release(int phy) { free.push_back(phy); }
    int S() const { return (int)curr.size(); }
    int F() const { return (int)frozen.size(); }
    int I() const { return (int)input.size(); }
    // The size of one timed block. Next-state variables have no place of their own there, since
    // they are the current ones one time later.
    int B() const { return S() + F() + I(); }
    // The size of the untimed block: current, frozen, input and then next-state variables.
    int U() const { return B() + S(); }
    // With one variable of each kind and a maximum time of 1, this is 4 + 2 * 3 = 10 positions.
    int total() const { return U() + (max_time + 1) * B(); }

    // One layer's Boolean variables: inputs, then states, then frozen ones.
    void commit(const std::vector<std::pair<node_ptr, Kind>>& vars) {
        // This order governs only which physical index each variable draws. Positions follow
        // another order, with states first, then frozen variables, then inputs.
        for (Kind kind : {INPUT, STATE, FROZEN}) {
            for (const auto& entry : vars) {
                if (entry.second != kind) {
                    continue;
                }
                VarPhys p;
                p.kind = kind;
                // The order of the draws matters: untimed, next, then the times upwards. A first
                // state variable committed at maximum time 1 gets 1, 2, and then 3 and 4 for times
                // 0 and 1.
                p.untimed = take();
                if (kind == STATE) {
                    p.next = take();
                }
                if (kind != FROZEN) {
                    // A variable that arrives late still needs an index for every time already
                    // reached.
                    for (int t = 0; t <= max_time; ++t) {
                        p.timed.push_back(take());
                    }
                }
                phys[entry.first] = p;
                (kind == STATE ? curr : kind == FROZEN ? frozen : input).push_back(entry.first);
            }
        }
    }
    void extend(int time) {
        // Goes time by time and, within a time, takes states before inputs, unlike commit().
        // Frozen variables draw nothing, as their untimed index serves at every time. A time
        // already covered changes nothing.
        for (int t = max_time + 1; t <= time; ++t) {
            for (node_ptr v : curr) {
                phys[v].timed.push_back(take());
            }
            for (node_ptr v : input) {
                phys[v].timed.push_back(take());
            }
        }
        max_time = std::max(max_time, time);
    }
    // In declaration order, as the encoding walks them.
    void remove(const std::vector<std::pair<node_ptr, Kind>>& vars) {
        for (const auto& entry : vars) {
            VarPhys& p = phys[entry.first];
            // The releases enter the queue in the order untimed, next, times upwards, and later
            // draws come out in that same order.
            release(p.untimed);
            if (p.kind == STATE) {
                release(p.next);
            }
            for (int phy : p.timed) {
                release(phy);
            }
            std::vector<node_ptr>& segment = p.kind == STATE    ? curr
                                             : p.kind == FROZEN ? frozen
                                                                : input;
            // Closes the gap: variables behind the removed one move down a position but keep their
            // physical indices.
            segment.erase(std::find(segment.begin(), segment.end(), entry.first));
            // Has to come last, because p refers to the entry being erased.
            phys.erase(entry.first);
        }
    }
    // The physical index expected at a logical position.
    int at(int log) const {
        // The untimed block is split by running bounds. With one variable of each kind, positions
        // 0, 1 and 2 are the state, frozen and input variables and position 3 is the next state.
        if (log < U()) {
            if (log < S()) {
                return phys.at(curr[(size_t)log]).untimed;
            }
            if (log < S() + F()) {
                return phys.at(frozen[(size_t)(log - S())]).untimed;
            }
            if (log < B()) {
                return phys.at(input[(size_t)(log - S() - F())]).untimed;
            }
            return phys.at(curr[(size_t)(log - B())]).next;
        }
        // t is the time and k the offset within its block. With one variable of each kind,
        // position 7 gives t = (7 - 4) / 3 = 1 and k = 0, the state variable at time 1. The
        // divisor is not zero here: without variables total() is 0 and check() asks for no
        // position.
        int t = (log - U()) / B(), k = (log - U()) % B();
        if (k < S()) {
            return phys.at(curr[(size_t)k]).timed[(size_t)t];
        }
        // The same untimed index answers at every time, so several positions share one physical
        // index.
        if (k < S() + F()) {
            return phys.at(frozen[(size_t)(k - S())]).untimed;
        }
        return phys.at(input[(size_t)(k - S() - F())]).timed[(size_t)t];
    }
};

class BeEncTest : public EncEnv {
protected:
    // The BE encoding was created on top of the Boolean one and is destroyed before it. Both
    // pointers are null in a test that never called make_encodings().
    void TearDown() override {
        if (be_enc != nullptr) {
            BeEnc_destroy(be_enc);
        }
        if (bool_enc != nullptr) {
            BoolEnc_destroy(bool_enc);
        }
        EncEnv::TearDown();
    }

public:
    void make_encodings() {
        bool_enc = BoolEnc_create(st);
        be_enc = BeEnc_create(st, bool_enc);
        // Obtained from the encoding and not destroyed by the fixture.
        mgr = BeEnc_get_be_manager(be_enc);
    }
    // The Boolean encoding commits first, as the BE encoding is built on it; remove() goes through
    // the two in the opposite order.
    void commit(const char* layer_name) {
        BaseEnc_commit_layer(BASE_ENC(bool_enc), layer_name);
        BaseEnc_commit_layer(BASE_ENC(be_enc), layer_name);
    }
    void remove(const char* layer_name) {
        BaseEnc_remove_layer(BASE_ENC(be_enc), layer_name);
        BaseEnc_remove_layer(BASE_ENC(bool_enc), layer_name);
    }
    // The Boolean variables of the layer and of its bits' layer, in declaration order.
    std::vector<std::pair<node_ptr, Kind>> bool_vars(const char* layer_name) {
        std::vector<std::pair<node_ptr, Kind>> result;
        // Bits of non-Boolean variables live in a layer named after the original one, which may
        // not exist, for instance when the layer has no such variable.
        std::string bits = std::string(layer_name) + "_bool";
        for (const std::string& name : {std::string(layer_name), bits}) {
            SymbLayer_ptr layer = SymbTable_get_layer(st, name.c_str());
            if (layer == nullptr) {
                continue;
            }
            SymbLayerIter iter;
            SymbLayer_gen_iter(layer, &iter, STT_STATE_VAR | STT_FROZEN_VAR | STT_INPUT_VAR);
            for (; !SymbLayer_iter_is_end(layer, &iter); SymbLayer_iter_next(layer, &iter)) {
                node_ptr var = SymbLayer_iter_get_symbol(layer, &iter);
                // A word is skipped here and represented by its bits: a two-bit word contributes
                // two variables from the second layer.
                if (!SymbTable_is_symbol_bool_var(st, var)) {
                    continue;
                }
                Kind kind = SymbTable_is_symbol_state_var(st, var)    ? STATE
                            : SymbTable_is_symbol_frozen_var(st, var) ? FROZEN
                                                                      : INPUT;
                result.push_back({var, kind});
            }
        }
        return result;
    }
    // Commits the layer's variables to the model as the encoding does: the layer's own Boolean
    // variables first, then its bits.
    void model_commit(LayoutModel& model, const char* layer_name) {
        // Needs the layer to be committed to the encodings already, or the bits would not be found
        // in the symbol table.
        std::vector<std::pair<node_ptr, Kind>> own, bits;
        SymbLayer_ptr layer = SymbTable_get_layer(st, layer_name);
        for (const auto& entry : bool_vars(layer_name)) {
            (SymbLayer_is_variable_in_layer(layer, entry.first) ? own : bits).push_back(entry);
        }
        // Two separate calls, because the order by kind starts again for the bits: a frozen
        // Boolean of the layer itself draws its index before the bits of an input word do.
        model.commit(own);
        model.commit(bits);
    }
    // Collects the physical indices that the encoding visits for a mask, stopping at the first
    // invalid index. A mask that selects nothing gives an empty vector.
    std::vector<int> iteration(int mask) {
        std::vector<int> result;
        for (int i = BeEnc_get_first_untimed_var_index(be_enc, mask);
             BeEnc_is_var_index_valid(be_enc, i); i = BeEnc_get_next_var_index(be_enc, i, mask)) {
            result.push_back(i);
        }
        return result;
    }

    void check(const LayoutModel& m) {
        // The sizes are fatal checks because the loop below reads the encoding's table up to the
        // total that the model computes from them. A fatal failure only leaves check() itself, so
        // callers have to test for it.
        ASSERT_EQ(BeEnc_get_state_vars_num(be_enc), m.S());
        ASSERT_EQ(BeEnc_get_frozen_vars_num(be_enc), m.F());
        ASSERT_EQ(BeEnc_get_input_vars_num(be_enc), m.I());
        ASSERT_EQ(BeEnc_get_vars_num(be_enc), m.B());
        ASSERT_EQ(BeEnc_get_max_time(be_enc), m.max_time);
        for (int log = 0; log < m.total(); ++log) {
            ASSERT_EQ(be_enc->log2phy[log], m.at(log)) << "position " << log;
        }
        EXPECT_EQ(be_enc->max_used_phy_index, m.highest);
        // Compared as a sequence and not as a set, since the order of the free indices decides
        // what the next variables receive.
        std::vector<int> free;
        for (ListIter_ptr it = NodeList_get_first_iter(be_enc->free_phy_indices);
             !ListIter_is_end(it); it = ListIter_get_next(it)) {
            free.push_back(NODE_TO_INT(NodeList_get_elem_at(be_enc->free_phy_indices, it)));
        }
        EXPECT_EQ(free, std::vector<int>(m.free.begin(), m.free.end()));

        std::map<int, std::vector<int>> categories;
        // The map is ordered by node pointer, not by position, which is fine for checks made on
        // one variable at a time.
        for (const auto& entry : m.phys) {
            node_ptr v = entry.first;
            const VarPhys& p = entry.second;
            int i = p.untimed;
            EXPECT_EQ(BeEnc_name_to_index(be_enc, v), i);
            EXPECT_EQ(BeEnc_index_to_name(be_enc, i), v);
            EXPECT_EQ(BeEnc_var_to_name(be_enc, BeEnc_index_to_var(be_enc, i)), v);
            EXPECT_EQ(BeEnc_index_to_time(be_enc, i), -1);
            EXPECT_TRUE(BeEnc_is_index_untimed(be_enc, i));
            EXPECT_TRUE(BeEnc_is_index_untimed_curr_frozen_input(be_enc, i));
            EXPECT_EQ(BeEnc_is_index_untimed_curr(be_enc, i), p.kind == STATE);
            EXPECT_EQ(BeEnc_is_index_untimed_frozen(be_enc, i), p.kind == FROZEN);
            EXPECT_EQ(BeEnc_is_index_frozen_var(be_enc, i), p.kind == FROZEN);
            EXPECT_EQ(BeEnc_is_index_untimed_input(be_enc, i), p.kind == INPUT);
            EXPECT_EQ(BeEnc_is_index_state_var(be_enc, i), p.kind == STATE);
            EXPECT_EQ(BeEnc_is_index_input_var(be_enc, i), p.kind == INPUT);
            EXPECT_FALSE(BeEnc_is_index_untimed_next(be_enc, i));
            if (p.kind == STATE) {
                node_ptr next = find(NEXT, v);
                EXPECT_EQ(BeEnc_name_to_index(be_enc, next), p.next);
                EXPECT_EQ(BeEnc_index_to_name(be_enc, p.next), next);
                EXPECT_TRUE(BeEnc_is_index_untimed_next(be_enc, p.next));
                EXPECT_TRUE(BeEnc_is_index_state_var(be_enc, p.next));
                // Both the next-state index and every timed index lead back to the current untimed
                // one.
                EXPECT_EQ(BeEnc_index_to_untimed_index(be_enc, p.next), i);
                EXPECT_EQ(BeEnc_var_curr_to_next(be_enc, BeEnc_index_to_var(be_enc, i)),
                          BeEnc_index_to_var(be_enc, p.next));
                EXPECT_EQ(BeEnc_var_next_to_curr(be_enc, BeEnc_index_to_var(be_enc, p.next)),
                          BeEnc_index_to_var(be_enc, i));
            }
            // Does nothing for frozen variables, whose list of timed indices is empty.
            for (int t = 0; t < (int)p.timed.size(); ++t) {
                int timed = p.timed[(size_t)t];
                EXPECT_EQ(BeEnc_index_to_time(be_enc, timed), t);
                EXPECT_EQ(BeEnc_index_to_untimed_index(be_enc, timed), i);
                // A timed index has no name; it has to be turned into the untimed index first.
                EXPECT_EQ(BeEnc_index_to_name(be_enc, timed), nullptr);
                EXPECT_FALSE(BeEnc_is_index_untimed(be_enc, timed));
                EXPECT_EQ(BeEnc_is_index_state_var(be_enc, timed), p.kind == STATE);
                EXPECT_EQ(BeEnc_is_index_input_var(be_enc, timed), p.kind == INPUT);
            }
        }
        // Built from the segment vectors and not from the map, because iteration has to follow
        // positions.
        for (node_ptr v : m.curr) {
            categories[BE_VAR_TYPE_CURR].push_back(m.phys.at(v).untimed);
            categories[BE_VAR_TYPE_NEXT].push_back(m.phys.at(v).next);
        }
        for (node_ptr v : m.frozen) {
            categories[BE_VAR_TYPE_FROZEN].push_back(m.phys.at(v).untimed);
        }
        for (node_ptr v : m.input) {
            categories[BE_VAR_TYPE_INPUT].push_back(m.phys.at(v).untimed);
        }
        // Starts at 0, where nothing may be visited. The categories are appended in the order of
        // the untimed block, current, frozen, input and next, whatever the mask combines.
        for (int mask = 0; mask <= BE_VAR_TYPE_ALL; ++mask) {
            std::vector<int> expected;
            for (int category :
                 {BE_VAR_TYPE_CURR, BE_VAR_TYPE_FROZEN, BE_VAR_TYPE_INPUT, BE_VAR_TYPE_NEXT}) {
                if ((mask & category) != 0) {
                    expected.insert(expected.end(), categories[category].begin(),
                                    categories[category].end());
                }
            }
            EXPECT_EQ(iteration(mask), expected) << "mask " << mask;
        }
    }

    // The value of a BE under an assignment of physical indices.
    bool value(be_ptr f, const std::map<int, bool>& assignment) {
        // The assignment is keyed by physical index, the number the variables carry inside the
        // circuit.
        return circuit_eval::circuit_value_under((Rbc_ptr)Be_Manager_Be2Spec(mgr, f), assignment);
    }
    be_ptr random_be(std::mt19937& rng, const std::vector<be_ptr>& vars, int depth) {
        // At depth 0 the range shrinks to the single choice 0, a variable, and this ends the
        // recursion. Above that, one draw in six stops early.
        std::uniform_int_distribution<int> pick(0, depth <= 0 ? 0 : 5);
        switch (pick(rng)) {
        case 0:
            // Needs at least one variable: with an empty vector, size() - 1 would wrap around.
            return vars[std::uniform_int_distribution<size_t>(0, vars.size() - 1)(rng)];
        case 1:
            return Be_Not(mgr, random_be(rng, vars, depth - 1));
        case 2:
            return Be_And(mgr, random_be(rng, vars, depth - 1), random_be(rng, vars, depth - 1));
        case 3:
            return Be_Or(mgr, random_be(rng, vars, depth - 1), random_be(rng, vars, depth - 1));
        case 4:
            return Be_Xor(mgr, random_be(rng, vars, depth - 1), random_be(rng, vars, depth - 1));
        default:
            return Be_Ite(mgr, random_be(rng, vars, depth - 1), random_be(rng, vars, depth - 1),
                          random_be(rng, vars, depth - 1));
        }
    }

    BoolEnc_ptr bool_enc = nullptr;
    BeEnc_ptr be_enc = nullptr;
    Be_Manager_ptr mgr = nullptr;
};

// The whole layout by hand: s, f, i and next(s) at positions 0 to 3, then s, f and i of time 0 at
// 4 to 6, and s at time 1 at 7.
TEST_F(BeEncTest, OneStateOneFrozenOneInputLayout) {
    node_ptr s = boolean("s");
    node_ptr f = boolean("f", STT_FROZEN_VAR);
    node_ptr i = boolean("i", STT_INPUT_VAR);
    make_encodings();
    commit("model");
    EXPECT_EQ(BeEnc_get_vars_num(be_enc), 3);
    EXPECT_EQ(BeEnc_get_max_time(be_enc), -1);
    auto index = [this](node_ptr name) { return BeEnc_name_to_index(be_enc, name); };
    auto log = [this](int phy) { return be_enc->phy2log[phy]; };
    EXPECT_EQ(log(index(s)), 0);
    EXPECT_EQ(log(index(f)), 1);
    EXPECT_EQ(log(index(i)), 2);
    EXPECT_EQ(log(index(find(NEXT, s))), 3);

    // The next-state variable at time 0 is the state variable at time 1.
    be_ptr s1 = BeEnc_name_to_timed(be_enc, find(NEXT, s), 0);
    // Asking for next(s) at time 0 raised the maximum from -1 to 1, as the answer lives in the
    // block of time 1.
    EXPECT_EQ(BeEnc_get_max_time(be_enc), 1);
    EXPECT_EQ(s1, BeEnc_name_to_timed(be_enc, s, 1));
    EXPECT_EQ(log(BeEnc_var_to_index(be_enc, BeEnc_name_to_timed(be_enc, s, 0))), 4);
    be_ptr f0 = BeEnc_name_to_timed(be_enc, f, 0);
    // Looked up from the position, because the index of f stands at positions 1, 5 and 8 and
    // phy2log can give only one position for an index.
    EXPECT_EQ(be_enc->log2phy[5], BeEnc_var_to_index(be_enc, f0));
    EXPECT_EQ(f0, BeEnc_name_to_untimed(be_enc, f));
    EXPECT_EQ(f0, BeEnc_name_to_timed(be_enc, f, 1));
    EXPECT_EQ(log(BeEnc_var_to_index(be_enc, BeEnc_name_to_timed(be_enc, i, 0))), 6);
    EXPECT_EQ(log(BeEnc_var_to_index(be_enc, s1)), 7);
    EXPECT_EQ(BeEnc_index_to_time(be_enc, BeEnc_var_to_index(be_enc, s1)), 1);
    EXPECT_EQ(BeEnc_var_to_untimed(be_enc, s1), BeEnc_name_to_untimed(be_enc, s));

    // From the last current-state variable, current and input: the input (frozen skipped); the
    // last next-state variable ends every iteration.
    EXPECT_EQ(BeEnc_get_next_var_index(be_enc, index(s), BE_VAR_TYPE_CURR | BE_VAR_TYPE_INPUT),
              index(i));
    EXPECT_EQ(BeEnc_get_next_var_index(be_enc, index(find(NEXT, s)), BE_VAR_TYPE_ALL), -1);
    // An offset taken from the invalid index stays invalid.
    EXPECT_EQ(BeEnc_get_var_index_with_offset(be_enc, -1, 1, BE_VAR_TYPE_ALL), -1);
    EXPECT_EQ(BeEnc_get_first_untimed_var_index(be_enc, BE_VAR_TYPE_NEXT), index(find(NEXT, s)));
    // An unknown name is not an error here: it gives null or -1, which callers have to test for.
    EXPECT_EQ(BeEnc_name_to_untimed(be_enc, name("unknown")), nullptr);
    EXPECT_EQ(BeEnc_name_to_index(be_enc, name("unknown")), -1);
}

// After every step the encoding must agree with the model in full. The fixed seed makes the
// sequence of steps repeatable.
TEST_F(BeEncTest, LayoutFollowsRandomCommitsRemovalsAndExtensions) {
    make_encodings();
    LayoutModel layout;
    std::mt19937 rng(7);
    std::vector<std::string> live;
    // Grows with each layer made and never falls, so the names of removed layers are not used
    // again.
    int made = 0;
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        int action = std::uniform_int_distribution<int>(0, 5)(rng);
        // Half of the draws add a layer, one in six removes one and the others extend the time.
        // Without a live layer there is nothing to remove or shift, so one is added whatever was
        // drawn.
        if (action <= 2 || live.empty()) {
            std::string layer_name = "L" + std::to_string(made++);
            SymbLayer_ptr model_layer =
                SymbTable_create_layer(st, layer_name.c_str(), SYMB_LAYER_POS_DEFAULT);
            // Zero is allowed, which also covers committing and removing an empty layer.
            int vars = std::uniform_int_distribution<int>(0, 4)(rng);
            for (int v = 0; v < vars; ++v) {
                std::string var = layer_name + "_v" + std::to_string(v);
                int kind = std::uniform_int_distribution<int>(0, 2)(rng);
                int stt = kind == 0 ? STT_STATE_VAR : kind == 1 ? STT_FROZEN_VAR : STT_INPUT_VAR;
                // About one variable in four is a two-bit word, which brings the layer of bits
                // into play.
                SymbType_ptr type = std::uniform_int_distribution<int>(0, 3)(rng) == 0
                                        ? SymbType_create(env, SYMB_TYPE_UNSIGNED_WORD, num(2))
                                        : SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr);
                node_ptr n = name(var.c_str());
                if (stt == STT_STATE_VAR) {
                    SymbLayer_declare_state_var(model_layer, n, type);
                } else if (stt == STT_FROZEN_VAR) {
                    SymbLayer_declare_frozen_var(model_layer, n, type);
                } else {
                    SymbLayer_declare_input_var(model_layer, n, type);
                }
            }
            commit(layer_name.c_str());
            model_commit(layout, layer_name.c_str());
            live.push_back(layer_name);
        } else if (action == 3) {
            size_t which = std::uniform_int_distribution<size_t>(0, live.size() - 1)(rng);
            std::string layer_name = live[which];
            live.erase(live.begin() + (long)which);
            // The model goes first, because bool_vars() reads the layers from the symbol table,
            // and these are removed further down.
            layout.remove(bool_vars(layer_name.c_str()));
            remove(layer_name.c_str());
            // Both layers leave the symbol table only after the encodings have let go of them.
            SymbLayer_ptr bits = SymbTable_get_layer(st, (layer_name + "_bool").c_str());
            if (bits != nullptr) {
                SymbTable_remove_layer(st, bits);
            }
            SymbTable_remove_layer(st, SymbTable_get_layer(st, layer_name.c_str()));
        } else {
            int time = std::uniform_int_distribution<int>(-1, 3)(rng);
            // A drawn time of -1 leaves the model as it is, and the encoding is not called for it
            // either.
            if (layout.max_time < 0 || time > layout.max_time) {
                layout.extend(time);
            }
            if (layout.B() > 0 && time >= 0) {
                // Any variable will do, even a frozen one: the request itself extends the
                // encoding, and the returned expression is not needed.
                BeEnc_name_to_timed(be_enc, layout.phys.begin()->first, time);
            } else if (time >= 0) {
                // Without variables there is no name to ask for, so a constant is shifted instead.
                // One less is passed, because a shift also reserves the following time for next
                // states.
                BeEnc_untimed_expr_to_timed(be_enc, Be_Truth(mgr), time - 1);
            }
        }
        check(layout);
        // Ends the run at the first mismatch, as the steps after it would only repeat the failure.
        if (HasFatalFailure()) {
            return;
        }
    }
}

// Rests on one rule: evaluating a shifted expression under an assignment equals evaluating the
// untimed one after giving each variable the value of whatever replaced it.
TEST_F(BeEncTest, ShiftedExpressionsEvaluateAsTheUntimedOnes) {
    std::vector<node_ptr> states = {boolean("a"), boolean("b")};
    node_ptr f = boolean("f", STT_FROZEN_VAR);
    node_ptr i = boolean("i", STT_INPUT_VAR);
    make_encodings();
    commit("model");
    std::vector<be_ptr> untimed;
    // The order matters below: the first three entries are the two states and the frozen variable,
    // and index 0 is a.
    for (node_ptr v : {states[0], states[1], f, i, find(NEXT, states[0]), find(NEXT, states[1])}) {
        untimed.push_back(BeEnc_name_to_untimed(be_enc, v));
    }
    std::vector<be_ptr> no_input_no_next = {untimed[0], untimed[1], untimed[2]};
    std::mt19937 rng(11);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        be_ptr e = random_be(rng, untimed, 4);
        int t = std::uniform_int_distribution<int>(0, 3)(rng);
        // Four codes per group, drawn among those the group takes; -4 keeps next states out.
        int c = std::uniform_int_distribution<int>(-3, 3)(rng);
        int fr = std::uniform_int_distribution<int>(0, 4)(rng);
        // Frozen variables take no code -1 or -2, so the range is drawn as 0 to 4 and the 4 is
        // turned into -3.
        fr = fr == 4 ? -3 : fr;
        int in = std::uniform_int_distribution<int>(0, 4)(rng);
        in = in == 4 ? -3 : in;
        int n = std::uniform_int_distribution<int>(-3, 4)(rng);
        be_ptr timed = BeEnc_untimed_expr_to_timed(be_enc, e, t);
        be_ptr coded = BeEnc_untimed_expr_to_times(be_enc, e, c, fr, in, n);
        be_ptr shifted = BeEnc_shift_curr_to_next(be_enc, random_be(rng, no_input_no_next, 3));
        (void)shifted;
        for (int a = 0; a < 8; ++a) {
            // An assignment of every variable the encoding has.
            std::map<int, bool> sigma;
            // Drawn after the shifts above, since these can add timed variables and raise the
            // highest index. Indices start at 1.
            for (int phy = 1; phy <= be_enc->max_used_phy_index; ++phy) {
                sigma[phy] = std::bernoulli_distribution(0.5)(rng);
            }
            // Gives the value of what stands in for a variable: its copy at a time when the code
            // is not negative, otherwise the untimed next-state or current variable.
            auto at = [&](node_ptr name, int code, bool next) -> bool {
                int index = BeEnc_name_to_index(be_enc, name);
                if (code >= 0) {
                    return sigma[BeEnc_var_to_index(be_enc,
                                                    BeEnc_index_to_timed(be_enc, index, code))];
                }
                if (next) {
                    return sigma[BeEnc_name_to_index(be_enc, find(NEXT, name))];
                }
                return sigma[index];
            };
            // Both map untimed indices to values: plain describes a shift to the single time t,
            // coded_values the separate codes for each group.
            std::map<int, bool> plain, coded_values;
            for (node_ptr s : states) {
                int index = BeEnc_name_to_index(be_enc, s);
                int next = BeEnc_name_to_index(be_enc, find(NEXT, s));
                // With t = 2, the current variable reads time 2 and the next-state one reads time
                // 3.
                plain[index] = at(s, t, false);
                plain[next] = at(s, t + 1, false);
                // -1: the next-state variable; -2 and -3: the variable itself.
                coded_values[index] = at(s, c, c == -1);
                // next: -1 and -3 itself, -2 the current-state variable.
                coded_values[next] = n >= 0    ? at(s, n, false)
                                     : n == -2 ? at(s, -3, false)
                                               : at(s, -3, true);
            }
            plain[BeEnc_name_to_index(be_enc, f)] = at(f, t, false);
            plain[BeEnc_name_to_index(be_enc, i)] = at(i, t, false);
            coded_values[BeEnc_name_to_index(be_enc, f)] = at(f, fr, false);
            coded_values[BeEnc_name_to_index(be_enc, i)] = at(i, in, false);
            EXPECT_EQ(value(timed, sigma), value(e, plain));
            EXPECT_EQ(value(coded, sigma), value(e, coded_values));
        }
    }

    // Intervals: the conjunction and disjunction of the times.
    be_ptr a = untimed[0];
    be_ptr both = BeEnc_untimed_to_timed_and_interval(be_enc, a, 1, 3);
    be_ptr some = BeEnc_untimed_to_timed_or_interval(be_enc, a, 1, 3);
    // The interval from 2 to 1 is empty, so each operation returns its neutral element: true for
    // the conjunction, false for the disjunction.
    EXPECT_EQ(BeEnc_untimed_to_timed_and_interval(be_enc, a, 2, 1), Be_Truth(mgr));
    EXPECT_EQ(BeEnc_untimed_to_timed_or_interval(be_enc, a, 2, 1), Be_Falsity(mgr));
    // Bit t - 1 is the value of a at time t. For bits = 5, a holds at times 1 and 3 but not at 2,
    // so the conjunction is false and the disjunction true.
    for (int bits = 0; bits < 8; ++bits) {
        std::map<int, bool> sigma;
        for (int t = 1; t <= 3; ++t) {
            sigma[BeEnc_var_to_index(be_enc, BeEnc_var_to_timed(be_enc, a, t))] =
                ((bits >> (t - 1)) & 1) != 0;
        }
        EXPECT_EQ(value(both, sigma), bits == 7);
        EXPECT_EQ(value(some, sigma), bits != 0);
    }
}

TEST_F(BeEncTest, TheMemoAnswersRepeatedShifts) {
    node_ptr s = boolean("s");
    boolean("i", STT_INPUT_VAR);
    make_encodings();
    commit("model");
    be_ptr e =
        Be_Or(mgr, BeEnc_name_to_untimed(be_enc, s), BeEnc_name_to_untimed(be_enc, find(NEXT, s)));
    // The codes 0, 0, 0 and 1 put next states at time 1 and the rest at time 0, which is exactly
    // the shift to time 0.
    be_ptr by_codes = BeEnc_untimed_expr_to_times(be_enc, e, 0, 0, 0, 1);
    int entries = be_enc->shift_memo->entry_count;
    EXPECT_EQ(BeEnc_untimed_expr_to_timed(be_enc, e, 0), by_codes);
    // An unchanged count shows that both functions use the same entry: the second call found the
    // result stored by the first.
    EXPECT_EQ(be_enc->shift_memo->entry_count, entries);
    EXPECT_EQ(BeEnc_untimed_expr_to_times(be_enc, e, 0, 0, 0, 1), by_codes);
    EXPECT_EQ(be_enc->shift_memo->entry_count, entries);
    // A constant is its own shift, and is remembered too.
    EXPECT_EQ(BeEnc_untimed_expr_to_timed(be_enc, Be_Truth(mgr), 2), Be_Truth(mgr));
    // Shifting to time 2 reserves time 3 for next states, even though a constant contains none.
    EXPECT_EQ(BeEnc_get_max_time(be_enc), 3);
    // A change of layout empties the memo.
    SymbLayer_ptr other = SymbTable_create_layer(st, "other", SYMB_LAYER_POS_DEFAULT);
    SymbLayer_declare_state_var(other, name("t"), SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
    // New variables move the positions of the existing ones, and the remembered shifts are dropped
    // with the old layout.
    commit("other");
    EXPECT_EQ(be_enc->shift_memo->entry_count, 0);
}

// Two kinds of refusal are told apart: an invalid code or starting index ends the process, while
// an expression with a variable of the wrong group raises an error that can be caught.
TEST_F(BeEncTest, CodesAGroupDoesNotTakeAreUnreachable) {
    node_ptr s = boolean("s");
    boolean("f", STT_FROZEN_VAR);
    make_encodings();
    commit("model");
    be_ptr e = BeEnc_name_to_untimed(be_enc, s);
    for (int code : {-1, -2}) {
        EXPECT_LIBRARY_DEATH(*this, BeEnc_untimed_expr_to_times(be_enc, e, 0, code, 0, 0), 4,
                             "be_enc_shift_exp_at_times: reached invalid code");
    }
    EXPECT_LIBRARY_DEATH(*this, BeEnc_untimed_expr_to_times(be_enc, e, -5, 0, 0, 0), 4,
                         "reached invalid code");
    // A variable of a group that must not occur cannot be substituted.
    bool thrown = false;
    ErrorMgr_ptr errors = (ErrorMgr_ptr)BrannocEnv_get_value(env, ENV_ERROR_MANAGER);
    // Has to be set up before the failing call. The matching cancel is reached only if nothing was
    // thrown.
    ErrorMgr_new_long_jmp(errors);
    try {
        BeEnc_shift_curr_to_next(be_enc, BeEnc_name_to_untimed(be_enc, find(NEXT, s)));
        ErrorMgr_cancel_long_jmp(errors);
    } catch (const BrannocError&) {
        thrown = true;
    }
    // Taken before the checks, so that the text is at hand for the failure message.
    std::string message = take_errors();
    EXPECT_TRUE(thrown);
    EXPECT_NE(message.find("Tried to substitute an invalid index"), std::string::npos) << message;
    // Iteration runs over the untimed block only, so the index of s at time 0 is no valid place to
    // start from.
    EXPECT_LIBRARY_DEATH(
        *this,
        BeEnc_get_next_var_index(
            be_enc, BeEnc_var_to_index(be_enc, BeEnc_name_to_timed(be_enc, s, 0)), BE_VAR_TYPE_ALL),
        4, "BeEnc_get_var_index_with_offset: reached invalid code");
}

} // namespace
