/*
 * Holds one module instance of a hierarchy: its names, its parent and children, and lists of its
 * parameters, symbols, constraints, assignments and properties. A table of list fields drives
 * creation, copying, clean-up and destruction, and says for which lists the node also owns the
 * cells in them. Beside the three assignment lists runs a map from each assigned variable to the
 * kinds of assignment it has, which has to change together with those lists. Callers ask
 * HrcNode_can_declare_assign before they add an assignment. Nodes form a tree through parent
 * pointers and child lists, which the searches walk depth first.
 */
#include "core/hrc/HrcNode.h"

#include "core/cinit/brannoc_env.h"
#include "core/compile/compile_flatten.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/normalizers/master_normalizer.h"
#include "core/utils/assoc.h"
#include "core/utils/error_mgr.h"
#include "core/utils/fatal_reports.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

#include <vector>

typedef struct HrcNode_TAG {
    // Must stay the first member, because the object macros cast between the node and its base.
    EnvObject __parent__;

    // Borrowed: copies share the pointer and destruction leaves the table alone.
    SymbTable_ptr symbol_table;
    int lineno;
    node_ptr name;
    node_ptr instance_name;
    HrcNode_ptr parent;
    Olist_ptr formal_parameters;
    Olist_ptr actual_parameters;
    Olist_ptr state_variables;
    Olist_ptr input_variables;
    Olist_ptr frozen_variables;
    Olist_ptr frozen_functions;
    Olist_ptr defines;
    Olist_ptr array_defines;
    Olist_ptr init_exprs;
    Olist_ptr init_assign_exprs;
    Olist_ptr invar_exprs;
    Olist_ptr invar_assign_exprs;
    Olist_ptr trans_exprs;
    Olist_ptr next_assign_exprs;
    Olist_ptr justice_exprs;
    Olist_ptr compassion_exprs;
    Olist_ptr constants;
    Olist_ptr invar_properties;
    Olist_ptr ctl_properties;
    Olist_ptr ltl_properties;
    Olist_ptr psl_properties;
    Olist_ptr compute_properties;
    // Newest child first, since children are pushed in front. The list belongs to the node, but
    // HrcNode_destroy does not destroy the children in it.
    Slist_ptr child_hrc_nodes;
    // Maps a variable to its pair of assignment kinds. The pair cells belong to this node.
    hash_ptr assign_kinds;
    // An opaque pointer of the caller's: it is stored, copied and reset here but not freed.
    void* undef;
} HrcNode;

