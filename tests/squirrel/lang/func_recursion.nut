// Plain recursion and deep tail calls.
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) }
print(fib(20) + "\n") // expect: 6765
function loopy(n) { if (n > 0) return loopy(n - 1); return "done" }
print(loopy(100000) + "\n") // expect: done
function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) }
print(fact(20) + "\n") // expect: 2432902008176640000
