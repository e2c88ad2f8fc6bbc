// The simplifying constructors and the accessors of circuits.

#include "core/rbc/rbc_private.h"

#include "quarl/mm.h"

namespace {

// Builds circuits from shared vertices, with negation carried by the reference, so that circuits
// are compared with plain ==. The AND, IFF and ITE constructors first try to answer with a
// constant, an operand or a simpler circuit, and ask the Dag for a vertex only when no rule fits.
// OR, XOR and several cases of ITE are reduced to AND and IFF. The operands of AND and IFF are
// ordered by age before the lookup, so swapped arguments lead to the same vertex. The accessors
// read the vertex behind a reference.
inline Rbc_ptr neg(Rbc_ptr f) {
    return Dag_VertexNot(f);
}

inline bool is_complemented(Rbc_ptr f) {
    return Dag_VertexIsSet(f) != 0;
}

inline Rbc_t* vertex(Rbc_ptr f) {
    return Dag_VertexGetRef(f);
}

// Looks past the sign, so a negated conjunction answers true as well; reduce_and asks for the sign
// separately.
inline bool is_and_vertex(Rbc_ptr f) {
    return vertex(f)->symbol == RBCAND;
}

Rbc_ptr* new_sons(unsigned int count) {
    return (Rbc_ptr*)MMalloc(sizeof(Rbc_ptr) * count);
}

// Whether the vertex of l was made before the vertex of r: an order of operands that does not
// hang on where the allocator put the vertices.
bool made_before(Rbc_ptr l, Rbc_ptr r) {
    return vertex(l)->serial < vertex(r)->serial;
}

// The AND vertex of two operands after every rule has been tried; the older vertex first.
Rbc_ptr lookup_and(Rbc_Manager_ptr rbcm, Rbc_ptr l, Rbc_ptr r) {
    Rbc_ptr* sons = new_sons(2);
    if (made_before(l, r)) {
        sons[0] = l;
        sons[1] = r;
    } else {
        sons[0] = r;
        sons[1] = l;
    }
    return Dag_VertexLookup(rbcm->dag, RBCAND, nullptr, sons, 2);
}

// The conjunction of l and r with constant folding and the two-level rules; null when no rule
// gives a result and the AND vertex of the final pair is to be built.
Rbc_ptr reduce_and(Rbc_Manager_ptr rbcm, Rbc_ptr& l, Rbc_ptr& r) {
    // l and r belong to the caller: rewrites change them in place, and on null they hold the pair
    // to build. Each rewrite replaces an operand by one of its sons, perhaps negated, so the
    // operands shrink and the loop ends.
    for (;;) {
        // Level 1.
        if (l == r) {
            return l;
        }
        if (l == neg(r) || l == rbcm->zero || r == rbcm->zero) {
            return rbcm->zero;
        }
        if (l == rbcm->one) {
            return r;
        }
        if (r == rbcm->one) {
            return l;
        }
        // Level 2 rewrites go on to the next rules instead of restarting, so this flag forces
        // another round in which level 1 sees the new pair.
        bool rewritten = false;
        // Level 2, left operand.
        if (is_and_vertex(l)) {
            Rbc_ptr a = vertex(l)->sons[0];
            Rbc_ptr b = vertex(l)->sons[1];
            if (!is_complemented(l)) {
                // l is a AND b: the negation of either son contradicts it, and either son alone
                // adds nothing to it.
                if (r == neg(a) || r == neg(b)) {
                    return rbcm->zero;
                }
                if (r == b || r == a) {
                    return l;
                }
            } else if (r == a) {
                // a AND NOT (a AND b) equals a AND NOT b: r makes the shared son true, so only the
                // other son remains, negated.
                l = neg(b);
                rewritten = true;
            } else if (r == b) {
                l = neg(a);
                rewritten = true;
            } else if (neg(r) == a || neg(r) == b) {
                // r negates a son and so already makes NOT (a AND b) true; l adds nothing.
                return r;
            }
        }
        // Level 2, right operand, against the current left one.
        if (is_and_vertex(r)) {
            Rbc_ptr c = vertex(r)->sons[0];
            Rbc_ptr d = vertex(r)->sons[1];
            if (!is_complemented(r)) {
                if (l == neg(c) || l == neg(d)) {
                    return rbcm->zero;
                }
                if (l == d || l == c) {
                    return r;
                }
            } else if (c == l) {
                // The mirror of the left case: l makes c true, so NOT (c AND d) shrinks to NOT d.
                r = neg(d);
                rewritten = true;
            } else if (d == l) {
                r = neg(c);
                rewritten = true;
            } else if (c == neg(l) || d == neg(l)) {
                return l;
            }
        }
        // Level 3: two AND operands, by their signs. A rewrite restarts at once.
        if (is_and_vertex(l) && is_and_vertex(r)) {
            // The sons are read afresh, since level 2 may have replaced either operand.
            Rbc_ptr a = vertex(l)->sons[0];
            Rbc_ptr b = vertex(l)->sons[1];
            Rbc_ptr c = vertex(r)->sons[0];
            Rbc_ptr d = vertex(r)->sons[1];
            const bool lNegated = is_complemented(l);
            const bool rNegated = is_complemented(r);
            if (!lNegated && !rNegated) {
                // A son opposed to one on the other side makes the whole conjunction false.
                if (a == neg(c) || a == neg(d) || b == neg(c) || b == neg(d)) {
                    return rbcm->zero;
                }
                // A shared son is kept once. For x AND y with y AND z, c equals b, so r becomes z
                // and l stays x AND y.
                if (c == b || c == a) {
                    r = d;
                    continue;
                }
                if (d == b) {
                    l = a;
                    continue;
                }
                if (d == a) {
                    r = c;
                    continue;
                }
            } else if (!lNegated && rNegated) {
                // l makes c or d false here, so NOT (c AND d) follows from l.
                if (c == neg(a) || c == neg(b) || d == neg(a) || d == neg(b)) {
                    return l;
                }
                // l makes the shared son true, so only the other one matters: x AND y with NOT (z
                // AND y) leaves NOT z as r.
                if (d == b || d == a) {
                    r = neg(c);
                    continue;
                }
                if (c == b || c == a) {
                    r = neg(d);
                    continue;
                }
            } else if (lNegated && !rNegated) {
                // The two mixed cases again with the sides exchanged: here r decides the sons of
                // l.
                if (a == neg(c) || a == neg(d) || b == neg(c) || b == neg(d)) {
                    return r;
                }
                if (d == b || c == b) {
                    l = neg(a);
                    continue;
                }
                if (d == a || c == a) {
                    l = neg(b);
                    continue;
                }
            } else {
                // NOT (x AND y) AND NOT (x AND NOT y) is NOT x, whatever y is. All four pairings
                // are tried, as the sons are ordered by age and not by role.
                if ((d == a && c == neg(b)) || (c == a && d == neg(b))) {
                    return neg(a);
                }
                if ((d == b && c == neg(a)) || (c == b && d == neg(a))) {
                    return neg(b);
                }
            }
        }
        if (!rewritten) {
            return nullptr;
        }
    }
}

} // namespace