namespace {

// The lists in field order, with whether each owns its cells.
struct ListField {
    // A pointer to member, so that one loop can reach the same list in any node.
    Olist_ptr HrcNode::*field;
    bool owns_cells;
};

// A list field missing from this table would be neither created, copied nor freed. True means that
// the elements are cells of the node's own, freed with the list and duplicated on copying; false
// means that the elements are expressions the node only refers to. Compassion is true because its
// elements are pairs, while justice holds plain expressions.
const ListField list_fields[] = {
    {&HrcNode::formal_parameters, true},  {&HrcNode::actual_parameters, true},
    {&HrcNode::state_variables, true},    {&HrcNode::input_variables, true},
    {&HrcNode::frozen_variables, true},   {&HrcNode::frozen_functions, true},
    {&HrcNode::defines, true},            {&HrcNode::array_defines, true},
    {&HrcNode::init_exprs, false},        {&HrcNode::init_assign_exprs, true},
    {&HrcNode::invar_exprs, false},       {&HrcNode::invar_assign_exprs, true},
    {&HrcNode::trans_exprs, false},       {&HrcNode::next_assign_exprs, true},
    {&HrcNode::justice_exprs, false},     {&HrcNode::compassion_exprs, true},
    {&HrcNode::constants, false},         {&HrcNode::invar_properties, false},
    {&HrcNode::ctl_properties, false},    {&HrcNode::ltl_properties, false},
    {&HrcNode::psl_properties, false},    {&HrcNode::compute_properties, false},
};

BrannocEnv_ptr environment(const HrcNode_ptr self) {
    return EnvObject_get_environment(ENV_OBJECT(self));
}

NodeMgr_ptr node_manager(const HrcNode_ptr self) {
    return (NodeMgr_ptr)BrannocEnv_get_value(environment(self), ENV_NODE_MGR);
}

// Brings names to one common form, so that equal names can be compared by pointer.
node_ptr normalise(const HrcNode_ptr self, node_ptr name) {
    auto normalizer = (MasterNormalizer_ptr)BrannocEnv_get_value(environment(self), ENV_NODE_NORMALIZER);
    return MasterNormalizer_normalize_node(normalizer, name);
}

// Frees the element cells alone, not what their car and cdr refer to and not the list itself. A
// cell must occur only once in the list, as each occurrence is freed.
void free_cells(const HrcNode_ptr self, Olist_ptr list) {
    NodeMgr_ptr nodes = node_manager(self);
    for (Oiter it = Olist_first(list); !Oiter_is_end(it); it = Oiter_next(it)) {
        NodeMgr_free_node(nodes, (node_ptr)Oiter_element(it));
    }
}

// The pair of assignment kinds of a variable: CONS(first kind, second kind), 0 for none.
int first_kind(node_ptr pair) {
    return NODE_TO_INT(car(pair));
}

int second_kind(node_ptr pair) {
    return NODE_TO_INT(cdr(pair));
}

void drop_kinds(HrcNode_ptr self, node_ptr var) {
    // The pair is taken out of the map before it is freed, so the map does not keep a pointer to a
    // freed cell.
    node_ptr pair = remove_assoc(self->assign_kinds, var);
    if (pair != nullptr) {
        NodeMgr_free_node(node_manager(self), pair);
    }
}

enum StVisitResult free_pair(void* key, void* value, void* nodes) {
    (void)key;
    NodeMgr_free_node((NodeMgr_ptr)nodes, (node_ptr)value);
    // Makes the traversal remove the entry whose pair was just freed, which leaves an empty map
    // that can be used again.
    return ST_DELETE;
}

void clear_kinds(HrcNode_ptr self) {
    assoc_foreach(self->assign_kinds, free_pair, node_manager(self));
}

// Registers one assignment of the variable; a plain one for a variable that has any already is
// a fault of the caller, which must ask HrcNode_can_declare_assign first.
void hrc_node_insert_assign_hash(HrcNode_ptr self, node_ptr var, int kind) {
    node_ptr pair = find_assoc(self->assign_kinds, var);
    NodeMgr_ptr nodes = node_manager(self);
    // An invariant assignment fixes the variable in every state, so it has to be the variable's
    // only one.
    if (kind == INVAR) {
        if (pair != nullptr) {
            error_unreachable_code();
        }
        insert_assoc(self->assign_kinds, var, NodeMgr_cons(nodes, NODE_FROM_INT(INVAR), nullptr));
        return;
    }
    if (pair != nullptr) {
        // The first slot is taken, so the new kind goes into the second: an initial assignment
        // followed by a next one gives (SMALLINIT . NEXT). Nothing is checked here, and a third
        // kind would overwrite the second.
        setcdr(pair, NODE_FROM_INT(kind));
    } else {
        insert_assoc(self->assign_kinds, var, NodeMgr_cons(nodes, NODE_FROM_INT(kind), nullptr));
    }
}

// Withdraws the kind K of every assignment of the old list and frees the list and its cells.
void hrc_node_free_list_and_clear_assign_map(HrcNode_ptr self, Olist_ptr list, int kind) {
    if (kind != SMALLINIT && kind != NEXT && kind != INVAR) {
        error_unreachable_code();
    }
    // The kinds are withdrawn while the cells still exist, because the variable is read from each
    // cell; the cells are freed only after the loop.
    for (Oiter it = Olist_first(list); !Oiter_is_end(it); it = Oiter_next(it)) {
        node_ptr var = car((node_ptr)Oiter_element(it));
        node_ptr pair = find_assoc(self->assign_kinds, var);
        // Happens when the variable's last kind was withdrawn already, for example by an earlier
        // element of the same list.
        if (pair == nullptr) {
            continue;
        }
        // The kind is then the second one: withdrawing NEXT from (SMALLINIT . NEXT) leaves
        // (SMALLINIT . 0).
        if (first_kind(pair) != kind) {
            setcdr(pair, nullptr);
        } else if (second_kind(pair) != 0) {
            // The second kind moves up, so that a pair in the map always has its first slot
            // filled: withdrawing SMALLINIT from (SMALLINIT . NEXT) leaves (NEXT . 0).
            setcar(pair, cdr(pair));
            setcdr(pair, nullptr);
        } else {
            drop_kinds(self, var);
        }
    }
    free_cells(self, list);
    Olist_destroy(list);
}

// Gives the field that goes with a kind. Any kind other than SMALLINIT and NEXT ends at the
// invariant list, so callers must pass one of the three.
Olist_ptr HrcNode::*assign_list_of(int kind) {
    switch (kind) {
    case SMALLINIT:
        return &HrcNode::init_assign_exprs;
    case NEXT:
        return &HrcNode::next_assign_exprs;
    default:
        return &HrcNode::invar_assign_exprs;
    }
}

// Takes over the new list and its cells. The list must not be the one the node already holds,
// since that one is freed first.
void replace_assignments(HrcNode_ptr self, Olist_ptr list, int kind) {
    Olist_ptr old = self->*assign_list_of(kind);
    // An empty list stands in meanwhile, so the node does not point to the freed list while the
    // new kinds are being registered.
    self->*assign_list_of(kind) = Olist_create();
    // The old kinds must go before the new ones come. Otherwise replacing an invariant assignment
    // of x by another one of x would run into the check for a variable that is already assigned.
    hrc_node_free_list_and_clear_assign_map(self, old, kind);
    for (Oiter it = Olist_first(list); !Oiter_is_end(it); it = Oiter_next(it)) {
        hrc_node_insert_assign_hash(self, car((node_ptr)Oiter_element(it)), kind);
    }
    Olist_destroy(self->*assign_list_of(kind));
    self->*assign_list_of(kind) = list;
}

void add_assignment(HrcNode_ptr self, node_ptr assign, int kind) {
    // Registered first, so that an assignment refused there does not get into the list.
    hrc_node_insert_assign_hash(self, car(assign), kind);
    Olist_append(self->*assign_list_of(kind), assign);
}

// The node takes over the given list. It must be neither the current list nor, where cells are
// owned, share cells with it, because the old ones are freed before the field is set.
void replace_list(HrcNode_ptr self, Olist_ptr HrcNode::*field, Olist_ptr list, bool owns) {
    Olist_ptr old = self->*field;
    if (owns) {
        free_cells(self, old);
    }
    Olist_destroy(old);
    self->*field = list;
}

bool owns_cells(Olist_ptr HrcNode::*field) {
    for (const ListField& f : list_fields) {
        if (f.field == field) {
            return f.owns_cells;
        }
    }
    // Reached only for a field that is not in the table.
    return false;
}

// Returns the whole cell whose car is the name, not the name itself, or null if there is none.
// Both sides are normalised, so the name may be a different node of the same form; the first match
// wins.
node_ptr find_by_name(const HrcNode_ptr self, Olist_ptr list, node_ptr name) {
    node_ptr wanted = normalise(self, name);
    for (Oiter it = Olist_first(list); !Oiter_is_end(it); it = Oiter_next(it)) {
        node_ptr cell = (node_ptr)Oiter_element(it);
        if (normalise(self, car(cell)) == wanted) {
            return cell;
        }
    }
    return nullptr;
}

void hrc_node_init(HrcNode_ptr self, BrannocEnv_ptr env);
void hrc_node_deinit(HrcNode_ptr self);

// Object_destroy gets here through the finalize pointer set in hrc_node_init; the contents are
// released before the record.
void hrc_node_finalize(Object_ptr object, void* arg) {
    (void)arg;
    HrcNode_ptr self = HRC_NODE(object);
    hrc_node_deinit(self);
    MMfree(self);
}

// The record comes from a plain allocation, so each field has to get its value here.
void hrc_node_init(HrcNode_ptr self, BrannocEnv_ptr env) {
    env_object_init(ENV_OBJECT(self), env);
    OBJECT(self)->finalize = hrc_node_finalize;
    self->symbol_table = nullptr;
    self->lineno = 0;
    self->name = nullptr;
    self->instance_name = nullptr;
    self->parent = nullptr;
    for (const ListField& f : list_fields) {
        self->*f.field = Olist_create();
    }
    self->child_hrc_nodes = Slist_create();
    self->assign_kinds = new_assoc();
    self->undef = nullptr;
}

// The children are left alive; only the list that names them goes.
void hrc_node_deinit(HrcNode_ptr self) {
    for (const ListField& f : list_fields) {
        if (f.owns_cells) {
            free_cells(self, self->*f.field);
        }
        Olist_destroy(self->*f.field);
        self->*f.field = nullptr;
    }
    clear_kinds(self);
    free_assoc(self->assign_kinds);
    self->assign_kinds = nullptr;
    Slist_destroy(self->child_hrc_nodes);
    self->child_hrc_nodes = nullptr;
    self->undef = nullptr;
    // Must be last: freeing the cells and the pairs needs the node manager, which is reached
    // through the environment kept in this base.
    env_object_deinit(ENV_OBJECT(self));
}

} // namespace

