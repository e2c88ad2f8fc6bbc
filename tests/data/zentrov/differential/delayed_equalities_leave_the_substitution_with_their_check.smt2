; QF_UFLIA with delayed alien equalities: branch and bound judged a variable integral
; through the substitution of a delayed equality, which left with the delayed constraints
; after the check; the model of the check under assumptions read the variable's own
; fractional value (a type error).
(set-logic QF_UFLIA)
(declare-fun p0 () Bool)
(declare-fun p1 () Bool)
(declare-fun p2 () Bool)
(declare-fun x0 () Int)
(declare-fun x1 () Int)
(declare-fun x2 () Int)
(declare-fun |3| () Int)
(declare-fun f (Int) Int)
(declare-fun g (Int Int) Int)
(declare-fun q (Int) Bool)
(assert (= 2 (+ (ite (ite (not p0) (q 0) true) (* 5 (f x1)) (ite p0 (g |3| x1) x1)) (ite (<= 737543295232 x1) (ite (= false (> 4 x2)) |3| x0) (f 6)))))
(push 1)
(assert (> (ite (<= x2 x1) |3| (ite (>= (ite (= (g 3 3) x2) |3| (g |3| x1)) x1) |3| (ite p0 (- x1) |3|))) (f (ite (distinct ((_ divisible 4) |3|) true) x1 |3|))))
(check-sat)
(check-sat-assuming ((not p2) p0 p1))
