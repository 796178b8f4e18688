// Default parameters fill missing arguments.
function test(a, b, c = 10, d = "dd") { return a + "," + b + "," + c + "," + d }
print(test(1, 2) + "\n")         // expect: 1,2,10,dd
print(test(1, 2, 3) + "\n")      // expect: 1,2,3,dd
print(test(1, 2, 3, 4) + "\n")   // expect: 1,2,3,4
local five = 5
function withExpr(x = five * 2) { return x }
print(withExpr() + "\n")         // expect: 10
print(withExpr(1) + "\n")        // expect: 1
