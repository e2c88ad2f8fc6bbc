// Random declarations, removals, state-to-frozen changes and layer creations and removals on a
// symbol table, checked after every step against a plain model made of standard containers:
// kind tests, every counter, iteration orders under several masks and filters, the layer order
// and the trigger calls.

#include "tests/core/compile/compile_env.h"
#include "core/compile/symb_table/NFunction.h"
#include "core/compile/symb_table/SymbCache_private.h"
#include "core/compile/symb_table/SymbTable_private.h"
#include "core/utils/node_list.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

// Runs random operations on a symbol table and repeats their expected effect on plain containers,
// then compares the two after each step. A step picks an operation by weighted chance, calls the
// table and updates the model. The check then compares kinds, counters, iteration orders, layer
// order and the log of trigger calls. The model must predict the triggers in exact order, so the
// order in which it records them matters as much as the final state. A last test leaves the model
// aside and looks at the size of the table's symbol array.
const int NAME_COUNT = 240;
// Single kinds come first, then unions, because iteration must keep declaration order across kinds
// as well as within one.
const unsigned int MASKS[] = {STT_CONSTANT,
                              STT_STATE_VAR,
                              STT_INPUT_VAR,
                              STT_FROZEN_VAR,
                              STT_DEFINE,
                              STT_ARRAY_DEFINE,
                              STT_PARAMETER,
                              STT_FUNCTION,
                              STT_VARIABLE_ARRAY,
                              STT_STATE_VAR | STT_FROZEN_VAR,
                              STT_VAR,
                              STT_DEFINE | STT_ARRAY_DEFINE,
                              STT_ALL};
// One bit per entry. The declaring step draws an index below 9, so that number must change
// together with this list.
const int KINDS[] = {STT_CONSTANT,     STT_STATE_VAR, STT_INPUT_VAR, STT_FROZEN_VAR,    STT_DEFINE,
                     STT_ARRAY_DEFINE, STT_PARAMETER, STT_FUNCTION,  STT_VARIABLE_ARRAY};

// The kind is a single STT bit. The count goes above 1 only for a constant that several layers
// hold, and the symbol leaves the table when its last holder goes.
struct ModelSymbol {
    int kind;
    int count;    // declarations of a constant
    bool boolean; // a variable of boolean type
};

struct ModelLayer {
    SymbLayer_ptr layer;
    std::string name;
    int policy;
    int created; // creation sequence number
    // Kept in declaration order, which is the order expected when iterating over the layer and
    // when its removal reports symbols. The same constant may stand in the lists of several
    // layers.
    std::vector<node_ptr> symbols;

    bool holds(node_ptr name_node) const {
        return std::find(symbols.begin(), symbols.end(), name_node) != symbols.end();
    }
};

// The trigger calls, as "add n3" and the like.
struct TriggerLog {
    // Borrowed from the fixture, which fills it before any symbol is declared.
    std::map<node_ptr, int>* index;
    std::vector<std::string> calls;
};

void log_trigger(SymbTable_ptr, node_ptr symbol, SymbTableTriggerAction action, void* arg) {
    auto log = (TriggerLog*)arg;
    const char* what = action == ST_TRIGGER_SYMBOL_ADD      ? "add"
                       : action == ST_TRIGGER_SYMBOL_REMOVE ? "remove"
                                                            : "redeclare";
    // The lookup throws for an unknown node, so symbols declared in this table must come from the
    // numbered names.
    log->calls.push_back(std::string(what) + " n" + std::to_string(log->index->at(symbol)));
}

// Symbols whose name has an odd number: a filter of the table and of layers.
std::map<node_ptr, int>* filter_index = nullptr;
// The map comes from the global because the iterator is given a null argument for its filter.
bool odd_table_filter(SymbTable_ptr, node_ptr symbol, void*) {
    return filter_index->at(symbol) % 2 == 1;
}

