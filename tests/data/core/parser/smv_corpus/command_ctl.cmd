CTLWFF A [ a U b ] & E [ c BU 1..3 d ] -> EBF 0..2 p IN m.n[2];
