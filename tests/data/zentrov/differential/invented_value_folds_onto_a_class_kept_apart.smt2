; The value invented for x1 folds (/ x1 2) onto the value invented for
; (g 730245429248 x2), which q keeps apart from it: x1 takes another one.
(set-logic QF_UFLRA)
(declare-fun p0 () Bool)
(declare-fun p1 () Bool)
(declare-fun p2 () Bool)
(declare-fun x1 () Real)
(declare-fun x2 () Real)
(declare-fun g (Real Real) Real)
(declare-fun q (Real) Bool)
(check-sat-assuming ((q (g 730245429248 x2)) (not p1) p0))
(check-sat-assuming ((not p2) p1 (not (q (/ x1 2)))))
