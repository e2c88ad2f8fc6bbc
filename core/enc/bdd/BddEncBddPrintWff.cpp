// A compact formula equivalent to a BDD: fully determined assignments first, then nested
// if-then-else on the remaining variables, enumerations split by value rather than by bit.

#include "core/enc/bdd/BddEnc_private.h"

#include "core/compile/symb_table/SymbTable.h"
#include "core/compile/symb_table/SymbType.h"
#include "core/enc/bool/BoolEnc.h"
#include "core/node/node.h"
#include "core/node/node_mgr.h"
#include "core/node/printers/master_printer.h"
#include "core/utils/error_mgr.h"
#include "core/wff/expr_mgr.h"
#include "quarl/mm.h"

#include <string>

namespace {

// Rewrites a BDD as an expression over a caller's list of variables. BddEnc_bdd_to_wff checks that
// list, expands words into bits and adds next-state names, then hands it to one BddToWff, whose
// convert and split call each other until only constants remain. convert peels off the assignments
// that the function forces and passes what is left to split, which branches on the top variable
// and converts each branch. Both work through one memo that lives as long as the conversion, so a
// subfunction reached along several paths is converted once.
struct BddToWff {
    BddEnc_ptr self;
    DDMgr_ptr dd;
    SymbTable_ptr table;
    BoolEnc_ptr bool_enc;
    NodeMgr_ptr nodes;
    ExprMgr_ptr exprs;
    // Borrowed from the caller, which must keep the list alive during the conversion. Words appear
    // as their bits, and a state variable is followed by its NEXT.
    NodeList_ptr names;
    hash_ptr memo; // BDD (one reference) -> expression

    ~BddToWff() {
        // The keys hold references in the manager, so they are released before the table goes. The
        // expressions are left alone, because the result handed to the caller is built from them.
        clear_assoc_and_free_entries_arg(memo, release_key, dd);
        free_assoc(memo);
    }

    static enum StVisitResult release_key(void* key, void* value, void* arg) {
        (void)value;
        bdd_free((DDMgr_ptr)arg, (bdd_ptr)key);
        return ST_DELETE;
    }

    node_ptr number(int n) const {
        return NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(n), nullptr);
    }

    // The literal of a Boolean variable or bit; a word bit as a cast of a one-bit selection.
    node_ptr literal(node_ptr name) const {
        // NEXT is taken off first, since bits are looked up by their current-state name, and put
        // back around the finished literal. Bit 3 of a word w thus gives a cast of w[3:3], or NEXT
        // of that cast.
        bool is_next = node_get_type(name) == NEXT;
        node_ptr base = is_next ? car(name) : name;
        node_ptr result = base;
        if (BoolEnc_is_var_bit(bool_enc, base)) {
            node_ptr word = BoolEnc_get_scalar_var_from_bit(bool_enc, base);
            SymbType_ptr type = SymbTable_get_var_type(table, word);
            if (type != nullptr && SymbType_is_word(type)) {
                int index = BoolEnc_get_index_from_bit(bool_enc, base);
                node_ptr range = NodeMgr_find_node(nodes, COLON, number(index), number(index));
                result = NodeMgr_find_node(nodes, CAST_BOOL,
                                           NodeMgr_find_node(nodes, BIT_SELECTION, word, range),
                                           nullptr);
            }
        }
        return is_next ? NodeMgr_find_node(nodes, NEXT, result, nullptr) : result;
    }

    bdd_ptr support_of(bdd_ptr f) const { return bdd_support(dd, f); }

    // Keeps in e only the names that e fixes completely; the conjunction of their assignments.
    bdd_ptr fully_determined(bdd_ptr essentials) const {
        BddEncHeld kept(dd, bdd_true(dd));
        BddEncHeld rest(dd, bdd_dup(essentials));
        BddEncHeld support(dd, support_of(rest.get()));
        BddEncHeld support_add(dd, bdd_to_add(dd, support.get()));
        for (ListIter_ptr iter = NodeList_get_first_iter(names); !ListIter_is_end(iter);
             iter = ListIter_get_next(iter)) {
            node_ptr name = NodeList_get_elem_at(names, iter);
            // The membership test takes an ADD, so support_add must be rebuilt whenever support
            // changes.
            if (!BddEnc_is_var_in_cube(self, name, support_add.get())) {
                continue;
            }
            BddEncListHeld single(NodeList_create_from_element(name));
            bdd_ptr assigned = nullptr;
            node_ptr chain = BddEnc_assign_symbols(self, rest.get(), single.get(), true, &assigned);
            free_list(nodes, chain);
            BddEncHeld assignment(dd, assigned);
            BddEncHeld assignment_support(dd, support_of(assignment.get()));
            // The support cube entails the assignment's cube only if it contains all its
            // variables. If x uses bits b0 and b1 but the essentials fix b0 alone, a value of x
            // that mentions b1 fails here and x is not kept.
            if (bdd_entailed(dd, support.get(), assignment_support.get())) {
                kept.reset(bdd_and(dd, kept.get(), assignment.get()));
                rest.reset(bdd_forsome(dd, rest.get(), assignment_support.get()));
                support.reset(support_of(rest.get()));
                support_add.reset(bdd_to_add(dd, support.get()));
                if (bdd_is_true(dd, rest.get())) {
                    break;
                }
            }
        }
        return kept.take();
    }

