; (= (f x1) (g |3| x0)) is the equality solver's, but the bit-vector solver
; takes it too and values both sides; (f x1) must then follow (f |3|), since
; x1 = |3|, also without equality propagation.
(set-logic QF_UFBV)
(declare-fun x0 () (_ BitVec 3))
(declare-fun x1 () (_ BitVec 3))
(declare-fun x2 () (_ BitVec 3))
(declare-fun |3| () (_ BitVec 3))
(declare-fun f ((_ BitVec 3)) (_ BitVec 3))
(declare-fun g ((_ BitVec 3) (_ BitVec 3)) (_ BitVec 3))
(declare-fun q ((_ BitVec 3)) Bool)
(assert (let ((l0 (bvsge x0 |3|))) (and l0 (or l0 (q (_ bv7 3))))))
(assert (= (distinct (bvugt (ite (bvslt |3| (_ bv1 3)) (_ bv1 3) x1) (f |3|)) true) (ite (= x0 x2) true (= (f x1) (g |3| x0)))))
(assert (not (bvsgt (_ bv1 3) x1)))
(assert (not (bvule (bvor ((_ zero_extend 2) ((_ extract 0 0) x0)) (_ bv5 3)) x1)))
(check-sat)
