#ifndef TESTS_CORE_FSM_BE_FSM_ENV_H
#define TESTS_CORE_FSM_BE_FSM_ENV_H

// A model loaded as for the BDD machines, committed to a BE encoding as well, and the comparison
// of a BE with a BDD under every assignment of the current, input and next-state bits.

#include "core/be/be.h"
#include "core/enc/be/BeEnc.h"
#include "core/fsm/be/BeFsm.h"
#include "core/rbc/rbc.h"
#include "tests/core/fsm/fsm_env.h"
#include "tests/core/rbc/circuit_eval.h"

#include <bitset>
#include <string>
#include <vector>

class BeFsmEnv : public FsmEnv {
protected:
    void TearDown() override {
        for (BeFsm_ptr fsm : be_fsms) {
            BeFsm_destroy(fsm);
        }
        be_fsms.clear();
        if (be_enc != nullptr) {
            BeEnc_destroy(be_enc);
            be_enc = nullptr;
        }
        FsmEnv::TearDown();
    }

public:
    // Loads the model and commits its layer to a BE encoding too.
    void load_with_be(const std::string& model) {
        ASSERT_NO_FATAL_FAILURE(load(model));
        be_enc = BeEnc_create(st, bool_enc);
        BaseEnc_commit_layer(BASE_ENC(be_enc), "model");
        mgr = BeEnc_get_be_manager(be_enc);
    }
    BeFsm_ptr keep_be_fsm(BeFsm_ptr fsm) {
        be_fsms.push_back(fsm);
        return fsm;
    }

    // The decision variables of the model: Boolean variables and bits, then the next-state
    // copies of the state ones, each with its diagram and circuit index.
    struct Bit {
        node_ptr name;
        int dd_index;
        int be_index;
    };
    std::vector<Bit> model_bits() {
        std::vector<Bit> result;
        std::vector<node_ptr> states;
        for (const char* layer_name : {"model", "model_bool"}) {
            SymbLayer_ptr layer = SymbTable_get_layer(st, layer_name);
            if (layer == nullptr) {
                continue;
            }
            SymbLayerIter iter;
            SymbLayer_gen_iter(layer, &iter, STT_STATE_VAR | STT_INPUT_VAR | STT_FROZEN_VAR);
            SymbLayer_iter_set_filter(layer, &iter, SymbLayer_iter_filter_bool_vars, nullptr);
            for (; !SymbLayer_iter_is_end(layer, &iter); SymbLayer_iter_next(layer, &iter)) {
                node_ptr var = SymbLayer_iter_get_symbol(layer, &iter);
                result.push_back(Bit{var, BddEnc_get_var_index_from_name(bdd_enc, var),
                                     BeEnc_name_to_index(be_enc, var)});
                if (SymbTable_is_symbol_state_var(st, var)) {
                    states.push_back(var);
                }
            }
        }
        for (node_ptr var : states) {
            node_ptr next = find(NEXT, var);
            result.push_back(Bit{next, BddEnc_get_var_index_from_name(bdd_enc, next),
                                 BeEnc_name_to_index(be_enc, next)});
        }
        return result;
    }

    // Whether the BE and the BDD agree under every assignment of the bits (64 at a time for the
    // circuit); the first disagreement is reported.
    ::testing::AssertionResult agree(be_ptr be, bdd_ptr bdd, const std::vector<Bit>& bits) {
        if (bits.size() > 22) {
            return ::testing::AssertionFailure() << "too many bits: " << bits.size();
        }
        typedef std::bitset<64> Lanes;
        std::vector<int> values((size_t)std::max(dd_get_size(dd), 1), 0);
        uint64_t total = uint64_t{1} << bits.size();
        auto circuit = (Rbc_ptr)Be_Manager_Be2Spec(mgr, be);
        for (uint64_t base = 0; base < total; base += 64) {
            std::function<Lanes(int)> variable = [&](int index) {
                Lanes lanes;
                for (size_t k = 0; k < bits.size(); ++k) {
                    if (bits[k].be_index != index) {
                        continue;
                    }
                    for (int j = 0; j < 64; ++j) {
                        lanes[(size_t)j] = (((base + (uint64_t)j) >> k) & 1) != 0;
                    }
                }
                return lanes;
            };
            Lanes circuit_values = circuit_eval::circuit_value<Lanes>(circuit, variable, ~Lanes());
            for (uint64_t j = 0; j < 64 && base + j < total; ++j) {
                for (size_t k = 0; k < bits.size(); ++k) {
                    values[(size_t)bits[k].dd_index] = (int)(((base + j) >> k) & 1);
                }
                bool expected = calculate_bdd_value(dd, bdd, values.data()) != 0;
                if (expected != circuit_values[(size_t)j]) {
                    return ::testing::AssertionFailure()
                           << "assignment " << (base + j) << ": BDD " << expected << ", BE "
                           << circuit_values[(size_t)j];
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    BeEnc_ptr be_enc = nullptr;
    Be_Manager_ptr mgr = nullptr;
    std::vector<BeFsm_ptr> be_fsms;
};

#endif