HrcNode_ptr HrcNode_create(BrannocEnv_ptr env) {
    auto self = (HrcNode_ptr)MMalloc(sizeof(HrcNode));
    hrc_node_init(self, env);
    return self;
}

// Destroys this node alone. Neither the parent's child list nor the children's parent pointers are
// updated, so a node that stays in a tree should be unlinked first.
void HrcNode_destroy(HrcNode_ptr self) {
    Object_destroy(OBJECT(self), nullptr);
}

// Children go before their parent, whose list is still needed for the loop. Destroying a child
// does not alter that list, so the iteration stays valid.
void HrcNode_destroy_recur(HrcNode_ptr self) {
    for (Siter it = Slist_first(self->child_hrc_nodes); !Siter_is_end(it); it = Siter_next(it)) {
        HrcNode_destroy_recur(HRC_NODE(Siter_element(it)));
    }
    HrcNode_destroy(self);
}

// Brings the node back to the state it had after creation, in the same environment, and destroys
// the whole subtree below it.
void HrcNode_cleanup(HrcNode_ptr self) {
    self->symbol_table = nullptr;
    self->lineno = 0;
    self->name = nullptr;
    self->instance_name = nullptr;
    self->parent = nullptr;
    for (const ListField& f : list_fields) {
        // The assignment lists go through the plain replacement too, because all their kinds are
        // dropped together by clear_kinds below.
        replace_list(self, f.field, Olist_create(), f.owns_cells);
    }
    self->undef = nullptr;
    clear_kinds(self);
    for (Siter it = Slist_first(self->child_hrc_nodes); !Siter_is_end(it); it = Siter_next(it)) {
        HrcNode_destroy_recur(HRC_NODE(Siter_element(it)));
    }
    // The children have been destroyed, so their pointers must not stay in the list.
    Slist_clear(self->child_hrc_nodes);
}

