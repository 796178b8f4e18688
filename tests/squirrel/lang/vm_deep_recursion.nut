// Script calls do not nest on the C stack: recursion 100000 deep works as in Squirrel 3.1 (it stopped at
// 20000 frames), through functions, methods and constructors; runaway recursion ends in a clean error.
function d(n) { return n == 0 ? 0 : 1 + d(n - 1) }
print(d(30000) + "\n") // expect: 30000
print(d(100000) + "\n") // expect: 100000
class Node {
  depth = 0
  constructor(n) { depth = n == 0 ? 0 : Node(n - 1).depth + 1 }
  function count(n) { return n == 0 ? depth : count(n - 1) + 1 }
}
print(Node(50000).count(50000) + "\n") // expect: 100000
function runaway(n) { return runaway(n + 1) + 1 }
try { runaway(0) } catch (e) { print(e + "\n") } // expect: stack overflow
print(d(1000) + "\n") // expect: 1000
