/*
 * Turns equality and order atoms over integers and rationals into linear terms of the form "sum op
 * constant", and hands out the numeric ids by which variables and constraints are known.
 * Conversion walks both sides of an atom, drawing a variable id for each subterm it cannot split
 * further; the mapping methods then tie a constraint id to the atom or to a pair of terms. Atoms
 * and term pairs share one constraint counter. Releasing rolls the counters back instead of
 * keeping a free list, so ids must be given back in the reverse order of their creation.
 */
#include "zentrov/theory/la/linearterm.h"

#include "zentrov/terms/symboltag.h"
#include "zentrov/utils/varmethodsetter.h"

#include <ostream>
#include <sstream>

namespace zent {
namespace la {

namespace {

// Simplification is off for this call because make_linear throws on an atom that is neither an
// equality nor an order, and a simplified equality may be neither.
const Term* plain_equality(TermManager& mgr, const Term* a, const Term* b) {
    VarMethodSetter<bool, TermManager> off(&mgr, &TermManager::enable_simplifications, false,
                                           mgr.is_simplification_enabled());
    return mgr.make_equal(a, b);
}

// Whether 0 op k holds.
int holds(int op, const QNumber& k) {
    int s = sgn(k); // compare 0 with k: 0 op k
    switch (op) {
    case LinearTerm::LT:
        return s > 0;
    case LinearTerm::LE:
        return s >= 0;
    case LinearTerm::EQ:
        return s == 0;
    case LinearTerm::NE:
        return s != 0;
    case LinearTerm::GE:
        return s <= 0;
    case LinearTerm::GT:
        return s < 0;
    // With -1 for an unknown op, is_true and is_false both answer false.
    default:
        return -1;
    }
}

} // namespace

// Logical negation: not (x <= 4) is x > 4. The table is indexed by the value of Op, so it must
// follow the order of the enum.
LinearTerm::Op LinearTerm::invert_op(int o) {
    static const Op inverted[] = {GE, GT, NE, EQ, LT, LE};
    return o >= 0 && o <= 5 ? inverted[o] : EQ;
}

// Mirrors the relation, as multiplying both sides by -1 does: x <= 4 becomes -x >= -4, while EQ
// and NE stay.
LinearTerm::Op LinearTerm::flip_op(int o) {
    static const Op flipped[] = {GT, GE, EQ, NE, LE, LT};
    return o >= 0 && o <= 5 ? flipped[o] : EQ;
}

// Without variables the left side is 0, so the constant decides: 0 <= 3 is true, 0 <= -2 is not. A
// term with variables is neither true nor false here.
bool LinearTerm::is_true() const {
    return equation.empty() && holds(op, constant) == 1;
}

bool LinearTerm::is_false() const {
    return equation.empty() && holds(op, constant) == 0;
}

std::string LinearTerm::to_str() const {
    std::ostringstream out;
    if (op == NE) {
        out << "!(";
    }
    bool first = true;
    for (const Equation::VarCoeff& e : equation) {
        if (!first) {
            out << " + ";
        }
        first = false;
        out << e.coeff << "*x" << e.var;
    }
    // NE shares the sign of EQ because the surrounding !( ) already negates it.
    static const char* names[] = {"<", "<=", "=", "=", ">=", ">"};
    out << ' ' << (op >= 0 && op <= 5 ? names[op] : "?") << ' ' << constant;
    if (op == NE) {
        out << ')';
    }
    return out.str();
}

std::ostream& operator<<(std::ostream& out, const LinearTerm& lt) {
    return out << lt.to_str();
}

// Both counters start at 1, since 0 means "no id" to the lookups.
LinearTermMapper::LinearTermMapper(TermManager& mgr)
    : term_manager_(mgr), logger_(new Logger()), owns_logger_(true), next_constraint_(1),
      next_var_(1), kept_(1), interface_equality_(plain_equality) {}

LinearTermMapper::~LinearTermMapper() {
    if (owns_logger_) {
        delete logger_;
    }
}

// The caller keeps ownership of the new logger; the destructor deletes only the one made by the
// constructor.
void LinearTermMapper::set_logger(Logger* logger) {
    if (owns_logger_) {
        delete logger_;
    }
    logger_ = logger;
    owns_logger_ = false;
}

Logger& LinearTermMapper::log(int level) {
    return (*logger_)("MAPPER") << loglevel(level) << "MAPPER - ";
}

int LinearTermMapper::variable(const Term* t, bool lookup_only) {
    auto it = term_to_var_.find(t);
    if (it != term_to_var_.end()) {
        return it->second;
    }
    if (lookup_only) {
        return 0;
    }
    int v = next_var_++;
    term_to_var_[t] = v;
    var_to_term_[v] = t;
    return v;
}

// Binds v without moving next_var_, so the call does not reserve v against later allocation.
void LinearTermMapper::set_variable(int v, const Term* t) {
    term_to_var_[t] = v;
    var_to_term_[v] = t;
}

const Term* LinearTermMapper::term(int v) const {
    auto it = var_to_term_.find(v);
    return it == var_to_term_.end() ? nullptr : it->second;
}

// Releases the variables from v upwards, despite the name.
void LinearTermMapper::free_vars_upto(int v) {
    for (int i = next_var_ - 1; i >= v; --i) {
        auto it = var_to_term_.find(i);
        if (it != var_to_term_.end()) {
            term_to_var_.erase(it->second);
            var_to_term_.erase(i);
        }
        // Nonlinear variables are recorded in ascending order and the loop descends, so a match
        // can only be at the back.
        if (!nonlinear_vars_.empty() && nonlinear_vars_.back() == i) {
            nonlinear_vars_.pop_back();
        }
    }
    next_var_ = v > kept_ ? v : kept_;
}

// Variables gather on the left and numbers on the right. For x + 3 <= 2*y + 7 the left side gives
// x and constant -3; the right side, entered with factor -1, gives -2*y and raises the constant to
// 4: x - 2*y <= 4.
LinearTerm LinearTermMapper::make_linear(const Term* atom, bool negated) {
    TermManager& mgr = term_manager_;
    const Symbol* s = atom->get_symbol();
    LinearTerm::Op op;
    if (mgr.is_equality(s, nullptr)) {
        op = LinearTerm::EQ;
    } else if (s == mgr.get_rational_order_symbol() || s == mgr.get_integer_order_symbol()) {
        op = LinearTerm::LE;
    } else {
        throw error("unsupported symbol: ") << s->get_name();
    }
    LinearTerm lt;
    lt.term = atom;
    lt.negated = negated;
    lt.op = negated ? LinearTerm::invert_op(op) : op;
    const DataType* int_type = mgr.get_integer_type();
    const DataType* real_type = mgr.get_rational_type();
    const Symbol* plus[] = {mgr.get_rational_sum_symbol(), mgr.get_integer_sum_symbol()};
    const Symbol* times[] = {mgr.get_rational_product_symbol(), mgr.get_integer_product_symbol()};
    bool all_integer = true;
    std::vector<std::pair<const Term*, QNumber>> work;
    QNumber k;
    auto add_leaf = [&](const Term* u, const QNumber& c, bool nonlinear) {
        int before = next_var_;
        int v = variable(u, false);
        // v equals before only if variable() has just created it, so a product met again is not
        // recorded twice.
        if (nonlinear && v == before) {
            nonlinear_vars_.push_back(v);
        }
        lt.equation.add_var(c, v);
    };
    for (int side = 0; side < 2; ++side) {
        work.emplace_back(atom->get_child(side), QNumber(side == 0 ? 1L : -1L));
        while (!work.empty()) {
            const Term* u = work.back().first;
            QNumber c = std::move(work.back().second);
            work.pop_back();
            const Symbol* us = u->get_symbol();
            const DataType* type = us->get_output_type();
            if (type != int_type && type != real_type) {
                throw error("unknown term type: ") << u->to_str();
            }
            if (mgr.is_number(us, &k)) {
                lt.constant -= c * k;
                continue;
            }
            bool is_plus = us == plus[0] || us == plus[1];
            bool is_times = us == times[0] || us == times[1];
            SymbolTag::tag tag = mgr.get_tag(us);
            // Sums and products of other kinds are refused here; otherwise they would pass as
            // plain variables.
            if ((tag == SymbolTag::PLUS || tag == SymbolTag::TIMES) && !is_plus && !is_times) {
                throw error("unsupported term: ") << u->to_str();
            }
            if (is_plus) {
                work.emplace_back(u->get_child(0), c);
                // The move must come second, as the line before still copies c.
                work.emplace_back(u->get_child(1), std::move(c));
                continue;
            }
            if (is_times) {
                const Term* a = u->get_child(0);
                const Term* b = u->get_child(1);
                if (mgr.is_number(a->get_symbol(), &k)) {
                    work.emplace_back(b, c * k);
                } else if (mgr.is_number(b->get_symbol(), &k)) {
                    work.emplace_back(a, c * k);
                } else {
                    // A product of two non-numbers is treated as one variable.
                    add_leaf(u, c, true);
                }
            } else {
                add_leaf(u, c, false);
            }
            // Sums and numbers have left the loop body by now, so a sum is judged by its parts.
            if (type != int_type) {
                all_integer = false;
            }
        }
    }
    // The sum is taken to have integer values only, so a bound can move to the nearest integer and
    // strict relations disappear. Equalities keep a fractional constant.
    if (all_integer) {
        QNumber& b = lt.constant;
        switch (lt.op) {
        case LinearTerm::LE:
            b = b.floor();
            break;
        // x < 5 becomes x <= 4, and x < 5/2 becomes x <= 2; only an integer bound needs the extra
        // step down.
        case LinearTerm::LT:
            if (b.is_integer()) {
                b -= 1L;
            }
            lt.op = LinearTerm::LE;
            b = b.floor();
            break;
        case LinearTerm::GE:
            if (!b.is_integer()) {
                b = b.floor() + 1L;
            }
            break;
        // x > 4 becomes x >= 5, and x > 5/2 becomes x >= 3. A negated integer order atom arrives
        // here.
        case LinearTerm::GT:
            if (b.is_integer()) {
                b += 1L;
            }
            lt.op = LinearTerm::GE;
            if (!b.is_integer()) {
                b = b.floor() + 1L;
            }
            break;
        default:
            break;
        }
    }
    return lt;
}

// Succeeds only if every variable was known already. On false, out is still filled, but may name
// variables that were just released.
bool LinearTermMapper::get_linear(const Term* atom, LinearTerm& out) {
    int before = next_var_;
    out = make_linear(atom, false);
    if (next_var_ != before) {
        free_vars_upto(before);
        return false;
    }
    return true;
}

// c needs a literal bound by map_term, because the atom is rebuilt from it.
LinearTerm LinearTermMapper::linear_term(int c) {
    TheoryLit lit = constraint_to_lit(c);
    return make_linear(lit.get_term(), lit.is_negated());
}

// An atom has separate ids for its two polarities, and mapping it again returns the same id.
// Without bind_literal a new id has no literal, so constraint_to_lit yields tlit_Undef.
int LinearTermMapper::map_term(const Term* atom, bool negated, LinearTerm* out, bool bind_literal) {
    // Made first, so that an atom that is no linear constraint takes no id.
    if (out) {
        *out = make_linear(atom, negated);
    }
    std::pair<int, int>& ids = atom_constraints_[atom];
    int& slot = negated ? ids.second : ids.first;
    int id = slot;
    if (id == 0) {
        id = next_constraint_++;
        slot = id;
        Logger& l = log(2) << "term: " << outtlit{&term_manager_, TheoryLit(atom, negated)};
        if (out) {
            l << " mapped to: " << *out << " (constr: ";
        } else {
            l << " mapped to: NULL (constr: ";
        }
        l << id << ")" << endlog;
    }
    if (bind_literal) {
        std::size_t i = static_cast<std::size_t>(id);
        if (i >= constraint_lits_.size()) {
            // Grows at least twofold, filling the gaps with tlit_Undef so that unbound ids are
            // recognisable.
            constraint_lits_.resize(std::max(2 * constraint_lits_.size(), i + 1), tlit_Undef);
        }
        TheoryLit lit(atom, negated);
        constraint_lits_[i] = lit;
        lit_constraints_[lit] = id;
    }
    return id;
}

void LinearTermMapper::unmap_term(const Term* atom) {
    log(2) << "unmapping term: " << atom << endlog;
    auto it = atom_constraints_.find(atom);
    if (it == atom_constraints_.end()) {
        return;
    }
    std::pair<int, int> ids = it->second;
    for (int id : {ids.first, ids.second}) {
        if (id != 0 && static_cast<std::size_t>(id) < constraint_lits_.size() &&
            constraint_lits_[static_cast<std::size_t>(id)] != tlit_Undef) {
            lit_constraints_.erase(constraint_lits_[static_cast<std::size_t>(id)]);
            constraint_lits_[static_cast<std::size_t>(id)] = tlit_Undef;
        }
    }
    // Numbering resumes at the released id, so constraints created after it must be gone already,
    // or their ids would be issued twice.
    next_constraint_ = ids.first != 0 ? ids.first : ids.second;
    atom_constraints_.erase(atom);
}

TheoryLit LinearTermMapper::constraint_to_lit(int c) const {
    if (c < 0 || static_cast<std::size_t>(c) >= constraint_lits_.size()) {
        return tlit_Undef;
    }
    return constraint_lits_[static_cast<std::size_t>(c)];
}

int LinearTermMapper::lit_to_constraint(TheoryLit l) const {
    auto it = lit_constraints_.find(l);
    return it == lit_constraints_.end() ? 0 : it->second;
}

// The argument is ignored: the highest id is the one given back.
void LinearTermMapper::free_constraint(int) {
    --next_constraint_;
}

// The flag hides the function of the same name. When true, the equality is made under the
// manager's current simplification setting; otherwise the configured builder makes it.
int LinearTermMapper::map_teq(const Term* first, const Term* second, LinearTerm* out,
                              bool plain_equality) {
    int& id = teq_constraints_[TEqKey{first, second}];
    if (id == 0) {
        id = next_constraint_++;
    }
    // Copied so that the return value does not depend on a reference into the table while terms
    // are built.
    int result = id;
    if (out) {
        const Term* e = plain_equality ? term_manager_.make_equal(first, second)
                                       : interface_equality_(term_manager_, first, second);
        *out = make_linear(e, false);
    }
    return result;
}

// The pair must be mapped and hold the newest id, as the counter drops by one without a check.
// origin serves only the log.
void LinearTermMapper::unmap_teq(const Term* first, const Term* second, const void* origin) {
    log(2) << "unmapping theory eq: " << origin << endlog;
    teq_constraints_.erase(TEqKey{first, second});
    --next_constraint_;
}

} // namespace la
} // namespace zent