// Copies the node without its place in the tree: the copy has no parent and no children.
HrcNode_ptr HrcNode_copy(const HrcNode_ptr self) {
    HrcNode_ptr copy = HrcNode_create(environment(self));
    copy->symbol_table = self->symbol_table;
    copy->lineno = self->lineno;
    copy->name = self->name;
    copy->instance_name = self->instance_name;
    NodeMgr_ptr nodes = node_manager(self);
    for (const ListField& f : list_fields) {
        for (Oiter it = Olist_first(self->*f.field); !Oiter_is_end(it); it = Oiter_next(it)) {
            node_ptr element = (node_ptr)Oiter_element(it);
            // Owned cells are duplicated, since both nodes will free theirs; car and cdr still
            // refer to the same expressions. Elements of the other lists are shared as they are.
            if (f.owns_cells) {
                element = NodeMgr_new_node(nodes, node_get_type(element), car(element),
                                           cdr(element));
            }
            Olist_append(copy->*f.field, element);
        }
    }
    // The kinds follow the copied assignments: every variable of the source's entries has one.
    struct Copier {
        hash_ptr target;
        NodeMgr_ptr nodes;
    } copier{copy->assign_kinds, nodes};
    // The pairs are duplicated for the same reason as the cells. The callback captures nothing, as
    // it must convert to a plain function pointer, so the target map and the node manager travel
    // in the argument.
    assoc_foreach(
        self->assign_kinds,
        [](void* key, void* value, void* arg) -> enum StVisitResult {
            auto* c = (Copier*)arg;
            node_ptr pair = (node_ptr)value;
            insert_assoc(c->target, (node_ptr)key, NodeMgr_cons(c->nodes, car(pair), cdr(pair)));
            return ST_CONTINUE;
        },
        &copier);
    copy->undef = self->undef;
    return copy;
}

