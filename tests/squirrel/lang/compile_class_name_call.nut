// A class statement names a global or a slot: a call there is a value. // expect compile error: line = (2) column = (36) : error invalid class name
foreach (x in [1]) class print(x) {}
