/*
 * Builds BDDs, cluster lists and options for the tests and keeps track of what must be released.
 * table() and cube() pass their results to the inherited keep(), and list() wraps such BDDs in
 * clusters and registers the list through own(). Lists returned by the code under test should go
 * through own() as well, once each, because teardown destroys each entry. Lists and options are
 * destroyed before the base fixture's teardown.
 */
#ifndef TESTS_CORE_TRANS_BDD_CLUSTER_ENV_H
#define TESTS_CORE_TRANS_BDD_CLUSTER_ENV_H

// Cluster lists over the first diagram variables: relations from truth tables, cubes of chosen
// variables, and the supports and relations of a list read back.

#include "core/dd/dd_held.h"
#include "core/trans/bdd/Cluster.h"
#include "core/trans/bdd/ClusterList.h"
#include "core/trans/bdd/ClusterOptions.h"
#include "tests/core/dd/dd_env.h"

#include <functional>
#include <initializer_list>
#include <vector>

class ClusterEnv : public DdEnv {
protected:
    void TearDown() override {
        for (ClusterList_ptr list : lists) {
            ClusterList_destroy(list);
        }
        lists.clear();
        if (options != nullptr) {
            ClusterOptions_destroy(options);
        }
        DdEnv::TearDown();
    }

public:
    // The BDD over variables 0 to n-1 true where the predicate holds (variable i is bit i).
    bdd_ptr table(int n, const std::function<bool(int)>& holds) {
        bdd_ptr result = bdd_false(dd);
        // Visits all 2^n assignments, so n has to stay small. With n = 2 and a = 2 the minterm is
        // !x0 & x1.
        for (int a = 0; a < (1 << n); ++a) {
            if (!holds(a)) {
                continue;
            }
            bdd_ptr minterm = bdd_true(dd);
            for (int i = 0; i < n; ++i) {
                DdHeld x(dd, bdd_new_var_with_index(dd, i));
                // Both branches yield a reference of their own, so the holder can release either
                // one.
                DdHeld literal(dd, ((a >> i) & 1) != 0 ? bdd_dup(x.get()) : bdd_not(dd, x.get()));
                bdd_and_accumulate(dd, &minterm, literal.get());
            }
            bdd_or_accumulate(dd, &result, minterm);
            bdd_free(dd, minterm);
        }
        return keep(result);
    }
    bdd_ptr cube(std::initializer_list<int> indices) {
        // An empty index list gives TRUE.
        bdd_ptr result = bdd_true(dd);
        for (int index : indices) {
            DdHeld x(dd, bdd_new_var_with_index(dd, index));
            bdd_and_accumulate(dd, &result, x.get());
        }
        return keep(result);
    }
    bdd_ptr conj(std::initializer_list<int> indices) { return cube(indices); }

    ClusterList_ptr list(std::initializer_list<bdd_ptr> relations) {
        ClusterList_ptr result = ClusterList_create(dd);
        for (bdd_ptr relation : relations) {
            Cluster_ptr cluster = Cluster_create(dd);
            Cluster_set_trans(cluster, dd, relation);
            ClusterList_append_cluster(result, cluster);
        }
        return own(result);
    }
    ClusterList_ptr own(ClusterList_ptr result) {
        lists.push_back(result);
        return result;
    }
    std::vector<bdd_ptr> relations(ClusterList_ptr source) {
        std::vector<bdd_ptr> result;
        for (ClusterListIterator_ptr it = ClusterList_begin(source);
             !ClusterListIterator_is_end(it); it = ClusterListIterator_next(it)) {
            // Cluster_get_trans returns a reference that must be released; keep() takes it over.
            result.push_back(keep(Cluster_get_trans(ClusterList_get_cluster(source, it))));
        }
        return result;
    }
    // Each call destroys the options of the call before, so older pointers are dead. Changes to
    // opts must come before the call to take effect.
    ClusterOptions_ptr current_options() {
        if (options != nullptr) {
            ClusterOptions_destroy(options);
        }
        options = ClusterOptions_create(opts);
        return options;
    }

    std::vector<ClusterList_ptr> lists;
    ClusterOptions_ptr options = nullptr;
};

#endif