// Only the module name changes; the instance name stays that of the source.
HrcNode_ptr HrcNode_copy_rename(const HrcNode_ptr self, node_ptr new_name) {
    HrcNode_ptr copy = HrcNode_copy(self);
    copy->name = new_name;
    return copy;
}

HrcNode_ptr HrcNode_recursive_copy(const HrcNode_ptr self) {
    HrcNode_ptr copy = HrcNode_copy(self);
    // Pushing reverses the order, so the children are taken oldest first. With the list c, b, a,
    // they are copied as a, b, c and end up as c, b, a again.
    Slist_ptr oldest_first = Slist_copy_reversed(self->child_hrc_nodes);
    for (Siter it = Slist_first(oldest_first); !Siter_is_end(it); it = Siter_next(it)) {
        HrcNode_ptr child = HrcNode_recursive_copy(HRC_NODE(Siter_element(it)));
        child->parent = copy;
        Slist_push(copy->child_hrc_nodes, child);
    }
    Slist_destroy(oldest_first);
    return copy;
}

void HrcNode_set_symbol_table(HrcNode_ptr self, SymbTable_ptr st) {
    self->symbol_table = st;
}

SymbTable_ptr HrcNode_get_symbol_table(const HrcNode_ptr self) {
    return self->symbol_table;
}

void HrcNode_set_lineno(HrcNode_ptr self, int lineno) {
    self->lineno = lineno;
}

int HrcNode_get_lineno(const HrcNode_ptr self) {
    return self->lineno;
}

void HrcNode_set_name(HrcNode_ptr self, node_ptr name) {
    self->name = name;
}

node_ptr HrcNode_get_name(const HrcNode_ptr self) {
    // Looks the name up in the node manager, so that callers can compare module names by pointer,
    // as the searches by module type do.
    return NodeMgr_find_atom(node_manager(self), self->name);
}

node_ptr HrcNode_get_crude_name(const HrcNode_ptr self) {
    // The name exactly as it was set, without that lookup.
    return self->name;
}

void HrcNode_set_instance_name(HrcNode_ptr self, node_ptr name) {
    self->instance_name = name;
}

node_ptr HrcNode_get_instance_name(const HrcNode_ptr self) {
    return self->instance_name;
}

void HrcNode_set_parent(HrcNode_ptr self, const HrcNode_ptr father) {
    // Sets one direction only; HrcNode_link_nodes also enters the child in the father's list.
    self->parent = father;
}

HrcNode_ptr HrcNode_get_parent(const HrcNode_ptr self) {
    return self->parent;
}

void HrcNode_set_undef(HrcNode_ptr self, void* undef) {
    self->undef = undef;
}

void* HrcNode_get_undef(const HrcNode_ptr self) {
    return self->undef;
}

// Generates replace, iterator and add functions for one list. Replacing hands the list over to the
// node and frees the old cells where the table says they are owned. An element added to an owning
// list belongs to the node from then on. The constants are defined by hand below, because their
// add function takes a chain.
#define HRC_NODE_LIST_DEFINITIONS(stem, add)                                                       \
    void HrcNode_replace_##stem(HrcNode_ptr self, Olist_ptr list) {                                \
        replace_list(self, &HrcNode::stem, list, owns_cells(&HrcNode::stem));                      \
    }                                                                                              \
    Oiter HrcNode_get_##stem##_iter(const HrcNode_ptr self) { return Olist_first(self->stem); }    \
    void add(HrcNode_ptr self, node_ptr element) { Olist_append(self->stem, element); }

