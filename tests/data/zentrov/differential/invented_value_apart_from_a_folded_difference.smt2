; The sum (- x1 |3|) folds to a value once x1 has one; the value invented
; for x2 later, which (q x2) keeps apart from it, is another.
(set-logic QF_UFLIA)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun |3| () Int)
(declare-fun g (Int Int) Int)
(declare-fun q (Int) Bool)
(check-sat-assuming ((not (q (- x1 |3|)))))
(assert (or (q x2) (>= |3| 0)))
(check-sat-assuming ((not (<= (g (- 3) |3|) (+ (- 1) |3|)))))
