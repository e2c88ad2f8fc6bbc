/*
 * Fills the tables of function pointers for clusters and for the symbol list of an expression
 * machine, so calls through those tables need Fsm_init to have run first; the environment is
 * unused and Fsm_quit undoes nothing.
 */
#include "core/fsm/fsm_pkg.h"

#include "core/fsm/sexp/SexpFsm.h"
#include "core/trans/bdd/Cluster.h"
#include "core/trans/bdd/ClusterList.h"
#include "core/utils/entry_points.h"

void Fsm_init(BrannocEnv_ptr env) {
    (void)env;
    ClusterEntryPoints& clusters = EntryPoints_cluster();
    clusters.ClusterList_create = ClusterList_create;
    clusters.Cluster_create = Cluster_create;
    clusters.Cluster_set_trans = Cluster_set_trans;
    clusters.ClusterList_append_cluster = ClusterList_append_cluster;
    clusters.ClusterList_print_short_info = ClusterList_print_short_info;
    clusters.ClusterList_destroy = ClusterList_destroy;
    EntryPoints_trace().SexpFsm_get_symbols_list = SexpFsm_get_symbols_list;
}

void Fsm_quit(BrannocEnv_ptr env) {
    (void)env;
}
