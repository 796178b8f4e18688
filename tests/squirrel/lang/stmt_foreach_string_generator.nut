// foreach over a string yields character codes; over a generator its yields.
foreach (i, c in "AB") print(i + ":" + c + " ")
print("\n") // expect: 0:65 1:66 
function gen(n) { for (local i = 1; i <= n; i++) yield i * 10; return 99 }
foreach (i, v in gen(3)) print(i + ":" + v + " ")
print("\n") // expect: 0:10 1:20 2:30 
// a weak reference a generator yields reaches the loop as it is (an array's element reads as its target)
local kept = {}
function weakgen() { yield kept.weakref() }
foreach (w in weakgen()) print(typeof w + "\n") // expect: weakref
foreach (w in [kept.weakref()]) print(typeof w + "\n") // expect: table