Rbc_ptr Rbc_GetOne(Rbc_Manager_ptr rbcm) {
    return rbcm->one;
}

Rbc_ptr Rbc_GetZero(Rbc_Manager_ptr rbcm) {
    return rbcm->zero;
}

bool Rbc_IsConstant(Rbc_Manager_ptr rbcm, Rbc_ptr f) {
    return f == rbcm->one || f == rbcm->zero;
}

// The table keeps one vertex per index, so repeated calls return the same reference. The index
// must not be negative, as it is used directly as a position in the table.
Rbc_ptr Rbc_GetIthVar(Rbc_Manager_ptr rbcm, int index) {
    if (index >= rbcm->varCapacity) {
        Rbc_ManagerReserve(rbcm, index + 1);
    }
    if (rbcm->varTable[index] == nullptr) {
        Rbc_ptr v = Dag_VertexInsert(rbcm->dag, RBCVAR, (char*)(intptr_t)index, nullptr, 0);
        Dag_VertexMark(v);
        rbcm->varTable[index] = v;
        rbcm->varCount++;
    }
    return rbcm->varTable[index];
}

Rbc_ptr Rbc_MakeNot(Rbc_Manager_ptr, Rbc_ptr f) {
    return neg(f);
}

// A sign of 1 negates the result after simplification, so both signs share one AND vertex.
Rbc_ptr Rbc_MakeAnd(Rbc_Manager_ptr rbcm, Rbc_ptr left, Rbc_ptr right, int sign) {
    Rbc_ptr l = left;
    Rbc_ptr r = right;
    Rbc_ptr result = reduce_and(rbcm, l, r);
    if (result == nullptr) {
        result = lookup_and(rbcm, l, r);
    }
    return rbc_not_if(result, sign);
}

Rbc_ptr Rbc_MakeOr(Rbc_Manager_ptr rbcm, Rbc_ptr left, Rbc_ptr right, int sign) {
    // De Morgan: l OR r is NOT (NOT l AND NOT r), hence the flipped sign, which must be 0 or 1.
    return Rbc_MakeAnd(rbcm, neg(left), neg(right), 1 - sign);
}

