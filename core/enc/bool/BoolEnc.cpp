/*
 * Turns the finite-domain variables of committed layers into Boolean ones and maps bit assignments
 * back to values. Committing a layer stores a tree of IFTHENELSE nodes over bits for an
 * enumeration, a bit list for a word or a shared marker for a Boolean, and declares the bits in a
 * companion layer. Bit lists, masks and decoding are derived from the stored encoding, so the
 * commit has to come first; removing the layer drops the encoding and what was cached from it.
 * Encodings of one environment share companion layers through counts, and the last encoding to go
 * releases the shared entries.
 */
#include "core/enc/bool/BoolEnc.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/symb_table/SymbLayer.h"
#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/enc/base/BaseEnc_private.h"
#include "core/enc/bool/BitValues.h"
#include "core/enc/bool/BoolEnc_private.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/opt/opt.h"
#include "core/set/set.h"
#include "core/utils/assoc.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/logger.h"
#include "core/utils/node_list.h"
#include "core/utils/stream_mgr.h"
#include "core/utils/ustring.h"
#include "core/utils/utils.h"
#include "core/utils/word_number.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Environment keys shared by every Boolean encoding of an environment.
#define BOOL_ENC_COUNTER "bool_enc_counter"
// A hash from companion layer to the number of encodings holding it, for layers that an encoding
// created itself.
#define BOOL_ENC_OWNED_LAYERS "bool_enc_owned_layers"
#define BOOL_ENC_BOOLEAN_TYPE "bool_enc_boolean_type"