HRC_NODE_LIST_DEFINITIONS(formal_parameters, HrcNode_add_formal_parameter)
HRC_NODE_LIST_DEFINITIONS(actual_parameters, HrcNode_add_actual_parameter)
HRC_NODE_LIST_DEFINITIONS(state_variables, HrcNode_add_state_variable)
HRC_NODE_LIST_DEFINITIONS(input_variables, HrcNode_add_input_variable)
HRC_NODE_LIST_DEFINITIONS(frozen_variables, HrcNode_add_frozen_variable)
HRC_NODE_LIST_DEFINITIONS(frozen_functions, HrcNode_add_frozen_function)
HRC_NODE_LIST_DEFINITIONS(defines, HrcNode_add_define)
HRC_NODE_LIST_DEFINITIONS(array_defines, HrcNode_add_array_define)
HRC_NODE_LIST_DEFINITIONS(init_exprs, HrcNode_add_init_expr)
HRC_NODE_LIST_DEFINITIONS(invar_exprs, HrcNode_add_invar_expr)
HRC_NODE_LIST_DEFINITIONS(trans_exprs, HrcNode_add_trans_expr)
HRC_NODE_LIST_DEFINITIONS(justice_exprs, HrcNode_add_justice_expr)
HRC_NODE_LIST_DEFINITIONS(compassion_exprs, HrcNode_add_compassion_expr)
HRC_NODE_LIST_DEFINITIONS(ctl_properties, HrcNode_add_ctl_property_expr)
HRC_NODE_LIST_DEFINITIONS(ltl_properties, HrcNode_add_ltl_property_expr)
HRC_NODE_LIST_DEFINITIONS(psl_properties, HrcNode_add_psl_property_expr)
HRC_NODE_LIST_DEFINITIONS(invar_properties, HrcNode_add_invar_property_expr)
HRC_NODE_LIST_DEFINITIONS(compute_properties, HrcNode_add_compute_property_expr)

#undef HRC_NODE_LIST_DEFINITIONS

// The assignment lists: the kinds follow every change.
#define HRC_NODE_ASSIGN_LIST_DEFINITIONS(stem, add, kind)                                         \
    void HrcNode_replace_##stem(HrcNode_ptr self, Olist_ptr list) {                                \
        replace_assignments(self, list, kind);                                                     \
    }                                                                                              \
    Oiter HrcNode_get_##stem##_iter(const HrcNode_ptr self) { return Olist_first(self->stem); }    \
    void add(HrcNode_ptr self, node_ptr assign) { add_assignment(self, assign, kind); }

HRC_NODE_ASSIGN_LIST_DEFINITIONS(init_assign_exprs, HrcNode_add_init_assign_expr, SMALLINIT)
HRC_NODE_ASSIGN_LIST_DEFINITIONS(invar_assign_exprs, HrcNode_add_invar_assign_expr, INVAR)
HRC_NODE_ASSIGN_LIST_DEFINITIONS(next_assign_exprs, HrcNode_add_next_assign_expr, NEXT)

#undef HRC_NODE_ASSIGN_LIST_DEFINITIONS

void HrcNode_replace_constants(HrcNode_ptr self, Olist_ptr list) {
    // False agrees with the table, where the constants are shared expressions and not cells of the
    // node.
    replace_list(self, &HrcNode::constants, list, false);
}

Oiter HrcNode_get_constants_iter(const HrcNode_ptr self) {
    return Olist_first(self->constants);
}

void HrcNode_add_constants(HrcNode_ptr self, node_ptr constants) {
    // Only the car of each cell is kept, so the chain itself remains the caller's. A null chain
    // adds nothing.
    for (node_ptr cell = constants; cell != nullptr; cell = cdr(cell)) {
        Olist_append(self->constants, car(cell));
    }
}

int HrcNode_get_formal_parameters_length(const HrcNode_ptr self) {
    return Olist_get_size(self->formal_parameters);
}

int HrcNode_get_actual_parameters_length(const HrcNode_ptr self) {
    return Olist_get_size(self->actual_parameters);
}

// Tells whether the variable may get one more assignment of the given kind; the insertion relies
// on this answer. With only an initial assignment present, NEXT is allowed, while SMALLINIT and
// INVAR are not.
bool HrcNode_can_declare_assign(const HrcNode_ptr self, node_ptr var_name, int assign_type) {
    node_ptr pair = find_assoc(self->assign_kinds, var_name);
    if (pair == nullptr) {
        return true;
    }
    if (second_kind(pair) != 0) {
        return false;
    }
    // An invariant assignment excludes every other one, whichever of the two comes first.
    if (assign_type == INVAR || first_kind(pair) == INVAR) {
        return false;
    }
    return assign_type != first_kind(pair);
}

void HrcNode_add_child_hrc_node(HrcNode_ptr self, HrcNode_ptr node) {
    // The child's parent pointer is not set here.
    Slist_push(self->child_hrc_nodes, node);
}