class SymbTableModelTest : public CompileEnv {
protected:
    void SetUp() override {
        CompileEnv::SetUp();
        // A table of its own, apart from the one in the base fixture, so that counters start at
        // zero and the log sees nothing but these steps.
        table = SymbTable_create(env);
        for (int i = 0; i < NAME_COUNT; ++i) {
            node_ptr n = name(("n" + std::to_string(i)).c_str());
            names.push_back(n);
            index[n] = i;
        }
        filter_index = &index;
        log.index = &index;
        enum_values = list({num(0), num(1), num(2)});
        // The log is a fixture member and is still alive when TearDown destroys the table that
        // holds its address.
        SymbTable_add_trigger(table, log_trigger, ST_TRIGGER_SYMBOL_ADD, &log, false);
        SymbTable_add_trigger(table, log_trigger, ST_TRIGGER_SYMBOL_REMOVE, &log, false);
        SymbTable_add_trigger(table, log_trigger, ST_TRIGGER_SYMBOL_REDECLARE, &log, false);
    }
    void TearDown() override {
        SymbTable_destroy(table);
        // Enum types in the table were created from this list, so it is released after the table.
        free_list(nodes, enum_values);
        CompileEnv::TearDown();
    }

    // A non-boolean type takes one more random number than a boolean one. The steps still repeat
    // exactly for a given seed.
    SymbType_ptr var_type(bool boolean) {
        if (boolean) {
            return SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr);
        }
        return rng() % 2 == 0 ? SymbType_create(env, SYMB_TYPE_INTEGER, nullptr)
                              : SymbType_create(env, SYMB_TYPE_ENUM, enum_values);
    }

    void expect(const std::string& call) { expected_calls.push_back(call); }
    std::string label(node_ptr n) { return "n" + std::to_string(index.at(n)); }

    // The symbol must be declared, since its place in the order is erased without checking that it
    // was found. Remembering it as removed makes a later declaration expect a redeclare call too.
    void undeclare(node_ptr n) {
        declared.erase(n);
        order.erase(std::find(order.begin(), order.end(), n));
        removed.insert(n);
    }

    // Steps.
    void create_layer() {
        static const int policies[] = {0, 1, 2, 3};
        int policy = policies[rng() % 4];
        // The counter never goes down, not even between seeds, so a layer name is never used
        // twice.
        std::string layer_name = "L" + std::to_string(created);
        SymbLayer_ptr layer =
            SymbTable_create_layer(table, layer_name.c_str(), (SymbLayerPolicy)policy);
        layers.push_back(ModelLayer{layer, layer_name, policy, created, {}});
        ++created;
    }

    // At least one layer must exist, because the random number is reduced modulo the number of
    // layers. Both callers check this first.
    void remove_layer() {
        size_t which = rng() % layers.size();
        ModelLayer& layer = layers[which];
        for (node_ptr n : layer.symbols) {
            ModelSymbol& symbol = declared.at(n);
            // A removal is reported for each symbol of the layer, even for a constant that
            // survives in another one. With a constant held by two layers, the first removal
            // expects a call and lowers the count from 2 to 1, and the second expects a call and
            // undeclares it.
            expect("remove " + label(n));
            if (symbol.kind == STT_CONSTANT && symbol.count > 1) {
                --symbol.count;
            } else {
                undeclare(n);
            }
        }
        // The table goes first because the reference still points into the vector, and erasing the
        // element would invalidate it.
        SymbTable_remove_layer(table, layer.layer);
        layers.erase(layers.begin() + (long)which);
    }

    void declare() {
        ModelLayer& layer = layers[rng() % layers.size()];
        node_ptr n = names[rng() % names.size()];
        int kind = KINDS[rng() % 9];
        auto known = declared.find(n);
        // Constants are handled apart because several layers may declare the same one. The other
        // kinds need a name that is new to the whole table.
        if (kind == STT_CONSTANT) {
            if (layer.holds(n)) {
                return;
            }
            SymbLayer_declare_constant(layer.layer, n);
            // The table was called all the same, and the model stays as it was. The next check
            // therefore proves that the call had no effect and fired no trigger.
            if (known != declared.end() && known->second.kind != STT_CONSTANT) {
                return; // another kind's name is left alone
            }
            layer.symbols.push_back(n);
            if (known != declared.end()) {
                // A further layer joins an existing constant, so the count rises and no add call
                // is expected. Adding is reported once per constant, while removal is reported per
                // layer.
                ++known->second.count;
                return;
            }
            record_new(n, ModelSymbol{kind, 1, false});
            return;
        }
        // The name is taken, perhaps in a different layer, so this step does nothing.
        if (known != declared.end()) {
            return;
        }
        // Drawn for all the remaining kinds, although it matters to variables alone.
        bool boolean = rng() % 2 == 0;
        switch (kind) {
        case STT_STATE_VAR:
            SymbLayer_declare_state_var(layer.layer, n, var_type(boolean));
            break;
        case STT_INPUT_VAR:
            SymbLayer_declare_input_var(layer.layer, n, var_type(boolean));
            break;
        case STT_FROZEN_VAR:
            SymbLayer_declare_frozen_var(layer.layer, n, var_type(boolean));
            break;
        case STT_DEFINE:
            SymbLayer_declare_define(layer.layer, n, nullptr, num(1));
            break;
        case STT_ARRAY_DEFINE:
            SymbLayer_declare_array_define(layer.layer, n, nullptr, find(ARRAY_DEF, num(1)));
            break;
        case STT_PARAMETER:
            SymbLayer_declare_parameter(layer.layer, n, nullptr, num(2));
            break;
        case STT_FUNCTION: {
            SymbType_ptr ret = SymbTablePkg_boolean_type(env);
            SymbLayer_declare_function(
                layer.layer, n, nullptr,
                SymbType_create_nfunction(env, NFunction_create_uninterpreted(0, nullptr, ret)));
            break;
        }
        // The variable array is the one kind left from the list.
        default:
            SymbLayer_declare_variable_array(
                layer.layer, n,
                SymbType_create_array(SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr), 0, 1));
            break;
        }
        layer.symbols.push_back(n);
        // The flag is masked by the variable kinds. Without that, a DEFINE that happened to draw
        // true would be counted as a boolean variable.
        record_new(n, ModelSymbol{kind, 1, (kind & STT_VAR) != 0 && boolean});
    }

    void record_new(node_ptr n, ModelSymbol symbol) {
        declared[n] = symbol;
        order.push_back(n);
        expect("add " + label(n));
        // The redeclare call follows the add call and does not replace it. The set of removed
        // names is never cleared, so a name removed under one seed still counts as redeclared
        // under the next.
        if (removed.count(n) != 0) {
            expect("redeclare " + label(n));
        }
    }

    void remove_symbol() {
        ModelLayer& layer = layers[rng() % layers.size()];
        if (layer.symbols.empty()) {
            return;
        }
        node_ptr n = layer.symbols[rng() % layer.symbols.size()];
        // Called for whatever kind was drawn. For constants, parameters and array defines the
        // model then returns unchanged, so the check expects the symbol to be still there and no
        // trigger to have fired.
        SymbLayer_remove_symbol(layer.layer, n);
        int kind = declared.at(n).kind;
        if ((kind & (STT_VAR | STT_DEFINE | STT_FUNCTION | STT_VARIABLE_ARRAY)) == 0) {
            return;
        }
        expect("remove " + label(n));
        undeclare(n);
        layer.symbols.erase(std::find(layer.symbols.begin(), layer.symbols.end(), n));
    }

    // Changes at most one variable per step, and perhaps none, as each candidate is taken with a
    // chance of one in three. The variable keeps its place in the table and in its layer, and no
    // trigger call is expected.
    void state_to_frozen() {
        for (ModelLayer& layer : layers) {
            for (node_ptr n : layer.symbols) {
                if (declared.at(n).kind == STT_STATE_VAR && rng() % 3 == 0) {
                    SymbLayer_redeclare_state_as_frozen_var(layer.layer, n);
                    declared.at(n).kind = STT_FROZEN_VAR;
                    return;
                }
            }
        }
    }

    // With fewer than six layers, values 0 to 3 create one and 4 to 5 remove one. At six layers, 0
    // to 5 all remove. Then 6 to 74 declare, 75 to 92 remove a symbol and 93 to 99 turn a state
    // variable into a frozen one. Without layers the step has to create one, since the other
    // operations pick from them.
    void step() {
        unsigned int choice = rng() % 100;
        if (layers.empty() || (choice < 4 && layers.size() < 6)) {
            create_layer();
        } else if (choice < 6) {
            remove_layer();
        } else if (choice < 75) {
            declare();
        } else if (choice < 93) {
            remove_symbol();
        } else {
            state_to_frozen();
        }
    }

    // Checks.
    int count_kind(int mask) const {
        int count = 0;
        for (const auto& entry : declared) {
            count += (entry.second.kind & mask) != 0 ? 1 : 0;
        }
        return count;
    }

    // Removal closes the gap and a new declaration goes to the end, so a name that was removed and
    // declared again moves behind the symbols that stayed.
    std::vector<node_ptr> expected_order(unsigned int mask, bool odd_only) const {
        std::vector<node_ptr> result;
        for (node_ptr n : order) {
            if ((declared.at(n).kind & (int)mask) != 0 && (!odd_only || index.at(n) % 2 == 1)) {
                result.push_back(n);
            }
        }
        return result;
    }

    std::vector<node_ptr> table_order(unsigned int mask, bool odd_only) {
        SymbTableIter iter;
        SymbTable_gen_iter(table, &iter, mask);
        if (odd_only) {
            SymbTable_iter_set_filter(table, &iter, odd_table_filter, nullptr);
        }
        // Counted after the filter is set, so that the filter applies to the count. The iterator
        // is passed by value, which leaves the one used below at its start.
        unsigned int counted = SymbTable_iter_count(table, iter);
        std::vector<node_ptr> result;
        for (; !SymbTable_iter_is_end(table, &iter); SymbTable_iter_next(table, &iter)) {
            result.push_back(SymbTable_iter_get_symbol(table, &iter));
        }
        EXPECT_EQ(result.size(), counted);
        return result;
    }

    // The counterpart for one layer. Its optional filter is the library's own test for boolean
    // variables, not the one for odd numbers.
    std::vector<node_ptr> layer_order(SymbLayer_ptr layer, unsigned int mask, bool bool_vars) {
        SymbLayerIter iter;
        SymbLayer_gen_iter(layer, &iter, mask);
        if (bool_vars) {
            SymbLayer_iter_set_filter(layer, &iter, SymbLayer_iter_filter_bool_vars, nullptr);
        }
        std::vector<node_ptr> result;
        for (; !SymbLayer_iter_is_end(layer, &iter); SymbLayer_iter_next(layer, &iter)) {
            result.push_back(SymbLayer_iter_get_symbol(layer, &iter));
        }
        return result;
    }

    void check_layer(const ModelLayer& model) {
        SymbLayer_ptr layer = model.layer;
        // Kinds are read from the shared map and not stored per layer, so a change from state to
        // frozen shows up here without further work.
        auto count = [&](int mask, bool boolean_only) {
            int result = 0;
            for (node_ptr n : model.symbols) {
                const ModelSymbol& symbol = declared.at(n);
                result += (symbol.kind & mask) != 0 && (!boolean_only || symbol.boolean) ? 1 : 0;
            }
            return result;
        };
        EXPECT_EQ(count(STT_CONSTANT, false), SymbLayer_get_constants_num(layer));
        EXPECT_EQ(count(STT_STATE_VAR, false), SymbLayer_get_state_vars_num(layer));
        EXPECT_EQ(count(STT_INPUT_VAR, false), SymbLayer_get_input_vars_num(layer));
        EXPECT_EQ(count(STT_FROZEN_VAR, false), SymbLayer_get_frozen_vars_num(layer));
        EXPECT_EQ(count(STT_DEFINE, false), SymbLayer_get_defines_num(layer));
        EXPECT_EQ(count(STT_FUNCTION, false), SymbLayer_get_functions_num(layer));
        EXPECT_EQ(count(STT_ARRAY_DEFINE, false), SymbLayer_get_array_defines_num(layer));
        EXPECT_EQ(count(STT_VARIABLE_ARRAY, false), SymbLayer_get_variable_arrays_num(layer));
        EXPECT_EQ(count(STT_PARAMETER, false), SymbLayer_get_parameters_num(layer));
        EXPECT_EQ(count(STT_STATE_VAR, true), SymbLayer_get_bool_state_vars_num(layer));
        EXPECT_EQ(count(STT_INPUT_VAR, true), SymbLayer_get_bool_input_vars_num(layer));
        EXPECT_EQ(count(STT_FROZEN_VAR, true), SymbLayer_get_bool_frozen_vars_num(layer));
        EXPECT_EQ(count(STT_VAR, false), SymbLayer_get_vars_num(layer));
        EXPECT_EQ(count(STT_ALL, false), SymbLayer_get_symbols_num(layer));
        // Looking the layer up by its name must give back the very pointer that creation returned.
        EXPECT_EQ(layer, SymbTable_get_layer(table, model.name.c_str()));

        // The casts give the list a single element type, which the loop over braces needs.
        for (unsigned int mask : {(unsigned int)STT_ALL, (unsigned int)STT_VAR,
                                  (unsigned int)STT_STATE_VAR, (unsigned int)STT_CONSTANT}) {
            std::vector<node_ptr> expected;
            // Stays empty for the constant mask, because the boolean flag is set for variables
            // alone.
            std::vector<node_ptr> bool_vars;
            for (node_ptr n : model.symbols) {
                const ModelSymbol& symbol = declared.at(n);
                if ((symbol.kind & (int)mask) != 0) {
                    expected.push_back(n);
                    if (symbol.boolean) {
                        bool_vars.push_back(n);
                    }
                }
            }
            EXPECT_EQ(expected, layer_order(layer, mask, false)) << "layer mask " << mask;
            EXPECT_EQ(bool_vars, layer_order(layer, mask, true)) << "bool vars, mask " << mask;
        }
        // Every seventh name, 0 to 238, is tried: 35 lookups per layer, covering names it holds
        // and names it does not.
        for (int i = 0; i < NAME_COUNT; i += 7) {
            EXPECT_EQ(model.holds(names[i]), SymbLayer_is_symbol_in_layer(layer, names[i]));
        }
    }

    void check() {
        for (node_ptr n : names) {
            auto known = declared.find(n);
            // Zero stands for undeclared. It shares no bit with any kind, so all the kind tests
            // below then expect false.
            int kind = known != declared.end() ? known->second.kind : 0;
            SCOPED_TRACE(label(n));
            EXPECT_EQ(kind != 0, SymbTable_is_symbol_declared(table, n));
            EXPECT_EQ(kind == STT_CONSTANT, SymbTable_is_symbol_constant(table, n));
            EXPECT_EQ(kind == STT_STATE_VAR, SymbTable_is_symbol_state_var(table, n));
            EXPECT_EQ(kind == STT_INPUT_VAR, SymbTable_is_symbol_input_var(table, n));
            EXPECT_EQ(kind == STT_FROZEN_VAR, SymbTable_is_symbol_frozen_var(table, n));
            EXPECT_EQ((kind & (STT_STATE_VAR | STT_FROZEN_VAR)) != 0,
                      SymbTable_is_symbol_state_frozen_var(table, n));
            EXPECT_EQ((kind & STT_VAR) != 0, SymbTable_is_symbol_var(table, n));
            EXPECT_EQ(kind == STT_DEFINE, SymbTable_is_symbol_define(table, n));
            EXPECT_EQ(kind == STT_ARRAY_DEFINE, SymbTable_is_symbol_array_define(table, n));
            EXPECT_EQ(kind == STT_PARAMETER, SymbTable_is_symbol_parameter(table, n));
            EXPECT_EQ(kind == STT_FUNCTION, SymbTable_is_symbol_function(table, n));
            EXPECT_EQ(kind == STT_VARIABLE_ARRAY, SymbTable_is_symbol_variable_array(table, n));
            // The kind is tested first because the iterator may be at the end, and it must not be
            // followed for an undeclared name.
            EXPECT_EQ((kind & STT_VAR) != 0 && known->second.boolean,
                      SymbTable_is_symbol_bool_var(table, n));
        }
        EXPECT_EQ(count_kind(STT_VAR), SymbTable_get_vars_num(table));
        EXPECT_EQ(count_kind(STT_STATE_VAR), SymbTable_get_state_vars_num(table));
        EXPECT_EQ(count_kind(STT_FROZEN_VAR), SymbTable_get_frozen_vars_num(table));
        EXPECT_EQ(count_kind(STT_INPUT_VAR), SymbTable_get_input_vars_num(table));
        EXPECT_EQ(count_kind(STT_CONSTANT), SymbTable_get_constants_num(table));
        EXPECT_EQ(count_kind(STT_DEFINE), SymbTable_get_defines_num(table));
        EXPECT_EQ(count_kind(STT_ARRAY_DEFINE), SymbTable_get_array_defines_num(table));
        EXPECT_EQ(count_kind(STT_PARAMETER), SymbTable_get_parameters_num(table));
        EXPECT_EQ(count_kind(STT_FUNCTION), SymbTable_get_functions_num(table));
        EXPECT_EQ(count_kind(STT_VARIABLE_ARRAY), SymbCache_get_variable_arrays_num(table->cache));
        // Each symbol counts once here however many layers hold it.
        EXPECT_EQ((int)declared.size(), SymbTable_get_symbols_num(table));
        EXPECT_EQ(count_kind(STT_VARIABLE_ARRAY) > 0, SymbTable_contains_array_variables(table));

        for (unsigned int mask : MASKS) {
            EXPECT_EQ(expected_order(mask, false), table_order(mask, false)) << "mask " << mask;
        }
        // The filtered order is tested with two masks, to show that mask and filter both apply.
        for (unsigned int mask : {(unsigned int)STT_ALL, (unsigned int)STT_VAR}) {
            EXPECT_EQ(expected_order(mask, true), table_order(mask, true)) << "odd, mask " << mask;
        }

        // Layer order: policy 1 newest first, then policy 2 newest first, then the others in
        // creation order.
        std::vector<const ModelLayer*> sorted;
        for (const ModelLayer& layer : layers) {
            sorted.push_back(&layer);
        }
        // Policies 0 and 3 behave alike and share the last group. For layers created in the order
        // A, B, C, D, E with policies 0, 1, 2, 1, 2 the expected order is D, B, E, C, A.
        auto group = [](const ModelLayer* l) { return l->policy == 0 ? 3 : l->policy; };
        std::sort(sorted.begin(), sorted.end(), [&](const ModelLayer* a, const ModelLayer* b) {
            if (group(a) != group(b)) {
                return group(a) < group(b);
            }
            // Creation numbers are unique, so no two layers compare equal and the sorted order is
            // fully determined.
            return group(a) == 3 ? a->created < b->created : a->created > b->created;
        });
        std::vector<SymbLayer_ptr> expected_layers;
        for (const ModelLayer* layer : sorted) {
            expected_layers.push_back(layer->layer);
        }
        std::vector<SymbLayer_ptr> actual_layers;
        NodeList_ptr list = SymbTable_get_layers(table);
        for (ListIter_ptr iter = NodeList_get_first_iter(list); !ListIter_is_end(iter);
             iter = ListIter_get_next(iter)) {
            // The list stores its elements as nodes, so the layer pointers have to be cast back.
            actual_layers.push_back((SymbLayer_ptr)NodeList_get_elem_at(list, iter));
        }
        EXPECT_EQ(expected_layers, actual_layers);

        for (const ModelLayer& layer : layers) {
            check_layer(layer);
        }
        // Both logs hold every call since the fixture was set up, across all seeds. A missing,
        // extra or misplaced call thus keeps failing from the step where it happens.
        EXPECT_EQ(expected_calls, log.calls);
    }

    SymbTable_ptr table = nullptr;
    std::vector<node_ptr> names;
    // Maps a name node to its number, for the labels in the log and for the filter by odd numbers.
    std::map<node_ptr, int> index;
    node_ptr enum_values = nullptr;
    // Seeded anew at the start of each run. All random choices come from it, so a seed fixes the
    // whole sequence of steps.
    std::mt19937 rng;
    TriggerLog log;

    std::map<node_ptr, ModelSymbol> declared;
    // Holds the keys of the map of declared symbols, once each and in declaration order. Recording
    // and undeclaring must update both containers together.
    std::vector<node_ptr> order;
    std::set<node_ptr> removed;
    // Adding or erasing a layer can move the elements, so references to them are good within one
    // step only.
    std::vector<ModelLayer> layers;
    int created = 0;
    std::vector<std::string> expected_calls;
};