namespace {

const char* const BOOL_LAYER_SUFFIX = "_bool";

BrannocEnv_ptr environment(const BoolEnc_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

template <typename T> T env_value(const BoolEnc_ptr self, const char* key) {
    return (T)BrannocEnv_get_value(environment(self), key);
}

NodeMgr_ptr nodes(const BoolEnc_ptr self) {
    return env_value<NodeMgr_ptr>(self, ENV_NODE_MGR);
}

ExprMgr_ptr expressions(const BoolEnc_ptr self) {
    return env_value<ExprMgr_ptr>(self, ENV_EXPR_MANAGER);
}

OptsHandler_ptr options(const BoolEnc_ptr self) {
    return env_value<OptsHandler_ptr>(self, ENV_OPTS_HANDLER);
}

SymbTable_ptr symb_table(const BoolEnc_ptr self) {
    return BASE_ENC(self)->symb_table;
}

hash_ptr owned_layers(const BoolEnc_ptr self) {
    return env_value<hash_ptr>(self, BOOL_ENC_OWNED_LAYERS);
}

// Gives 0 for a layer that is absent from the hash, such as a companion that existed before an
// encoding needed it. Such a layer is not counted later either, and the code here leaves it in the
// table.
int owned_count(const BoolEnc_ptr self, SymbLayer_ptr layer) {
    return (int)(intptr_t)find_assoc(owned_layers(self), (node_ptr)layer);
}

void set_owned_count(const BoolEnc_ptr self, SymbLayer_ptr layer, int count) {
    if (count == 0) {
        remove_assoc(owned_layers(self), (node_ptr)layer);
    } else {
        insert_assoc(owned_layers(self), (node_ptr)layer, (node_ptr)(intptr_t)count);
    }
}

void log_variable(const BoolEnc_ptr self, const char* fmt, node_ptr var) {
    if (opt_verbose_level_gt(options(self), 4)) {
        Logger_nlog(env_value<Logger_ptr>(self, ENV_LOGGER),
                    env_value<MasterPrinter_ptr>(self, ENV_WFF_PRINTER), fmt, var);
    }
}

// A symbolic constant, a number or a Boolean constant: a leaf of an encoding tree.
bool is_value(const BoolEnc_ptr self, node_ptr expr) {
    switch (node_get_type(expr)) {
    case NUMBER:
    case TRUE:
    case FALSE:
        return true;
    // The inner nodes of an encoding are never constants: no lookup on the walk down a tree.
    case IFTHENELSE:
    case UNSIGNED_WORD:
        return false;
    default:
        return SymbTable_is_symbol_constant(symb_table(self), expr);
    }
}

bool all_boolean_constants(node_ptr values) {
    for (; values != nullptr; values = cdr(values)) {
        int type = node_get_type(car(values));
        if (type != TRUE && type != FALSE) {
            return false;
        }
    }
    return true;
}

// The encoding tree at bit index k of the values at offset, offset + stride, ... (count of them);
// the bits used are added to *bits. The whole list is given at the top, for its Boolean test.
// Positions 1, 3, 5, ... of the values take the bit's then-branch, positions 0, 2, 4, ... its
// else-branch: the halves are strides of the one array, so no list is built per level.
node_ptr bool_enc_compute_set_encoding_aux(const BoolEnc_ptr self, node_ptr var,
                                           const std::vector<node_ptr>& values, size_t offset,
                                           size_t stride, size_t count, int k, node_ptr top_list,
                                           Set_t* bits) {
    // With five values v0 to v4 the top bit k sends v1 and v3 to the then-branch and v0, v2 and v4
    // to the else-branch. There bit k - 1 selects v2 or the pair v0, v4, which bit k - 2 splits.
    // So v2 is reached without testing bit k - 2, and paths differ in length whenever the count is
    // not a power of two.
    NodeMgr_ptr nodemgr = nodes(self);
    if (count == 0) {
        error_unreachable_code();
    }
    // A lone value needs no bit, so a one-value enumeration is encoded as the constant itself.
    if (count == 1) {
        return NodeMgr_find_atom(nodemgr, values[offset]);
    }
    node_ptr bit;
    // A Boolean range needs just one bit, so the variable serves as its own bit and no BIT node is
    // made. The test can succeed only in the top call, because the recursive calls pass no list.
    if (top_list != nullptr && (ExprMgr_is_boolean_range(expressions(self), top_list) ||
                                all_boolean_constants(top_list))) {
        bit = var;
    } else {
        bit = BoolEnc_make_var_bit(self, var, k);
    }
    *bits = Set_AddMember(*bits, bit);
    node_ptr then_tree = bool_enc_compute_set_encoding_aux(
        self, var, values, offset + stride, 2 * stride, count / 2, k - 1, nullptr, bits);
    node_ptr else_tree = bool_enc_compute_set_encoding_aux(self, var, values, offset, 2 * stride,
                                                           count - count / 2, k - 1, nullptr, bits);
    return NodeMgr_find_node(nodemgr, IFTHENELSE, NodeMgr_find_node(nodemgr, COLON, bit, then_tree),
                             else_tree);
}

node_ptr compute_set_encoding(const BoolEnc_ptr self, node_ptr var, node_ptr values, Set_t* bits) {
    std::vector<node_ptr> array;
    for (node_ptr cell = values; cell != nullptr; cell = cdr(cell)) {
        array.push_back(car(cell));
    }
    int count = (int)array.size();
    // The largest position, count - 1, fixes how many bits are needed, and the top call starts at
    // the highest index. For an empty list 0 is passed, so that -1 is not converted to a huge
    // unsigned number.
    int bit_count = Utils_log2_round((uint64_t)(count > 0 ? count - 1 : 0));
    return bool_enc_compute_set_encoding_aux(self, var, array, 0, 1, array.size(), bit_count - 1,
                                             values, bits);
}

// Declares the bit in the companion layer as a Boolean variable of the scalar variable's kind,
// unless the table knows it already.
void declare_bit(BoolEnc_ptr self, SymbLayer_ptr bool_layer, node_ptr var, node_ptr bit) {
    SymbTable_ptr table = symb_table(self);
    // The table can know the bit already: a Boolean-range variable is its own bit, and a companion
    // layer shared with another encoding may have been filled by that one.
    if (!SymbTable_is_symbol_var(table, bit)) {
        SymbType_ptr type = SymbType_create(environment(self), SYMB_TYPE_BOOLEAN, nullptr);
        if (SymbTable_is_symbol_input_var(table, var)) {
            SymbLayer_declare_input_var(bool_layer, bit, type);
        } else if (SymbTable_is_symbol_state_var(table, var)) {
            SymbLayer_declare_state_var(bool_layer, bit, type);
        } else {
            SymbLayer_declare_frozen_var(bool_layer, bit, type);
        }
    }
    // The marker is recorded even when nothing was declared, since each encoding has its own hash.
    // It makes the bit count as Boolean, with no further bits below it.
    insert_assoc(self->encodings, bit, bool_enc_boolean_marker(self));
}

void bool_enc_encode_var(BoolEnc_ptr self, SymbLayer_ptr layer, SymbLayer_ptr bool_layer,
                         node_ptr var) {
    NodeMgr_ptr nodemgr = nodes(self);
    SymbType_ptr type = SymbTable_get_var_type(symb_table(self), var);
    switch (SymbType_get_tag(type)) {
    case SYMB_TYPE_BOOLEAN:
        insert_assoc(self->encodings, var, bool_enc_boolean_marker(self));
        break;
    case SYMB_TYPE_ENUM: {
        node_ptr values = SymbType_get_enum_type_values(type);
        for (node_ptr value = values; value != nullptr; value = cdr(value)) {
            if (SymbLayer_can_declare_constant(layer, car(value))) {
                SymbLayer_declare_constant(layer, car(value));
            }
        }
        Set_t bits = Set_MakeEmpty();
        node_ptr tree = compute_set_encoding(self, var, values, &bits);
        for (Set_Iterator_t iter = Set_GetFirstIter(bits); !Set_IsEndIter(iter);
             iter = Set_GetNextIter(iter)) {
            declare_bit(self, bool_layer, var, Set_GetMember(bits, iter));
        }
        Set_ReleaseSet(bits);
        // Has to follow the declarations: for a Boolean range the variable is its own bit, and
        // declare_bit has just stored the marker under it, which the tree must replace.
        insert_assoc(self->encodings, var, tree);
        break;
    }
    case SYMB_TYPE_SIGNED_WORD:
    case SYMB_TYPE_UNSIGNED_WORD: {
        int width = SymbType_get_word_width(type);
        node_ptr bits = nullptr;
        // Consing from index 0 upwards leaves the highest index at the head: width 3 gives the
        // list 2, 1, 0. BoolEnc_get_value_from_var_bits relies on this order when it shifts the
        // bits in.
        for (int index = 0; index < width; ++index) {
            node_ptr bit = BoolEnc_make_var_bit(self, var, index);
            bits = NodeMgr_find_node(nodemgr, CONS, bit, bits);
        }
        // Declared from the most significant bit down.
        for (node_ptr cell = bits; cell != nullptr; cell = cdr(cell)) {
            declare_bit(self, bool_layer, var, car(cell));
        }
        // Signed words are stored under UNSIGNED_WORD as well; decoding takes the sign from the
        // variable's type.
        insert_assoc(
            self->encodings, var,
            NodeMgr_find_node(nodemgr, UNSIGNED_WORD, bits,
                              NodeMgr_find_node(nodemgr, NUMBER, NODE_FROM_INT(width), nullptr)));
        break;
    }
    // These types get no entry, so looking up their encoding later gives null and their bit list
    // is empty.
    case SYMB_TYPE_INTEGER:
    case SYMB_TYPE_REAL:
    case SYMB_TYPE_CONTINUOUS:
    case SYMB_TYPE_WORDARRAY:
    case SYMB_TYPE_ARRAY:
    case SYMB_TYPE_STRING:
    case SYMB_TYPE_INTARRAY:
        break;
    default:
        error_unreachable_code();
    }
}

void bool_enc_commit_layer(BaseEnc_ptr base, const char* layer_name) {
    BoolEnc_ptr self = BOOL_ENC(base);
    SymbTable_ptr table = symb_table(self);
    if (opt_verbose_level_ge(options(self), 3)) {
        Logger_log(env_value<Logger_ptr>(self, ENV_LOGGER), "BoolEnc committing layer '%s'\n",
                   layer_name);
    }
    base_enc_commit_layer(base, layer_name);
    SymbLayer_ptr layer = SymbTable_get_layer(table, layer_name);
    const char* bool_layer_name = BoolEnc_scalar_layer_to_bool_layer(self, layer_name);
    SymbLayer_ptr bool_layer = SymbTable_get_layer(table, bool_layer_name);
    // An existing companion layer with a count was made by a Boolean encoding and gains a holder;
    // one without a count stays uncounted. A new layer starts at 1 and takes the insertion policy
    // of its scalar layer.
    if (bool_layer != nullptr) {
        int count = owned_count(self, bool_layer);
        if (count > 0) {
            set_owned_count(self, bool_layer, count + 1);
        }
    } else {
        bool_layer =
            SymbTable_create_layer(table, bool_layer_name, SymbLayer_get_insert_policy(layer));
        set_owned_count(self, bool_layer, 1);
    }
    base_enc_commit_layer(base, bool_layer_name);

    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
        node_ptr var = SymbLayer_iter_get_symbol(layer, &iter);
        log_variable(self, "BoolEnc: encoding variable '%N'...\n", var);
        bool_enc_encode_var(self, layer, bool_layer, var);
    }
}

// The bits of a tree encoding, kept from the first walk over the tree: an enumeration of n values
// has a tree of n leaves and a handful of bits.
struct TreeBits {
    // The tree the list was built from, compared by pointer to notice that the variable has since
    // been encoded differently.
    node_ptr tree;
    NodeList_ptr bits;
};

void free_tree_bits(void* key, void* value, void* arg) {
    (void)key;
    (void)arg;
    // The hash owns the record and its list, which is why BoolEnc_get_var_bits hands out copies.
    auto known = (TreeBits*)value;
    NodeList_destroy(known->bits);
    delete known;
}

void forget_encoding(BoolEnc_ptr self, node_ptr var, bool is_enum) {
    if (find_assoc(self->encodings, var) == nullptr) {
        return;
    }
    // The bits are read from the encoding, so they have to be fetched before it is removed. The
    // call may also add an entry to the bit cache, hence the removal from tree_bits comes after
    // it.
    NodeList_ptr bits = BoolEnc_get_var_bits(self, var);
    for (ListIter_ptr iter = NodeList_get_first_iter(bits); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        remove_assoc(self->encodings, NodeList_get_elem_at(bits, iter));
    }
    NodeList_destroy(bits);
    remove_assoc(self->encodings, var);
    OAHash_remove(self->tree_bits, var);
    // BoolEnc_get_var_mask stores masks for enumerations alone, so other types have none to drop.
    if (is_enum) {
        remove_assoc(self->masks, var);
    }
}

void bool_enc_remove_layer(BaseEnc_ptr base, const char* layer_name) {
    BoolEnc_ptr self = BOOL_ENC(base);
    SymbTable_ptr table = symb_table(self);
    SymbLayer_ptr layer = SymbTable_get_layer(table, layer_name);
    SymbLayerIter iter;
    // The encodings go while the layer is still committed and the types of its variables can be
    // looked up; the layers are taken out of the encoding afterwards.
    for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
        node_ptr var = SymbLayer_iter_get_symbol(layer, &iter);
        SymbTypeKind tag = SymbType_get_tag(SymbTable_get_var_type(table, var));
        switch (tag) {
        case SYMB_TYPE_BOOLEAN:
        case SYMB_TYPE_ENUM:
        case SYMB_TYPE_SIGNED_WORD:
        case SYMB_TYPE_UNSIGNED_WORD:
            log_variable(self, "BoolEnc: removing encoding of variable '%N'...\n", var);
            forget_encoding(self, var, tag == SYMB_TYPE_ENUM);
            break;
        case SYMB_TYPE_INTEGER:
        case SYMB_TYPE_REAL:
        case SYMB_TYPE_CONTINUOUS:
        case SYMB_TYPE_ARRAY:
        case SYMB_TYPE_STRING:
        case SYMB_TYPE_INTARRAY:
            // Never encoded: nothing to forget.
            break;
        // Reported, but the loop goes on and the layer is still removed.
        case SYMB_TYPE_WORDARRAY:
            StreamMgr_print_error(env_value<StreamMgr_ptr>(self, ENV_STREAM_MANAGER),
                                  "Unable to booleanize WordArrays.\n");
            break;
        default:
            error_unreachable_code();
        }
    }
    const char* bool_layer_name = BoolEnc_scalar_layer_to_bool_layer(self, layer_name);
    base_enc_remove_layer(base, layer_name);
    base_enc_remove_layer(base, bool_layer_name);
    SymbLayer_ptr bool_layer = SymbTable_get_layer(table, bool_layer_name);
    if (bool_layer != nullptr) {
        int count = owned_count(self, bool_layer);
        // Each encoding gives back the hold it took at commit, and the one that finds the count at
        // 1 deletes the layer from the table. With two encodings the first removal takes the count
        // from 2 to 1 and the second deletes the layer. An uncounted layer stays in the table.
        if (count > 0) {
            set_owned_count(self, bool_layer, count - 1);
            if (count == 1) {
                SymbTable_remove_layer(table, bool_layer);
            }
        }
    }
}