Rbc_ptr Rbc_MakeIff(Rbc_Manager_ptr rbcm, Rbc_ptr left, Rbc_ptr right, int sign) {
    Rbc_ptr result;
    if (left == right) {
        result = rbcm->one;
    } else if (left == neg(right)) {
        result = rbcm->zero;
    } else if (left == rbcm->zero) {
        result = neg(right);
    } else if (right == rbcm->zero) {
        result = neg(left);
    } else if (left == rbcm->one) {
        result = right;
    } else if (right == rbcm->one) {
        result = left;
    } else {
        // Both sons uncomplemented; the signs move to the result.
        Rbc_ptr l = vertex(left);
        Rbc_ptr r = vertex(right);
        Rbc_ptr* sons = new_sons(2);
        sons[0] = made_before(l, r) ? l : r;
        sons[1] = made_before(l, r) ? r : l;
        result = Dag_VertexLookup(rbcm->dag, RBCIFF, nullptr, sons, 2);
        // Each complemented operand flips an equivalence once, so two cancel out: NOT x IFF y
        // becomes NOT (x IFF y), while NOT x IFF NOT y is x IFF y.
        result = rbc_not_if(result, Dag_VertexIsSet(left) ^ Dag_VertexIsSet(right));
    }
    return rbc_not_if(result, sign);
}

Rbc_ptr Rbc_MakeXor(Rbc_Manager_ptr rbcm, Rbc_ptr left, Rbc_ptr right, int sign) {
    return Rbc_MakeIff(rbcm, left, right, 1 - sign);
}

// The tests run from constants to equal and opposite operands; each one replaces the choice by a
// two-operand circuit or by a branch alone.
Rbc_ptr Rbc_MakeIte(Rbc_Manager_ptr rbcm, Rbc_ptr i, Rbc_ptr t, Rbc_ptr e, int sign) {
    if (i == rbcm->one) {
        return rbc_not_if(t, sign);
    }
    if (i == rbcm->zero) {
        return rbc_not_if(e, sign);
    }
    if (t == rbcm->one) {
        return Rbc_MakeOr(rbcm, i, e, sign);
    }
    if (t == rbcm->zero) {
        return Rbc_MakeAnd(rbcm, neg(i), e, sign);
    }
    if (e == rbcm->one) {
        return Rbc_MakeOr(rbcm, neg(i), t, sign);
    }
    if (e == rbcm->zero) {
        return Rbc_MakeAnd(rbcm, i, t, sign);
    }
    if (i == t) {
        return Rbc_MakeOr(rbcm, i, e, sign);
    }
    if (i == e) {
        return Rbc_MakeAnd(rbcm, i, t, sign);
    }
    if (t == e) {
        return rbc_not_if(t, sign);
    }
    // With t = NOT i the choice is false whenever i holds and the then branch is taken, NOT i, is
    // true otherwise only through e, which leaves NOT i AND e.
    if (i == neg(t)) {
        return Rbc_MakeAnd(rbcm, neg(i), e, sign);
    }
    if (i == neg(e)) {
        return Rbc_MakeOr(rbcm, neg(i), t, sign);
    }
    // With opposite branches the result is t when i holds and NOT t otherwise, which is i IFF t.
    if (t == neg(e)) {
        return Rbc_MakeIff(rbcm, i, t, sign);
    }
    // No son is constant here, and no two are equal or opposite. Their order is kept, as each
    // position has its own role.
    Rbc_ptr* sons = new_sons(3);
    sons[0] = i;
    sons[1] = t;
    sons[2] = e;
    return rbc_not_if(Dag_VertexLookup(rbcm->dag, RBCITE, nullptr, sons, 3), sign);
}

// A vertex without sons returns f itself, sign included. Otherwise the sign of f is ignored, so a
// caller taking apart a negated circuit must account for it.
Rbc_ptr Rbc_GetLeftOpnd(Rbc_ptr f) {
    Rbc_t* v = vertex(f);
    return v->sons == nullptr ? f : v->sons[0];
}

// The last son, which for an ITE is the else branch; the left operand is then the condition.
Rbc_ptr Rbc_GetRightOpnd(Rbc_ptr f) {
    Rbc_t* v = vertex(f);
    return v->sons == nullptr ? f : v->sons[v->sonCount - 1];
}

// The index sits in the data pointer, where Rbc_GetIthVar put it. Negated variables give the same
// index, other vertices -1.
int Rbc_GetVarIndex(Rbc_ptr f) {
    Rbc_t* v = vertex(f);
    return v->symbol == RBCVAR ? (int)(intptr_t)v->data : -1;
}

void Rbc_Mark(Rbc_Manager_ptr, Rbc_ptr f) {
    Dag_VertexMark(f);
}

void Rbc_Unmark(Rbc_Manager_ptr, Rbc_ptr f) {
    Dag_VertexUnmark(f);
}

// This test and those below ignore the sign: Rbc_is_and also holds for a negated conjunction.
bool Rbc_is_top(Rbc_ptr f) {
    return vertex(f)->symbol == RBCTOP;
}

bool Rbc_is_var(Rbc_ptr f) {
    return vertex(f)->symbol == RBCVAR;
}

bool Rbc_is_and(Rbc_ptr f) {
    return vertex(f)->symbol == RBCAND;
}

bool Rbc_is_iff(Rbc_ptr f) {
    return vertex(f)->symbol == RBCIFF;
}

bool Rbc_is_ite(Rbc_ptr f) {
    return vertex(f)->symbol == RBCITE;
}
