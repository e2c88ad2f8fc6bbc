; An equality that the equality solver derives reaches the arithmetic also when
; an interface equality atom of the same sides, made ahead, stays unassigned:
; (g x2 x2) and (g x2 (ite ...)) keep one value.
(set-logic QF_UFLIA)
(declare-fun p1 () Bool)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun |3| () Int)
(declare-fun f (Int) Int)
(declare-fun g (Int Int) Int)
(declare-fun q (Int) Bool)
(assert (> (g x2 (ite (q x2) 5 x2)) (- 6)))
(push 1)
(assert ((_ divisible 3) (g x2 x2)))
(check-sat-assuming (((_ divisible 3) (ite (<= x1 2 |3|) x2 |3|)) p1 (not (q (f 5)))))
(check-sat)