void bool_enc_deinit(BoolEnc_ptr self) {
    free_assoc(self->encodings);
    free_assoc(self->masks);
    OAHash_destroy(self->tree_bits);
    NodeList_ptr committed = BASE_ENC(self)->committed;
    ListIter_ptr iter = NodeList_get_first_iter(committed);
    while (!ListIter_is_end(iter)) {
        ListIter_ptr next = ListIter_get_next(iter);
        auto layer = SYMB_LAYER(NodeList_get_elem_at(committed, iter));
        int count = owned_count(self, layer);
        // This encoding is the last holder. It takes the layer off the committed list itself, so
        // that base_enc_deinit does not meet a layer the table has already deleted.
        if (count == 1) {
            SymbLayer_removed_from_enc(layer);
            NodeList_remove_elem_at(committed, iter);
            set_owned_count(self, layer, 0);
            SymbTable_remove_layer(symb_table(self), layer);
        } else if (count > 1) {
            set_owned_count(self, layer, count - 1);
        }
        iter = next;
    }
    base_enc_deinit(BASE_ENC(self));
}

void bool_enc_finalize(Object_ptr object, void* arg) {
    (void)arg;
    auto self = BOOL_ENC(object);
    // Read now, as the environment is reached through the object, which is freed before the shared
    // entries are updated.
    BrannocEnv_ptr env = environment(self);
    bool_enc_deinit(self);
    MMfree(self);
    auto count = (int)(intptr_t)BrannocEnv_get_value(env, BOOL_ENC_COUNTER);
    // The last encoding of the environment takes the shared entries with it. The layer counts have
    // to outlive bool_enc_deinit, which reads them.
    if (count <= 1) {
        free_assoc((hash_ptr)BrannocEnv_remove_value(env, BOOL_ENC_OWNED_LAYERS));
        BrannocEnv_remove_value(env, BOOL_ENC_COUNTER);
        BrannocEnv_remove_value(env, BOOL_ENC_BOOLEAN_TYPE);
    } else {
        BrannocEnv_set_value(env, BOOL_ENC_COUNTER, (void*)(intptr_t)(count - 1));
    }
}