Slist_ptr HrcNode_get_child_hrc_nodes(const HrcNode_ptr self) {
    return self->child_hrc_nodes;
}

void HrcNode_set_child_hrc_nodes(HrcNode_ptr self, Slist_ptr list) {
    // Only the old list is destroyed. The old children live on, the parent pointers of old and new
    // ones stay as they are, and the new list belongs to the node.
    Slist_destroy(self->child_hrc_nodes);
    self->child_hrc_nodes = list;
}

void HrcNode_link_nodes(HrcNode_ptr father, HrcNode_ptr child) {
    child->parent = father;
    Slist_push(father->child_hrc_nodes, child);
}

// Takes the child out of the father and clears what belonged to that instantiation: parent,
// instance name and actual parameters. The child and its own subtree stay alive and are left to
// the caller.
void HrcNode_unlink_nodes(HrcNode_ptr father, HrcNode_ptr child) {
    child->parent = nullptr;
    child->instance_name = nullptr;
    // Repeats until nothing is removed, in case the child was entered more than once.
    while (Slist_remove(father->child_hrc_nodes, child)) {
    }
    if (!Olist_is_empty(child->actual_parameters)) {
        replace_list(child, &HrcNode::actual_parameters, Olist_create(), true);
    }
}

bool HrcNode_is_root(const HrcNode_ptr self) {
    return self->parent == nullptr;
}

HrcNode_ptr HrcNode_get_root(const HrcNode_ptr self) {
    // Follows the parent pointers upwards; a node without a parent is its own root.
    HrcNode_ptr node = self;
    while (node->parent != nullptr) {
        node = node->parent;
    }
    return node;
}

bool HrcNode_is_leaf(const HrcNode_ptr self) {
    return Slist_is_empty(self->child_hrc_nodes);
}

node_ptr HrcNode_get_flattened_instance_name(const HrcNode_ptr self) {
    std::vector<node_ptr> names;
    // The names are gathered from the node up to the root and then joined in reverse, so that the
    // outermost comes first. A root without a name, its child a and grandchild b give a.b for the
    // grandchild; if no node on the path has a name, the result is null.
    for (HrcNode_ptr node = self; node != nullptr; node = node->parent) {
        names.push_back(node->instance_name);
    }
    node_ptr result = nullptr;
    NodeMgr_ptr nodes = node_manager(self);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        // A root usually has no instance name, so missing names are skipped. One that is set does
        // count, unlike in the flattener, which starts from an empty context.
        if (*it != nullptr) {
            result = CompileFlatten_concat_contexts(environment(self), result,
                                                    NodeMgr_find_atom(nodes, *it));
        }
    }
    return result;
}

