; A class whose representative holds a member of the class, met by a later
; check over bit-vectors and functions.
(set-logic QF_UFBV)
(declare-fun p1 () Bool)
(declare-fun x1 () (_ BitVec 3))
(declare-fun x2 () (_ BitVec 3))
(declare-fun f ((_ BitVec 3)) (_ BitVec 3))
(declare-fun g ((_ BitVec 3) (_ BitVec 3)) (_ BitVec 3))
(declare-fun q ((_ BitVec 3)) Bool)
(assert (xor (bvule (bvxor (g #b100 x1) x2) x1) p1))
(check-sat-assuming ((not (q (bvnor x1 x2))) (not (bvslt x1 ((_ sign_extend 2) ((_ extract 0 0) #b001)))) (bvult (bvashr (_ bv4 3) #b010) (f (_ bv0 3)))))
(check-sat)