// The variable's bits in the order of a walk of its encoding.
void bool_enc_traverse_encoding(const BoolEnc_ptr self, node_ptr encoding, NodeList_ptr bits) {
    // Loops down the else-branches and recurses into the then-branches. A bit is entered where it
    // is first met, which for an enumeration lists the bits from the highest index down. The mask
    // computation needs this order, as it follows the list and the tree side by side.
    while (encoding != nullptr && encoding != bool_enc_boolean_marker(self) &&
           !is_value(self, encoding)) {
        switch (node_get_type(encoding)) {
        case IFTHENELSE: {
            node_ptr bit = car(car(encoding));
            if (!NodeList_belongs_to(bits, bit)) {
                NodeList_append(bits, bit);
            }
            bool_enc_traverse_encoding(self, cdr(car(encoding)), bits);
            encoding = cdr(encoding);
            break;
        }
        case UNSIGNED_WORD:
            for (node_ptr cell = car(encoding); cell != nullptr; cell = cdr(cell)) {
                NodeList_append(bits, car(cell));
            }
            return;
        default:
            error_unreachable_code();
        }
    }
}

bool is_tree(const BoolEnc_ptr self, node_ptr encoding) {
    return encoding != bool_enc_boolean_marker(self) && !is_value(self, encoding) &&
           node_get_type(encoding) == IFTHENELSE;
}

