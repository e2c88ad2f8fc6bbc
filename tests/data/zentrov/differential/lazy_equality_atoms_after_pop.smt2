; The equality atoms the lazy bit-vector engine made for equalities assumed
; after a push lose their inner clauses at the pop: they are made again.
(set-logic QF_UFBV)
(declare-fun x0 () (_ BitVec 8))
(declare-fun x2 () (_ BitVec 8))
(declare-fun g ((_ BitVec 8) (_ BitVec 8)) (_ BitVec 8))
(assert (bvsle #xff x0))
(assert (bvslt (g #x00 #x00) (g #x00 ((_ zero_extend 7) (bvcomp x2 x0)))))
(push 1)
(assert (bvule x2 (ite (distinct #xff x0) x0 #x0d)))
(check-sat)
(pop 1)
(check-sat)
