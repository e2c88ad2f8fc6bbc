; No bit-vector atom, only bit-vector terms under q: the lazy engine still
; solves their circuits, so that its model of (bvcomp |3| x1) agrees with
; those of |3| and x1.
(set-logic QF_UFBV)
(declare-fun p1 () Bool)
(declare-fun x0 () (_ BitVec 1))
(declare-fun x1 () (_ BitVec 1))
(declare-fun |3| () (_ BitVec 1))
(declare-fun q ((_ BitVec 1)) Bool)
(assert (not (q (bvcomp |3| x1))))
(check-sat-assuming ((q (bvor x0 (_ bv1 1))) (not p1)))