// Returns the first match in depth-first order, the node itself included. Names are compared by
// pointer, so the type must be a node as HrcNode_get_name returns it.
HrcNode_ptr HrcNode_find_hrc_node_by_mod_type(const HrcNode_ptr self, const node_ptr mod_type) {
    if (HrcNode_get_name(self) == mod_type) {
        return self;
    }
    for (Siter it = Slist_first(self->child_hrc_nodes); !Siter_is_end(it); it = Siter_next(it)) {
        HrcNode_ptr found = HrcNode_find_hrc_node_by_mod_type(HRC_NODE(Siter_element(it)), mod_type);
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

Olist_ptr HrcNode_find_hrc_nodes_by_mod_type(const HrcNode_ptr self, const node_ptr mod_type) {
    Olist_ptr result = Olist_create();
    if (HrcNode_get_name(self) == mod_type) {
        // The search does not go below a match, so a node of this type nested in another one is
        // not listed.
        Olist_append(result, self);
        return result;
    }
    for (Siter it = Slist_first(self->child_hrc_nodes); !Siter_is_end(it); it = Siter_next(it)) {
        Olist_ptr below = HrcNode_find_hrc_nodes_by_mod_type(HRC_NODE(Siter_element(it)), mod_type);
        // The matches of the subtree move into the result, after which the temporary list can go.
        // The final list is new and the caller's to destroy.
        Olist_concat(result, below);
        Olist_destroy(below);
    }
    return result;
}

HrcNode_ptr HrcNode_find_hrc_node_by_instance_name(const HrcNode_ptr self, node_ptr name) {
    // Compares the local instance name, not the full path, so where several instances share a name
    // the first in depth-first order is found. A node without a name is passed over, but its
    // children are still searched.
    if (self->instance_name != nullptr &&
        normalise(self, self->instance_name) == normalise(self, name)) {
        return self;
    }
    for (Siter it = Slist_first(self->child_hrc_nodes); !Siter_is_end(it); it = Siter_next(it)) {
        HrcNode_ptr found = HrcNode_find_hrc_node_by_instance_name(HRC_NODE(Siter_element(it)), name);
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

node_ptr HrcNode_find_var(HrcNode_ptr self, node_ptr name, int type) {
    switch (type) {
    case VAR:
        return find_by_name(self, self->state_variables, name);
    case FROZENVAR:
        return find_by_name(self, self->frozen_variables, name);
    case IVAR:
        return find_by_name(self, self->input_variables, name);
    default:
        // Does not return, which is why no value follows the switch.
        ErrorMgr_internal_error(
            (ErrorMgr_ptr)BrannocEnv_get_value(environment(self), ENV_ERROR_MANAGER),
            "HrcNode: %d is not a valid variable type!", type);
    }
}

node_ptr HrcNode_find_var_all(HrcNode_ptr self, node_ptr name) {
    // State variables are tried first, then frozen ones, then input ones.
    for (int type : {VAR, FROZENVAR, IVAR}) {
        node_ptr found = HrcNode_find_var(self, name, type);
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

node_ptr HrcNode_find_formal_parameter(HrcNode_ptr self, node_ptr name) {
    return find_by_name(self, self->formal_parameters, name);
}

node_ptr HrcNode_find_define(HrcNode_ptr self, node_ptr name) {
    return find_by_name(self, self->defines, name);
}

namespace {

// Compares the cell itself, so the caller passes the cell that a search returned and not the
// variable's name. The cell is not freed; once it is out of the list the node will not free it
// either, so it passes to the caller. Assignments to the variable are left as they are.
bool remove_every(Olist_ptr list, node_ptr cell) {
    bool removed = false;
    while (Olist_remove(list, cell)) {
        removed = true;
    }
    return removed;
}

} // namespace

bool HrcNode_remove_state_variable(HrcNode_ptr self, node_ptr var) {
    return remove_every(self->state_variables, var);
}

bool HrcNode_remove_frozen_variable(HrcNode_ptr self, node_ptr var) {
    return remove_every(self->frozen_variables, var);
}

bool HrcNode_remove_input_variable(HrcNode_ptr self, node_ptr var) {
    return remove_every(self->input_variables, var);
}

int HrcNode_get_state_vars_num(const HrcNode_ptr self) {
    return Olist_get_size(self->state_variables);
}

int HrcNode_get_input_vars_num(const HrcNode_ptr self) {
    return Olist_get_size(self->input_variables);
}

int HrcNode_get_frozen_vars_num(const HrcNode_ptr self) {
    return Olist_get_size(self->frozen_variables);
}

int HrcNode_get_constants_num(const HrcNode_ptr self) {
    return Olist_get_size(self->constants);
}

int HrcNode_get_defines_num(const HrcNode_ptr self) {
    // Array defines are held in a list of their own and not counted here.
    return Olist_get_size(self->defines);
}

int HrcNode_get_array_defines_num(const HrcNode_ptr self) {
    return Olist_get_size(self->array_defines);
}

int HrcNode_get_parameters_num(const HrcNode_ptr self) {
    // Counts the formal parameters; the actual ones declare no symbol.
    return Olist_get_size(self->formal_parameters);
}

int HrcNode_get_functions_num(const HrcNode_ptr self) {
    return Olist_get_size(self->frozen_functions);
}

int HrcNode_get_vars_num(const HrcNode_ptr self) {
    return HrcNode_get_state_vars_num(self) + HrcNode_get_input_vars_num(self) +
           HrcNode_get_frozen_vars_num(self);
}

// Adds up the lists that declare symbols, one per element, without looking for repeats: two state
// variables, one input variable, three defines and one formal parameter make 7.
int HrcNode_get_symbols_num(const HrcNode_ptr self) {
    return HrcNode_get_vars_num(self) + HrcNode_get_constants_num(self) +
           HrcNode_get_defines_num(self) + HrcNode_get_array_defines_num(self) +
           HrcNode_get_parameters_num(self) + HrcNode_get_functions_num(self);
}