    node_ptr convert(bdd_ptr f) {
        node_ptr known = find_assoc(memo, (node_ptr)f);
        if (known != nullptr) {
            return known;
        }
        if (bdd_is_true(dd, f)) {
            return ExprMgr_true(exprs);
        }
        if (bdd_is_false(dd, f)) {
            return ExprMgr_false(exprs);
        }
        node_ptr result = ExprMgr_true(exprs);
        BddEncHeld g(dd, bdd_dup(f));
        // Essentials are the literals that f implies. For f = a & (b | c) this is a, the remaining
        // g is b | c, and the result becomes a & (b ? TRUE : c).
        BddEncHeld essentials(dd, bdd_compute_essentials(dd, g.get()));
        if (!bdd_is_true(dd, essentials.get()) && !bdd_is_false(dd, essentials.get())) {
            essentials.reset(fully_determined(essentials.get()));
        }
        bool shannon = true;
        if (!bdd_is_true(dd, essentials.get()) && !bdd_is_false(dd, essentials.get())) {
            node_ptr chain = BddEnc_assign_symbols(self, essentials.get(), names, true, nullptr);
            for (node_ptr cell = chain; cell != nullptr; cell = cdr(cell)) {
                node_ptr name = car(car(cell));
                node_ptr value = cdr(car(cell));
                node_ptr base = node_get_type(name) == NEXT ? car(name) : name;
                node_ptr term;
                // Booleans and word bits become a plain or negated literal; other variables become
                // an equality with their value.
                if (SymbTable_is_symbol_bool_var(table, base)) {
                    term = literal(name);
                    if (!ExprMgr_is_true(exprs, value)) {
                        term = ExprMgr_not(exprs, term);
                    }
                } else {
                    term = ExprMgr_equal(exprs, name, value, table);
                }
                result = ExprMgr_and(exprs, result, term);
            }
            free_list(nodes, chain);
            BddEncHeld support(dd, support_of(essentials.get()));
            // Dropping the fixed variables loses nothing, because f implies their assignment and
            // result already states it. If g is then true, the conjunction is the whole answer and
            // no split is needed.
            g.reset(bdd_forsome(dd, g.get(), support.get()));
            shannon = !bdd_is_true(dd, g.get());
        }
        if (shannon) {
            result = ExprMgr_and(exprs, result, split(g.get()));
        }
        // The key takes its own reference because callers release f soon after the call. Without
        // it the node could be reclaimed and reused for another function, and a later lookup would
        // return the wrong expression. Constants return earlier and are not stored.
        insert_assoc(memo, (node_ptr)bdd_dup(f), result);
        return result;
    }

    // The Shannon step on g's top variable.
    node_ptr split(bdd_ptr g) {
        int index = bdd_index(dd, g);
        // A readable index may still have no owner, so the name is checked for null as well.
        node_ptr var = BddEnc_has_var_at_index(self, index)
                           ? BddEnc_get_var_name_from_index(self, index)
                           : nullptr;
        if (var == nullptr) {
            ErrorMgr_internal_error(bdd_enc_errors(self),
                                    "BddEnc_bdd_to_wff: no variable at index %d\n", index);
        }
        bool is_next = node_get_type(var) == NEXT;
        node_ptr base = is_next ? car(var) : var;
        if (BoolEnc_is_var_bit(bool_enc, base)) {
            node_ptr scalar = BoolEnc_get_scalar_var_from_bit(bool_enc, base);
            SymbType_ptr type = SymbTable_get_var_type(table, scalar);
            // Only bits of non-word variables are split by value. Word bits and Boolean variables
            // go on to the two-way branch below.
            if (type != nullptr && !SymbType_is_word(type)) {
                return split_by_value(g, scalar, type, is_next);
            }
        }
        // The children of g's regular node, complemented when g is.
        bool complemented = bdd_iscomplement(dd, g) != 0;
        bdd_ptr then_child = bdd_then(dd, g);
        bdd_ptr else_child = bdd_else(dd, g);
        BddEncHeld then_part(dd, complemented ? bdd_not(dd, then_child) : bdd_dup(then_child));
        BddEncHeld else_part(dd, complemented ? bdd_not(dd, else_child) : bdd_dup(else_child));
        node_ptr else_expr = convert(else_part.get());
        node_ptr then_expr = convert(then_part.get());
        return ExprMgr_ite(exprs, literal(var), then_expr, else_expr, table);
    }