TEST_F(SymbTableModelTest, RandomStepsAgreeWithThePlainModel) {
    for (unsigned int seed : {1u, 2u, 3u}) {
        rng.seed(seed);
        for (int i = 0; i < 500; ++i) {
            step();
            check();
            if (HasFailure()) {
                // Stops at the first step that disagrees, as later checks would repeat the same
                // difference. The seed and the step tell where to look.
                FAIL() << "seed " << seed << ", step " << i;
            }
        }
        // Removing all the layers must leave the table empty, which the check after the loop
        // confirms. The next seed then goes on with the same table, whose names are mostly known
        // as removed.
        while (!layers.empty()) {
            remove_layer();
        }
        check();
    }
}

TEST_F(SymbTableModelTest, SymbolArrayGrowsAndShrinksAtItsThresholds) {
    // Created directly on the table, so the model knows nothing of it and the test compares with a
    // list of its own.
    SymbLayer_ptr layer = SymbTable_create_layer(table, "defines", SYMB_LAYER_POS_DEFAULT);
    for (int i = 0; i < 200; ++i) {
        SymbLayer_declare_define(layer, names[i], nullptr, num(i));
    }
    SymbCache_ptr cache = table->cache;
    // The 200 symbols fit into an array of 256 slots.
    EXPECT_EQ(256u, cache->symbols_allocated);
    for (int i = 0; i < 192; ++i) {
        SymbLayer_remove_define(layer, names[i]);
    }
    // Eight symbols are left and the array keeps its size. The next removal leaves seven and
    // crosses the threshold.
    EXPECT_EQ(256u, cache->symbols_allocated);
    SymbLayer_remove_define(layer, names[192]);
    EXPECT_EQ(128u, cache->symbols_allocated);
    // Before shrinking, the seven survivors sat in slots behind 193 removed ones. An index of 7
    // shows that they were moved together to the front.
    EXPECT_EQ(7u, cache->symbols_index);
    // The names 193 to 199, which must keep their relative order through the move.
    std::vector<node_ptr> survivors(names.begin() + 193, names.begin() + 200);
    EXPECT_EQ(survivors, table_order(STT_ALL, false));
    EXPECT_EQ(survivors, layer_order(layer, STT_ALL, false));
    // Positions were renewed: removing a survivor empties its own slot.
    SymbLayer_remove_define(layer, names[195]);
    // The survivors start at 193, so name 195 is at position 2. If the cache still used its old
    // position, a wrong slot would be emptied and the order below would differ.
    survivors.erase(survivors.begin() + 2);
    EXPECT_EQ(survivors, table_order(STT_ALL, false));
}

} // namespace
