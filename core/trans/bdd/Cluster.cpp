/*
 * Creates, copies, compares and frees reference-counted cluster records, plain and IWLS95 alike,
 * behind the object layer. Creation fills the finalize and copy slots, and Cluster_destroy and
 * Cluster_copy go through Object_destroy and Object_copy, so one call serves both classes. Getters
 * and setters take a new reference to a non-null BDD, which leaves the caller's own reference for
 * the caller to free.
 */
#include "core/trans/bdd/Cluster_private.h"

#include "core/dd/dd.h"
#include "core/utils/object_private.h"
#include "quarl/mm.h"

namespace {

void cluster_finalize(Object_ptr object, void* dd) {
    cluster_deinit(CLUSTER(object), (DDMgr_ptr)dd);
    MMfree(object);
}

Object_ptr cluster_copy(const Object_ptr object) {
    auto copy = (Cluster_ptr)MMalloc(sizeof(Cluster));
    cluster_copy_aux(CLUSTER(object), copy);
    return OBJECT(copy);
}

// Needs its own allocation size: a block of sizeof(Cluster) would have no room for benefit, which
// cluster_copy_aux does not copy.
Object_ptr cluster_iwls95_copy(const Object_ptr object) {
    auto copy = (ClusterIwls95_ptr)MMalloc(sizeof(ClusterIwls95));
    cluster_copy_aux(CLUSTER(object), CLUSTER(copy));
    copy->benefit = CLUSTER_IWLS95(object)->benefit;
    return OBJECT(copy);
}

bdd_ptr dup_or_null(bdd_ptr f) {
    return f != nullptr ? bdd_dup(f) : nullptr;
}

void replace(bdd_ptr* field, DDMgr_ptr dd, bdd_ptr value) {
    if (value == nullptr) {
        return;
    }
    // The new reference is taken before the old one is released, so setting a field to the diagram
    // it already holds cannot drop its last reference in between.
    bdd_ptr old = *field;
    *field = bdd_dup(value);
    if (old != nullptr) {
        bdd_free(dd, old);
    }
}

} // namespace

void cluster_init(Cluster_ptr self, DDMgr_ptr dd) {
    object_init(OBJECT(self));
    self->trans = bdd_true(dd);
    self->quantification_state_input = bdd_true(dd);
    self->quantification_state = bdd_true(dd);
    // Also serves ClusterIwls95, whose extra field is a number with nothing to release.
    OBJECT(self)->finalize = cluster_finalize;
    OBJECT(self)->copy = cluster_copy;
}

void cluster_deinit(Cluster_ptr self, DDMgr_ptr dd) {
    bdd_ptr* fields[] = {&self->trans, &self->quantification_state_input,
                         &self->quantification_state};
    for (bdd_ptr* field : fields) {
        if (*field != nullptr) {
            bdd_free(dd, *field);
            *field = nullptr;
        }
    }
    object_deinit(OBJECT(self));
}

void cluster_copy_aux(const Cluster_ptr self, Cluster_ptr copy) {
    object_copy_aux(OBJECT(self), OBJECT(copy));
    copy->trans = dup_or_null(self->trans);
    copy->quantification_state_input = dup_or_null(self->quantification_state_input);
    copy->quantification_state = dup_or_null(self->quantification_state);
}

Cluster_ptr Cluster_create(DDMgr_ptr dd) {
    auto self = (Cluster_ptr)MMalloc(sizeof(Cluster));
    cluster_init(self, dd);
    return self;
}

void Cluster_destroy(Cluster_ptr self, DDMgr_ptr dd) {
    Object_destroy(OBJECT(self), dd);
}

Cluster_ptr Cluster_copy(const Cluster_ptr self) {
    return CLUSTER(Object_copy(OBJECT(self)));
}

bool Cluster_is_equal(const Cluster_ptr self, const Cluster_ptr other) {
    // Diagrams are canonical within one manager, so equal pointers mean equal relations; both
    // clusters must share a manager, and the cubes are not compared.
    return self->trans == other->trans;
}

bdd_ptr Cluster_get_trans(const Cluster_ptr self) {
    return dup_or_null(self->trans);
}

bdd_ptr Cluster_get_quantification_state_input(const Cluster_ptr self) {
    return dup_or_null(self->quantification_state_input);
}

bdd_ptr Cluster_get_quantification_state(const Cluster_ptr self) {
    return dup_or_null(self->quantification_state);
}

void Cluster_set_trans(Cluster_ptr self, DDMgr_ptr dd, bdd_ptr trans) {
    replace(&self->trans, dd, trans);
}

void Cluster_set_quantification_state_input(Cluster_ptr self, DDMgr_ptr dd, bdd_ptr cube) {
    replace(&self->quantification_state_input, dd, cube);
}

void Cluster_set_quantification_state(Cluster_ptr self, DDMgr_ptr dd, bdd_ptr cube) {
    replace(&self->quantification_state, dd, cube);
}

ClusterIwls95_ptr ClusterIwls95_create(DDMgr_ptr dd, const ClusterOptions_ptr options, double v,
                                       double w, double x, double y, double z, double m, double M) {
    auto self = (ClusterIwls95_ptr)MMalloc(sizeof(ClusterIwls95));
    cluster_init(CLUSTER(self), dd);
    // Must follow cluster_init, which installs the plain copy that would lose the benefit.
    OBJECT(self)->copy = cluster_iwls95_copy;
    double benefit = 0.0;
    // A term with a zero divisor is left out. With all four weights 1 and v=2, w=4, x=10, y=1,
    // z=5, m=3, M=6 the benefit is 0.5 + 0.4 - 0.2 + 0.5 = 1.2.
    if (w != 0.0) {
        benefit = ClusterOptions_get_w1(options) * v / w;
    }
    if (x != 0.0) {
        benefit += ClusterOptions_get_w2(options) * w / x;
    }
    if (z != 0.0) {
        benefit -= ClusterOptions_get_w3(options) * y / z;
    }
    if (M != 0.0) {
        benefit += ClusterOptions_get_w4(options) * m / M;
    }
    self->benefit = benefit;
    return self;
}

double ClusterIwls95_get_benefit(const ClusterIwls95_ptr self) {
    return self->benefit;
}