    node_ptr split_by_value(bdd_ptr g, node_ptr scalar, SymbType_ptr type, bool is_next) {
        node_ptr var = is_next ? NodeMgr_find_node(nodes, NEXT, scalar, nullptr) : scalar;
        BddEncHeld var_add(dd, BddEnc_expr_to_add(self, var, nullptr));
        BddEncHeld bits_add(dd, add_support(dd, var_add.get()));
        // The cube of the variables that encode var, in their next-state copies when var is a
        // NEXT. Quantifying them all at once removes var entirely from each branch, so the
        // recursion never meets its bits again.
        BddEncHeld bits(dd, add_to_bdd(dd, bits_add.get()));
        // The chain grows outwards from FALSE, so the last value is tested first: for values r, g,
        // b it is x = b, then x = g, then x = r. The conditions exclude each other, so this order
        // does not affect the meaning.
        node_ptr ite = ExprMgr_false(exprs);
        for (node_ptr values = SymbType_get_enum_type_values(type); values != nullptr;
             values = cdr(values)) {
            node_ptr condition = ExprMgr_equal(exprs, var, car(values), table);
            BddEncHeld condition_bdd(dd, BddEnc_expr_to_bdd(self, condition, nullptr));
            BddEncHeld restricted(dd, bdd_and_abstract(dd, g, condition_bdd.get(), bits.get()));
            // A value under which g cannot hold gets no branch and falls through to the final
            // FALSE.
            if (!bdd_is_false(dd, restricted.get())) {
                ite = ExprMgr_ite(exprs, condition, convert(restricted.get()), ite, table);
            }
        }
        return ite;
    }
};

std::string printed(BddEnc_ptr self, node_ptr n) {
    char* text = sprint_node(bdd_enc_wff_printer(self), n);
    // The text is copied before its buffer is freed; a null result prints as an empty string.
    std::string result = text != nullptr ? text : "";
    MMfree(text);
    return result;
}

} // namespace

node_ptr BddEnc_bdd_to_wff(BddEnc_ptr self, bdd_ptr f, NodeList_ptr vars) {
    SymbTable_ptr table = bdd_enc_symb_table(self);
    BoolEnc_ptr bool_enc = bdd_enc_bool_enc(self);
    NodeMgr_ptr nodes = bdd_enc_nodes(self);
    BddEncListHeld names(NodeList_create());
    // Next-state copies are added here, which is why the loop below rejects a NEXT given by the
    // caller: names are expected in current-state form.
    auto add_name = [&](node_ptr name) {
        NodeList_append(names.get(), name);
        if (SymbTable_is_symbol_state_var(table, name)) {
            NodeList_append(names.get(), NodeMgr_find_node(nodes, NEXT, name, nullptr));
        }
    };
    for (ListIter_ptr iter = NodeList_get_first_iter(vars); !ListIter_is_end(iter);
         iter = ListIter_get_next(iter)) {
        node_ptr var = NodeList_get_elem_at(vars, iter);
        if (node_get_type(var) == NEXT) {
            ErrorMgr_internal_error(bdd_enc_errors(self), "No NEXT variables allowed here (got %s)",
                                    printed(self, var).c_str());
        }
        if (BoolEnc_is_var_bit(bool_enc, var)) {
            ErrorMgr_internal_error(bdd_enc_errors(self),
                                    "No bit encoding variables allowed here (got %s)",
                                    printed(self, var).c_str());
        }
        SymbType_ptr type = SymbTable_get_var_type(table, var);
        // Listing a word by its bits lets fully_determined keep the bits that are fixed even when
        // the rest of the word is not.
        if (type != nullptr && SymbType_is_word(type)) {
            BddEncListHeld bits(BoolEnc_get_var_bits(bool_enc, var));
            for (ListIter_ptr bit = NodeList_get_first_iter(bits.get()); !ListIter_is_end(bit);
                 bit = ListIter_get_next(bit)) {
                add_name(NodeList_get_elem_at(bits.get(), bit));
            }
        } else {
            add_name(var);
        }
    }
    // Declared after names, so it is destroyed first and never outlives the list it borrows.
    BddToWff conversion{self,        self->dd,   table, bool_enc, nodes, bdd_enc_exprs(self),
                        names.get(), new_assoc()};
    return conversion.convert(f);
}
