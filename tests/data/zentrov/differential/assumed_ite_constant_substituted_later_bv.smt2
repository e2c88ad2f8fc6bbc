; The same over bit-vectors, where bvsmod gives the assumed atom a definition.
(set-logic QF_BV)
(declare-fun x0 () (_ BitVec 1))
(declare-fun x1 () (_ BitVec 1))
(declare-fun x2 () (_ BitVec 1))
(assert (= (bvsmod x0 #b0) x0))
(check-sat-assuming ((not (bvult (bvsmod x1 x2) (bvcomp x2 x0)))))
(assert (bvugt x2 #b0))
(check-sat)