// Follows the bit list and the tree together, giving an expression that is true just for the
// assignments that stand for a value. With five values and bits a, b, c in list order, the third
// value is reached by a = 0, b = 1; c is not tested there, so c = 0 is demanded and c = 1
// rejected. Five of the eight assignments pass, one per value.
node_ptr bool_enc_get_var_mask_recur(BoolEnc_ptr self, node_ptr encoding, NodeList_ptr bits,
                                     ListIter_ptr position) {
    ExprMgr_ptr exprs = expressions(self);
    if (ListIter_is_end(position)) {
        return ExprMgr_true(exprs);
    }
    node_ptr bit = NodeList_get_elem_at(bits, position);
    ListIter_ptr next = ListIter_get_next(position);
    if (is_tree(self, encoding) && car(car(encoding)) == bit) {
        node_ptr then_mask = bool_enc_get_var_mask_recur(self, cdr(car(encoding)), bits, next);
        node_ptr else_mask = bool_enc_get_var_mask_recur(self, cdr(encoding), bits, next);
        return ExprMgr_ite(exprs, bit, then_mask, else_mask, symb_table(self));
    }
    // A bit the path does not test must be 0.
    node_ptr rest = bool_enc_get_var_mask_recur(self, encoding, bits, next);
    return ExprMgr_ite(exprs, bit, ExprMgr_false(exprs), rest, symb_table(self));
}

} // namespace

