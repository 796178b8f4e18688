// break outside a loop or switch does not compile.
break
// expect compile error
