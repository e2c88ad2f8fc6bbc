; An application of g equals an if-then-else in an equality that neither
; solver owns: the bit-vector solver reads it as a variable, so it is an
; interface term.
(set-logic QF_UFBV)
(declare-fun x0 () (_ BitVec 3))
(declare-fun x1 () (_ BitVec 3))
(declare-fun x2 () (_ BitVec 3))
(declare-fun |3| () (_ BitVec 3))
(declare-fun f ((_ BitVec 3)) (_ BitVec 3))
(declare-fun g ((_ BitVec 3) (_ BitVec 3)) (_ BitVec 3))
(declare-fun q ((_ BitVec 3)) Bool)
(check-sat)
(push 1)
(assert (or (bvsgt (g x1 #b001) x0) (q (f x1))))
(assert (bvult (g x1 x1) (g (_ bv3 3) (ite (= x1 x2) |3| x0))))
(assert (bvule (ite (q (g (_ bv7 3) (bvashr x0 x2))) (g (bvsmod |3| x0) (_ bv0 3)) (_ bv3 3)) (bvnor (bvnor |3| |3|) x2)))
(check-sat)