node_ptr bool_enc_boolean_marker(const BoolEnc_ptr self) {
    BrannocEnv_ptr env = environment(self);
    auto marker = (node_ptr)BrannocEnv_get_value(env, BOOL_ENC_BOOLEAN_TYPE);
    // Made on first use and then kept, so that pointer comparison works across the encodings of
    // the environment.
    if (marker == nullptr) {
        marker = NodeMgr_find_node(nodes(self), BOOLEAN, nullptr, nullptr);
        BrannocEnv_set_value(env, BOOL_ENC_BOOLEAN_TYPE, marker);
    }
    return marker;
}

BoolEnc_ptr BoolEnc_create(SymbTable_ptr symb_table) {
    auto self = (BoolEnc_ptr)MMalloc(sizeof(BoolEnc));
    base_enc_init(BASE_ENC(self), symb_table);
    BrannocEnv_ptr env = environment(self);
    // A missing counter reads as null and so as 0, which makes the first encoding create the
    // shared hash of layer counts.
    auto count = (int)(intptr_t)BrannocEnv_get_value(env, BOOL_ENC_COUNTER);
    BrannocEnv_set_value(env, BOOL_ENC_COUNTER, (void*)(intptr_t)(count + 1));
    if (count == 0) {
        BrannocEnv_set_value(env, BOOL_ENC_OWNED_LAYERS, new_assoc());
    }
    self->encodings = new_assoc();
    self->masks = new_assoc();
    self->tree_bits = OAHash_create(OAHash_pointer_eq_fun, OAHash_mixed_pointer_hash_fun,
                                    free_tree_bits, nullptr);
    OBJECT(self)->finalize = bool_enc_finalize;
    BASE_ENC(self)->commit_layer = bool_enc_commit_layer;
    BASE_ENC(self)->remove_layer = bool_enc_remove_layer;
    return self;
}

void BoolEnc_destroy(BoolEnc_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

const char* BoolEnc_scalar_layer_to_bool_layer(const BoolEnc_ptr self, const char* layer_name) {
    std::string name = std::string(layer_name) + BOOL_LAYER_SUFFIX;
    auto strings = env_value<UStringMgr_ptr>(self, ENV_STRING_MGR);
    // The text comes from the string manager because the local string is gone on return. A layer
    // named model gives model_bool.
    return UStringMgr_get_string_text(UStringMgr_find_string(strings, name.c_str()));
}

bool BoolEnc_is_bool_layer(const char* layer_name) {
    size_t length = std::strlen(layer_name);
    size_t suffix = std::strlen(BOOL_LAYER_SUFFIX);
    // Strictly longer, so the bare suffix does not pass as a companion's name. The length test
    // also keeps the comparison from starting before the beginning of the string.
    return length > suffix && std::strcmp(layer_name + length - suffix, BOOL_LAYER_SUFFIX) == 0;
}

node_ptr BoolEnc_make_var_bit(const BoolEnc_ptr self, node_ptr var, int index) {
    // The same variable and index give the same node, so bits can be compared and hashed by
    // pointer.
    return NodeMgr_find_node(nodes(self), BIT, var, NODE_FROM_INT(index));
}

bool BoolEnc_is_var_bit(const BoolEnc_ptr, node_ptr expr) {
    return node_get_type(expr) == BIT;
}

node_ptr BoolEnc_get_scalar_var_from_bit(const BoolEnc_ptr, node_ptr bit) {
    return car(bit);
}

int BoolEnc_get_index_from_bit(const BoolEnc_ptr, node_ptr bit) {
    return NODE_TO_INT(cdr(bit));
}

node_ptr BoolEnc_get_var_encoding(const BoolEnc_ptr self, node_ptr var) {
    return find_assoc(self->encodings, var);
}

bool BoolEnc_is_var_scalar(const BoolEnc_ptr self, node_ptr var) {
    // A variable without an encoding also counts as scalar, because null differs from the marker.
    return BoolEnc_get_var_encoding(self, var) != bool_enc_boolean_marker(self);
}

// The caller owns the returned list on both paths and has to destroy it. Boolean, one-value and
// unencoded variables give an empty list.
NodeList_ptr BoolEnc_get_var_bits(const BoolEnc_ptr self, node_ptr var) {
    node_ptr encoding = BoolEnc_get_var_encoding(self, var);
    if (encoding == nullptr || !is_tree(self, encoding)) {
        NodeList_ptr bits = NodeList_create();
        bool_enc_traverse_encoding(self, encoding, bits);
        return bits;
    }
    auto known = (TreeBits*)OAHash_lookup(self->tree_bits, var);
    if (known == nullptr || known->tree != encoding) {
        NodeList_ptr bits = NodeList_create();
        bool_enc_traverse_encoding(self, encoding, bits);
        known = new TreeBits{encoding, bits};
        OAHash_insert(self->tree_bits, var, known);
    }
    return NodeList_copy(known->bits);
}

node_ptr BoolEnc_get_var_mask(BoolEnc_ptr self, node_ptr var) {
    SymbType_ptr type = SymbTable_get_var_type(symb_table(self), var);
    // For a word or a Boolean each bit pattern stands for a value, so nothing has to be excluded.
    if (type == nullptr || !SymbType_is_enum(type)) {
        return ExprMgr_true(expressions(self));
    }
    node_ptr mask = find_assoc(self->masks, var);
    if (mask == nullptr) {
        NodeList_ptr bits = BoolEnc_get_var_bits(self, var);
        mask = bool_enc_get_var_mask_recur(self, BoolEnc_get_var_encoding(self, var), bits,
                                           NodeList_get_first_iter(bits));
        NodeList_destroy(bits);
        insert_assoc(self->masks, var, mask);
    }
    return mask;
}

node_ptr BoolEnc_get_values_bool_encoding(const BoolEnc_ptr self, node_ptr values, Set_t* bits) {
    // The bits are made from the determinization variable's name. They are neither declared nor
    // recorded here; the caller learns them from *bits, which has to be an initialised set, since
    // members are added to it.
    node_ptr var = SymbTable_get_determinization_var_name(symb_table(self));
    return compute_set_encoding(self, var, values, bits);
}

node_ptr BoolEnc_get_value_from_var_bits(const BoolEnc_ptr self, const BitValues_ptr bit_values) {
    node_ptr var = BitValues_get_scalar_var(bit_values);
    SymbType_ptr type = SymbTable_get_var_type(symb_table(self), var);
    node_ptr encoding = BoolEnc_get_var_encoding(self, var);
    if (SymbType_is_enum(type)) {
        while (encoding != nullptr) {
            switch (node_get_type(encoding)) {
            case FALSE:
            case TRUE:
            case ATOM:
            case NUMBER:
            case DOT:
                return encoding;
            case IFTHENELSE:
                switch (BitValues_get(bit_values,
                                      BoolEnc_get_index_from_bit(self, car(car(encoding))))) {
                case BIT_VALUE_FALSE:
                    encoding = cdr(encoding);
                    break;
                case BIT_VALUE_TRUE:
                // A don't care goes the way of 1. Either branch ends at a value of the
                // enumeration, so a free bit cannot spoil the result.
                case BIT_VALUE_DONTCARE:
                    encoding = cdr(car(encoding));
                    break;
                default:
                    error_unreachable_code();
                }
                break;
            default:
                error_unreachable_code();
            }
        }
        return nullptr;
    }
    if (SymbType_is_word(type)) {
        auto words = env_value<WordNumberMgr_ptr>(self, ENV_WORD_NUMBER_MGR);
        int width = SymbType_get_word_width(type);
        WordNumber_ptr value = WordNumberMgr_integer_to_word_number(words, 0, width);
        WordNumber_ptr one = WordNumberMgr_integer_to_word_number(words, 1, width);
        // The highest bit comes first and the word is shifted before each bit is added: width 3
        // with 1, 0, don't care runs through 1, 2, 5, the don't care counting as 1.
        for (node_ptr cell = car(encoding); cell != nullptr; cell = cdr(cell)) {
            value = WordNumberMgr_left_shift(words, value, 1);
            switch (BitValues_get(bit_values, BoolEnc_get_index_from_bit(self, car(cell)))) {
            case BIT_VALUE_FALSE:
                break;
            case BIT_VALUE_TRUE:
            case BIT_VALUE_DONTCARE:
                value = WordNumberMgr_or(words, value, one);
                break;
            default:
                error_unreachable_code();
            }
        }
        return NodeMgr_find_node(nodes(self),
                                 SymbType_is_unsigned_word(type) ? NUMBER_UNSIGNED_WORD
                                                                 : NUMBER_SIGNED_WORD,
                                 (node_ptr)value, nullptr);
    }
    error_unreachable_code();
}
